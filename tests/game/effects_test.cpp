// Effects and sounds by type: the particle pool's reuse order and growth, placement, bad types
// and templates; the game's five effect templates switch themselves off when done; the sound
// table plays its clips once each, overlapping, at their volumes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "content/effects/effects.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/engine.h"
#include "engine/particles/particle_system.h"
#include "game/effects/particle_main.h"
#include "game/effects/sound_player.h"
#include "support/fixture.h"

using namespace engine;
using game::ParticleMain;
using game::SoundPlayer;
using Type = game::ParticleMain::ParticleType;
using Sound = game::SoundPlayer::SoundType;

namespace {

// A short effect that switches itself off once its burst has died.
Template ShortEffect(const char* name) {
  return {name, [name](Transform* parent) -> GameObject& {
            GameObject& go = GameObject::Create(name, parent);
            go.transform().SetLocalEulerAngles({0, 30, 0});
            auto& ps = go.AddComponent<ParticleSystem>();
            ps.bursts = {{0.0f, 3}};
            ps.startLifetime = 0.2f;
            ps.duration = 0.1f;
            ps.stopAction = ParticleSystem::StopAction::Disable;
            return go;
          }};
}

class EffectsTest : public testsupport::RuntimeTest {
 protected:
  ParticleMain& MakePool() {
    ParticleMain* pm = nullptr;
    Build([&] {
      GameObject& go = GameObject::Create("ParticleMain");
      pool = &GameObject::Create("Pool", &go.transform());
      pool->transform().SetPosition({0, 0, 50});
      pm = &go.AddComponent<ParticleMain>();
      pm->m_plyaerAttack = ShortEffect("Hit");
      pm->m_enemyAttack = ShortEffect("EnemyHit");
      pm->m_getDumbbell = ShortEffect("Pickup");
      pm->m_changeDumbbellColor = ShortEffect("Colour");
      pm->m_wallBreak = ShortEffect("Debris");
      pm->m_parentTransform = &pool->transform();
    });
    return *pm;
  }
  GameObject* pool = nullptr;
};

TEST_F(EffectsTest, ThePoolGrowsWhileInstancesAreBusyAndReusesTheEarliestIdleOne) {
  ParticleMain& pm = MakePool();
  const auto& hits = pm.Pool(Type::PlayerAttack);
  pm.StartParticle(Type::PlayerAttack, {1, 0, 0}, Vector3(1));
  ASSERT_EQ(hits.size(), 1u);
  ParticleSystem* first = hits[0].get();
  EXPECT_EQ(first->transform().parent(), &pool->transform());
  EXPECT_TRUE(first->isEmitting());
  pm.StartParticle(Type::PlayerAttack, {2, 0, 0}, Vector3(1));  // the first is still busy
  ASSERT_EQ(hits.size(), 2u);
  ParticleSystem* second = hits[1].get();
  EXPECT_NE(first, second);
  EXPECT_TRUE(pm.Pool(Type::WallBreak).empty());  // each type has its own pool

  Frames(30);  // both have finished and switched themselves off
  ASSERT_FALSE(first->gameObject().activeSelf());
  ASSERT_FALSE(second->gameObject().activeSelf());
  pm.StartParticle(Type::PlayerAttack, {3, 0, 0}, Vector3(2));
  EXPECT_TRUE(first->gameObject().activeSelf());
  EXPECT_FALSE(second->gameObject().activeSelf());
  EXPECT_EQ(first->transform().position(), Vector3(3, 0, 0));
  EXPECT_EQ(first->transform().localScale(), Vector3(2));
  EXPECT_EQ(hits.size(), 2u);
  pm.StartParticle(Type::PlayerAttack, {4, 0, 0}, Vector3(1));
  EXPECT_TRUE(second->gameObject().activeSelf());
  pm.StartParticle(Type::PlayerAttack, {5, 0, 0}, Vector3(1));
  EXPECT_EQ(hits.size(), 3u);
}

TEST_F(EffectsTest, PrewarmedInstancesWaitIdleAndAreUsedBeforeAnyCopyIsMade) {
  ParticleMain* pm = nullptr;
  Build([&] {
    GameObject& go = GameObject::Create("ParticleMain");
    pm = &go.AddComponent<ParticleMain>();
    pm->m_getDumbbell = ShortEffect("Pickup");
    pm->m_prewarm[size_t(Type::GetDumbbell)] = 3;
    pm->m_prewarm[size_t(Type::WallBreak)] = 2;  // no template: logged, no instance
  });
  const auto& pickups = pm->Pool(Type::GetDumbbell);
  ASSERT_EQ(pickups.size(), 3u);
  for (const auto& ps : pickups) EXPECT_FALSE(ps->gameObject().activeSelf());
  EXPECT_TRUE(pm->Pool(Type::WallBreak).empty());
  for (int i = 0; i < 3; ++i) pm->StartParticle(Type::GetDumbbell, {0, 0, float(i)}, Vector3(1));
  EXPECT_EQ(pickups.size(), 3u);
  for (const auto& ps : pickups) EXPECT_TRUE(ps->gameObject().activeSelf());
  pm->StartParticle(Type::GetDumbbell, {0, 0, 9}, Vector3(1));  // all busy: the pool grows
  EXPECT_EQ(pickups.size(), 4u);
}

TEST_F(EffectsTest, AnInstanceSwitchedOffBetweenStartsOfOneFrameIsTheNextHandedOut) {
  ParticleMain* pm = nullptr;
  Build([&] {
    GameObject& go = GameObject::Create("ParticleMain");
    pm = &go.AddComponent<ParticleMain>();
    pm->m_getDumbbell = ShortEffect("Pickup");
    pm->m_prewarm[size_t(Type::GetDumbbell)] = 4;
  });
  const auto& pool = pm->Pool(Type::GetDumbbell);
  auto start = [&] { pm->StartParticle(Type::GetDumbbell, {0, 0, 0}, Vector3(1)); };
  for (int i = 0; i < 3; ++i) start();
  ParticleSystem* second = pool[1].get();
  second->gameObject().SetActive(false);  // as its stop action would, in the same frame
  start();
  EXPECT_TRUE(second->gameObject().activeSelf()) << "the earliest idle one, not the fourth";
  EXPECT_FALSE(pool[3]->gameObject().activeSelf());
  start();
  EXPECT_TRUE(pool[3]->gameObject().activeSelf());
  start();
  EXPECT_EQ(pool.size(), 5u);
  Frames(30);  // all done and off
  Destroy(pool[0]->gameObject());
  Frames(1);
  start();
  EXPECT_TRUE(pool[1]->gameObject().activeSelf()) << "a destroyed instance is passed over";
  EXPECT_EQ(pool.size(), 5u);
}

// Bursts that end out of the camera's view are brought up to date when the pool looks for an
// idle instance: with more ending at once than a frame finishes, the earliest are still handed
// out first, in order, on every start of the frame, and the pool does not grow.
TEST_F(EffectsTest, BurstsThatEndedUnseenAreHandedOutAgainInOrder) {
  rt->screen().SetResolution(1080, 1920);
  Build([&] {
    GameObject& cam = GameObject::Create("Camera");
    cam.SetTag("MainCamera");
    cam.transform().SetPosition({0, 3, -10});
    cam.transform().SetRotation(math::Euler(0, 180, 0));  // away from the pool
    cam.AddComponent<Camera>();
  });
  ParticleMain& pm = MakePool();
  auto unseenEffect = [](const char* name) -> Template {
    return {name, [name](Transform* parent) -> GameObject& {
              GameObject& go = GameObject::Create(name, parent);
              auto& ps = go.AddComponent<ParticleSystem>();
              ps.simulationSpace = ParticleSystem::SimulationSpace::World;
              ps.bursts = {{0.0f, 2}};
              ps.startLifetime = 0.1f;
              ps.duration = 0.05f;
              ps.randomSeed = 5;
              ps.stopAction = ParticleSystem::StopAction::Disable;
              return go;
            }};
  };
  pm.m_changeDumbbellColor = unseenEffect("Colour");
  pm.m_getDumbbell = unseenEffect("Pickup");
  constexpr int kMany = 700;  // more than a frame finishes
  const auto& colours = pm.Pool(Type::ChangeDumbbellColor);
  for (int i = 0; i < kMany; ++i)
    pm.StartParticle(Type::ChangeDumbbellColor, {0, 0, 50}, Vector3(1));
  Frames(1);
  auto* sim = rt->FindSystem<ParticleSimulation>();
  ASSERT_NE(sim, nullptr);
  ASSERT_EQ(sim->unseenCount(), size_t(kMany)) << "all run unseen";
  // Until all have died and some are still to take their end state; another effect starts
  // unseen meanwhile.
  int busy = kMany;
  for (int f = 0; f < 60 && busy == kMany; ++f) {
    pm.StartParticle(Type::GetDumbbell, {0, 0, 50}, Vector3(1));
    Frames(1);
    busy = int(std::count_if(colours.begin(), colours.end(),
                             [](const auto& ps) { return ps->gameObject().activeSelf(); }));
  }
  ASSERT_GT(busy, 0);
  ASSERT_LT(busy, kMany);
  for (int i = 0; i < kMany; ++i) {
    pm.StartParticle(Type::ChangeDumbbellColor, {float(i), 0, 50}, Vector3(1));
    ASSERT_EQ(colours.size(), size_t(kMany)) << "start " << i;
    EXPECT_EQ(colours[size_t(i)]->transform().position(), Vector3(float(i), 0, 50));
    EXPECT_TRUE(colours[size_t(i)]->isEmitting());
  }
  pm.StartParticle(Type::ChangeDumbbellColor, {0, 0, 50}, Vector3(1));
  EXPECT_EQ(colours.size(), size_t(kMany) + 1) << "all busy again: the pool grows";
}

TEST_F(EffectsTest, TheRotationFormTurnsTheInstanceAndThePlainFormKeepsItsLastTurn) {
  ParticleMain& pm = MakePool();
  Quaternion facing = math::Euler(0, 90, 0);
  pm.StartParticle(Type::EnemyAttack, {0, 1, 0}, facing, Vector3(1));
  ParticleSystem* ps = pm.Pool(Type::EnemyAttack)[0].get();
  EXPECT_LT(math::Angle(ps->transform().rotation(), facing), 0.01f);
  Frames(30);
  pm.StartParticle(Type::EnemyAttack, {0, 2, 0}, Vector3(1));
  EXPECT_EQ(pm.Pool(Type::EnemyAttack)[0].get(), ps);
  EXPECT_LT(math::Angle(ps->transform().rotation(), facing), 0.01f);
  // A new instance keeps its template's turn.
  pm.StartParticle(Type::GetDumbbell, {0, 0, 0}, Vector3(1));
  EXPECT_NEAR(pm.Pool(Type::GetDumbbell)[0]->transform().localEulerAngles().y, 30.0f, 0.01f);
}

TEST_F(EffectsTest, BadTypesMissingTemplatesAndDestroyedPoolsStartNothingAndDoNotCrash) {
  ParticleMain& pm = MakePool();
  LogCapture log;
  pm.StartParticle(Type::Max, {0, 0, 0}, Vector3(1));
  pm.StartParticle(static_cast<Type>(-1), {0, 0, 0}, Quaternion(1, 0, 0, 0), Vector3(1));
  EXPECT_EQ(log.Count(LogLevel::Error, "ParticleMain: no effect of type 5"), 1);
  EXPECT_EQ(log.Count(LogLevel::Error, "ParticleMain: no effect of type -1"), 1);

  pm.m_wallBreak = Template{};
  pm.StartParticle(Type::WallBreak, {0, 0, 0}, Vector3(1));
  EXPECT_TRUE(pm.Pool(Type::WallBreak).empty());
  // A template that makes no particle system leaves nothing behind.
  pm.m_getDumbbell = {"Empty",
                      [](Transform* p) -> GameObject& { return GameObject::Create("Empty", p); }};
  size_t before = rt->objectCount();
  pm.StartParticle(Type::GetDumbbell, {0, 0, 0}, Vector3(1));
  Frames(1);
  EXPECT_EQ(rt->objectCount(), before);
  EXPECT_TRUE(log.Contains("has no particle system"));

  pm.StartParticle(Type::PlayerAttack, {0, 0, 0}, Vector3(1));
  GameObject* kept = &pm.Pool(Type::PlayerAttack)[0]->gameObject();
  pm.DestroyParticle();
  Frames(1);
  EXPECT_TRUE(pm.Pool(Type::PlayerAttack).empty());
  EXPECT_EQ(kept->GetComponent<ParticleSystem>(), nullptr);  // the object stays, untracked
  pm.StartParticle(Type::PlayerAttack, {0, 0, 0}, Vector3(1));
  ASSERT_EQ(pm.Pool(Type::PlayerAttack).size(), 1u);
  EXPECT_NE(&pm.Pool(Type::PlayerAttack)[0]->gameObject(), kept);
}

TEST_F(EffectsTest, EachOfTheGamesEffectsPlaysThenSwitchesItselfOffForReuse) {
  content::Effects fx;
  Build([&] { fx = content::BuildEffects(nullptr); });
  ParticleMain& pm = *fx.particles;
  for (int t = 0; t < ParticleMain::TYPE_COUNT; ++t) {
    SCOPED_TRACE(t);
    Type type = static_cast<Type>(t);
    pm.StartParticle(type, {0, 1, 5}, math::Euler(0, 180, 0), Vector3(1));
    ParticleSystem* ps = pm.Pool(type).at(0).get();
    Frames(2);
    int shown = ps->particleCount();
    for (ParticleSystem* c : ps->ChildSystems()) shown += c->particleCount();
    EXPECT_GT(shown, 0);
    Frames(60 * 3);
    EXPECT_FALSE(ps->gameObject().activeSelf());
    pm.StartParticle(type, {0, 1, 5}, Vector3(1));
    EXPECT_EQ(pm.Pool(type).size(), 1u);
  }
}

TEST_F(EffectsTest, EachOfTheGamesEffectsHasRoomForEveryParticleItsBurstsMake) {
  // Effects are made with just the room their bursts need (thousands of colour bursts at once):
  // a burst larger than the room would lose particles.
  content::Effects fx;
  Build([&] { fx = content::BuildEffects(nullptr); });
  ParticleMain& pm = *fx.particles;
  for (int t = 0; t < ParticleMain::TYPE_COUNT; ++t) {
    SCOPED_TRACE(t);
    const Type type = static_cast<Type>(t);
    pm.StartParticle(type, {0, 1, 5}, Vector3(1));
    ParticleSystem* root = pm.Pool(type).at(0).get();
    std::vector<ParticleSystem*> systems = root->ChildSystems();
    systems.insert(systems.begin(), root);
    Frames(1);
    for (ParticleSystem* ps : systems) {
      SCOPED_TRACE(ps->gameObject().name());
      int most = 0;
      for (const ParticleBurst& b : ps->bursts) most += std::max(b.count, b.maxCount) * b.cycles;
      EXPECT_LE(most, ps->maxParticles);
      EXPECT_LT(ps->particleCount(), ps->maxParticles);  // the burst is whole, not cut at the cap
      EXPECT_GT(ps->particleCount(), 0);
    }
  }
}

// ---------------------------------------------------------------- sound

class SoundTest : public testsupport::RuntimeTest {
 protected:
  NullAudioBackend& Journal() { return *rt->System<AudioSystem>().nullBackend(); }
};

TEST_F(SoundTest, TheTablePlaysEachTypesClipOnceAtItsVolumeAndSoundsOverlap) {
  content::Effects fx;
  Build([&] { fx = content::BuildEffects(nullptr); });
  SoundPlayer& sp = *SoundPlayer::Instance();
  ASSERT_EQ(&sp, fx.sounds);
  sp.m_audioSource->volume = 1.0f;
  sp.m_soundData[3].m_volume = 0.5f;
  sp.Play(Sound::PlayerAttack1);
  sp.Play(Sound::PlayerAttack1);  // twice in one frame: both are played
  Frames(1);
  sp.Play(Sound::PlayerAttack2);
  sp.Play(Sound::GetDambbell);
  sp.Play(Sound::WallBreak);
  const auto& p = Journal().played();
  ASSERT_EQ(p.size(), 5u);
  EXPECT_EQ(p[0].clip, "Punch");
  EXPECT_EQ(p[1].clip, "Punch");
  EXPECT_EQ(p[2].clip, "HeavyBlow");
  EXPECT_EQ(p[3].clip, "PickupChime");
  EXPECT_EQ(p[4].clip, "WallCrash");
  EXPECT_FLOAT_EQ(p[0].volume, 1.0f);  // the default volume: the source's own
  EXPECT_FLOAT_EQ(p[4].volume, 0.5f);
}

TEST_F(SoundTest, TypesWithoutAnEntryOrAClipPlayNothing) {
  SoundPlayer* sp = nullptr;
  Build([&] {
    GameObject& go = GameObject::Create("Sound");
    auto& source = go.AddComponent<AudioSource>();
    sp = &go.AddComponent<SoundPlayer>();
    sp->m_audioSource = &source;
    sp->m_soundData.resize(2);
    sp->m_soundData[0].m_audioClip = content::SoundClips()[0];
  });
  LogCapture log;
  sp->Play(Sound::WallBreak);      // the table is shorter
  sp->Play(Sound::PlayerAttack2);  // an entry without a clip
  EXPECT_TRUE(Journal().played().empty());
  EXPECT_TRUE(log.Contains("no sound in the table for type 3"));
  EXPECT_TRUE(log.Contains("has no clip"));
  sp->m_audioSource = nullptr;
  sp->Play(Sound::PlayerAttack1);
  EXPECT_TRUE(Journal().played().empty());
  EXPECT_TRUE(log.Contains("the audio source is not set"));
}

TEST_F(SoundTest, TheSynthesisedClipsAreShortCleanAndStartAndEndQuietly) {
  const auto& clips = content::SoundClips();
  ASSERT_EQ(clips.size(), 4u);
  for (const auto& c : clips) {
    SCOPED_TRACE(c->name());
    EXPECT_GT(c->length(), 0.15f);
    EXPECT_LT(c->length(), 1.0f);
    EXPECT_LE(c->peak(), 0.95f);  // headroom: overlapping hits rarely clip
    EXPECT_GT(c->peak(), 0.5f);
    EXPECT_LT(std::fabs(c->samples().back()), 1e-3f);  // no click at the end
    // Loud at the start: each is a hit, not a swell.
    float early = 0.0f;
    for (int i = 0; i < c->sampleRate() / 20; ++i)
      early = std::max(early, std::fabs(c->samples()[i]));
    EXPECT_GT(early, c->peak() * 0.5f);
  }
}

}  // namespace
