// Particle systems: what is emitted when, how particles move, change and die, child systems,
// the stop action that switches a finished effect off, time scale, drawing registration.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/particles/particle_system.h"
#include "engine/render/model.h"
#include "support/fixture.h"

using namespace engine;

namespace {

class ParticlesTest : public testsupport::RuntimeTest {
 protected:
  ParticleSystem& Make(const char* name, Transform* parent = nullptr) {
    GameObject& go = GameObject::Create(name, parent);
    auto& ps = go.AddComponent<ParticleSystem>();
    ps.randomSeed = 7;
    return ps;
  }
  static std::vector<ParticleQuad> Quads(const ParticleSystem& ps) {
    std::vector<ParticleQuad> q;
    ps.CollectQuads(q);
    return q;
  }
};

TEST_F(ParticlesTest, BurstsAndTheRateEmitOnTheirScheduleThenTheSystemStopsAtItsDuration) {
  ParticleSystem& ps = Make("Fx");
  ps.duration = 1.0f;
  ps.startLifetime = 10.0f;
  ps.rateOverTime = 8.0f;
  ps.bursts = {{0.0f, 10}, {0.5f, 5, 0, 2, 0.25f}};  // 5 at 0.5 and again at 0.75
  ps.Play();
  struct Step {
    int count;
    bool emitting;
  };
  // Steps of 0.25 s: the rate adds 2 per step.
  const Step expected[] = {{12, true}, {14, true}, {21, true}, {28, false}, {28, false}};
  for (const Step& s : expected) {
    ps.Simulate(0.25f);
    EXPECT_EQ(ps.particleCount(), s.count);
    EXPECT_EQ(ps.isEmitting(), s.emitting);
  }
  // A looping system starts its bursts over each time round.
  ParticleSystem& loop = Make("Loop");
  loop.looping = true;
  loop.duration = 0.5f;
  loop.startLifetime = 10.0f;
  loop.bursts = {{0.0f, 3}};
  loop.Play();
  for (int i = 0; i < 4; ++i) loop.Simulate(0.25f);
  EXPECT_EQ(loop.particleCount(), 6);
  EXPECT_TRUE(loop.isEmitting());
}

TEST_F(ParticlesTest, AStartDelayHoldsTheFirstBurstBack) {
  ParticleSystem& ps = Make("Fx");
  ps.startDelay = 0.5f;
  ps.bursts = {{0.0f, 4}};
  ps.Play();
  ps.Simulate(0.25f);
  EXPECT_EQ(ps.particleCount(), 0);
  EXPECT_TRUE(ps.isPlaying());
  ps.Simulate(0.5f);
  EXPECT_EQ(ps.particleCount(), 4);
}

TEST_F(ParticlesTest, ParticlesMoveWithTheirSpeedGravityAndDragAndDieAtTheirLifetime) {
  ParticleSystem& ps = Make("Fx");
  ps.shape.type = ParticleSystem::ShapeType::Point;
  ps.shape.angle = 0.0f;  // straight along +z
  ps.startSpeed = 10.0f;
  ps.startLifetime = 1.0f;
  ps.gravityModifier = 1.0f;
  ps.Emit(1);
  ps.Simulate(0.5f);
  auto q = Quads(ps);
  ASSERT_EQ(q.size(), 1u);
  EXPECT_NEAR(q[0].position.z, 5.0f, 1e-4f);
  EXPECT_NEAR(q[0].position.y, -9.81f * 0.5f * 0.5f, 1e-4f);
  ps.Simulate(0.5f);
  EXPECT_EQ(ps.particleCount(), 0);

  ParticleSystem& slowed = Make("Drag");
  slowed.shape = ps.shape;
  slowed.startSpeed = 10.0f;
  slowed.drag = 1.0f;  // loses half its speed in half a second
  slowed.Emit(1);
  slowed.Simulate(0.5f);
  EXPECT_NEAR(Quads(slowed)[0].position.z, 2.5f, 1e-4f);
}

// A step moves each particle to the very bits the formula one float at a time gives: gravity,
// drag and spin as the game's effects set them, and the edges (drag that stops a particle dead,
// zeros of either sign, no gravity), over frames of many lengths, with particles dying in between.
TEST_F(ParticlesTest, AStepMovesEveryParticleToTheSameBitsAsTheFormulaOneFloatAtATime) {
  struct Case {
    float gravity, drag, startRotation, spin;
  };
  const Case cases[] = {
      {0.6f, 3.0f, 0.0f, 0.0f},       {-0.15f, 2.0f, 10.0f, 0.0f},  {-0.25f, 1.5f, 0.0f, -180.0f},
      {-0.05f, 2.5f, 90.0f, 180.0f},  {0.6f, 0.0f, 45.0f, -500.0f}, {2.2f, 0.4f, 0.0f, 420.0f},
      {0.55f, 1.4f, 360.0f, -700.0f}, {0.0f, 1.5f, -0.0f, -0.0f},   {0.0f, 0.0f, 0.0f, -0.0f},
      {1.0f, 200.0f, -0.0f, 0.0f},    {-3.0f, 0.0f, 1e-30f, 1e30f},
  };
  const float dts[] = {1.0f / 60.0f, 0.0166f, 0.033f, 0.1f, 1e-5f, 0.25f, 0.0041f};
  constexpr float kGravity = 9.81f;
  struct Moving {
    Vector3 position, velocity;
    float age, rotation;
  };
  auto bits = [](float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
  };
  for (const Case& c : cases) {
    ParticleSystem& ps = Make("Fx");
    ps.simulationSpace = ParticleSystem::SimulationSpace::World;
    ps.shape.type = ParticleSystem::ShapeType::Point;
    ps.shape.angle = 0.0f;
    ps.startSpeed = 0.0f;  // it starts still (zeros of either sign) and gravity moves it
    ps.startLifetime = 0.3f;
    ps.startRotation = c.startRotation;
    ps.rotationSpeed = c.spin;
    ps.gravityModifier = c.gravity;
    ps.drag = c.drag;
    ps.transform().SetPosition({1.5f, 2.25f, -3.0f});
    std::vector<Moving> ref;
    for (int k = 0; k < 60; ++k) {
      if (k % 3 == 0) {
        ps.Emit(1);
        const ParticleQuad born = Quads(ps).back();
        ref.push_back({born.position, Vector3(0.0f), 0.0f, born.rotation});
      }
      const float dt = dts[k % std::size(dts)];
      ps.Simulate(dt);
      // The step as it was written, particle by particle.
      const Vector3 gravity(0.0f, -kGravity * c.gravity, 0.0f);
      const float keep = c.drag > 0.0f ? std::max(0.0f, 1.0f - c.drag * dt) : 1.0f;
      for (size_t i = 0; i < ref.size();) {
        Moving& p = ref[i];
        p.age += dt;
        if (p.age >= 0.3f) {
          p = ref.back();
          ref.pop_back();
          continue;
        }
        p.velocity = (p.velocity + gravity * dt) * keep;
        p.position += p.velocity * dt;
        p.rotation += c.spin * dt;
        ++i;
      }
      const std::vector<ParticleQuad> q = Quads(ps);
      ASSERT_EQ(q.size(), ref.size()) << "gravity " << c.gravity << " step " << k;
      for (size_t i = 0; i < q.size(); ++i) {
        for (int a = 0; a < 3; ++a) {
          ASSERT_EQ(bits(q[i].position[a]), bits(ref[i].position[a]))
              << "gravity " << c.gravity << " drag " << c.drag << " step " << k << " particle "
              << i;
        }
        ASSERT_EQ(bits(q[i].rotation), bits(ref[i].rotation))
            << "spin " << c.spin << " step " << k << " particle " << i;
      }
    }
  }
}

TEST_F(ParticlesTest, SizeAndColourFollowTheirCurvesOverEachParticlesLife) {
  ParticleSystem& ps = Make("Fx");
  ps.startSpeed = 0.0f;
  ps.startSize = 2.0f;
  ps.startLifetime = 1.0f;
  ps.startColor = ps.startColor2 = Color(1.0f, 1.0f, 0.0f, 1.0f);
  ps.sizeOverLifetime = AnimationCurve::Linear(0, 1, 1, 0);
  ps.colorOverLifetime = Gradient::Between(Color(1, 1, 1, 1), Color(1, 0, 0, 0));
  ps.Emit(1);
  ps.Simulate(0.5f);
  ParticleQuad q = Quads(ps).at(0);
  EXPECT_NEAR(q.size, 1.0f, 1e-4f);
  EXPECT_NEAR(q.color.r, 1.0f, 1e-4f);
  EXPECT_NEAR(q.color.g, 0.5f, 1e-4f);
  EXPECT_NEAR(q.color.b, 0.0f, 1e-4f);
  EXPECT_NEAR(q.color.a, 0.5f, 1e-4f);
}

TEST_F(ParticlesTest, ShapesEmitFromWhereTheySayAndSpreadNoWiderThanTheirAngle) {
  using S = ParticleSystem::ShapeType;
  struct Case {
    S type;
    bool (*inside)(const Vector3& pos, const Vector3& dir);
  };
  const Case cases[] = {
      {S::Sphere,
       [](const Vector3& p, const Vector3& d) {
         return glm::length(p) <= 1.0001f && glm::dot(glm::normalize(p), d) > 0.999f;
       }},
      {S::Hemisphere,
       [](const Vector3& p, const Vector3&) { return p.y >= 0.0f && glm::length(p) <= 1.0001f; }},
      {S::Circle,
       [](const Vector3& p, const Vector3&) {
         return std::fabs(std::hypot(p.x, p.z) - 1.0f) < 1e-3f && std::fabs(p.y) < 1e-5f;
       }},
      {S::Cone,
       [](const Vector3& p, const Vector3& d) {
         return std::hypot(p.x, p.y) <= 1.0001f && std::fabs(p.z) < 1e-5f &&
                d.z >= std::cos(0.5236f) - 1e-4f;
       }},
      {S::Point,
       [](const Vector3& p, const Vector3& d) {
         return glm::length(p) < 1e-5f && d.z >= std::cos(0.5236f) - 1e-4f;
       }},
      {S::Box,
       [](const Vector3& p, const Vector3&) {
         return std::fabs(p.x) <= 1.0f && std::fabs(p.y) <= 1.5f && std::fabs(p.z) <= 0.5f;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.type));
    ParticleSystem& ps = Make("Fx");
    ps.shape.type = c.type;
    ps.shape.radius = 1.0f;
    ps.shape.angle = 30.0f;
    ps.shape.boxSize = {2.0f, 3.0f, 1.0f};
    ps.startLifetime = 10.0f;
    ps.startSpeed = 1.0f;
    ps.Emit(300);
    // Where each was born and where it heads: one step of 1 ms apart.
    auto before = Quads(ps);
    ps.Simulate(0.001f);
    auto after = Quads(ps);
    ASSERT_EQ(before.size(), 300u);
    int bad = 0;
    for (size_t i = 0; i < before.size(); ++i) {
      Vector3 dir = glm::normalize(after[i].position - before[i].position);
      if (!c.inside(before[i].position, dir)) ++bad;
    }
    EXPECT_EQ(bad, 0);
  }
}

TEST_F(ParticlesTest, LocalParticlesMoveWithTheirObjectAndWorldParticlesStayWhereTheyWereBorn) {
  for (auto space :
       {ParticleSystem::SimulationSpace::Local, ParticleSystem::SimulationSpace::World}) {
    ParticleSystem& ps = Make("Fx");
    ps.simulationSpace = space;
    ps.startSpeed = 0.0f;
    ps.shape.radius = 0.0f;
    ps.startSize = 1.0f;
    ps.transform().SetPosition({1, 2, 3});
    ps.transform().SetLocalScale({2, 2, 2});
    ps.Emit(1);
    ps.transform().SetPosition({10, 2, 3});
    ps.Simulate(0.01f);
    ParticleQuad q = Quads(ps).at(0);
    bool local = space == ParticleSystem::SimulationSpace::Local;
    EXPECT_NEAR(q.position.x, local ? 10.0f : 1.0f, 1e-4f);
    EXPECT_NEAR(q.size, 2.0f, 1e-4f);  // both grow with the object's scale
  }
}

TEST_F(ParticlesTest, PlayStopAndClearReachTheChildSystems) {
  ParticleSystem& root = Make("Root");
  ParticleSystem& child = Make("Child", &root.transform());
  ParticleSystem& grandChild = Make("GrandChild", &child.transform());
  for (ParticleSystem* ps : {&root, &child, &grandChild}) {
    ps->looping = true;
    ps->rateOverTime = 10.0f;
    ps->startLifetime = 5.0f;
  }
  root.Play(false);
  EXPECT_FALSE(child.isPlaying());
  root.Play();
  EXPECT_TRUE(child.isEmitting());
  EXPECT_TRUE(grandChild.isEmitting());
  Frames(30);
  EXPECT_GT(grandChild.particleCount(), 0);

  root.Stop();  // stop emitting: what is out lives on
  Frames(1);
  EXPECT_FALSE(grandChild.isEmitting());
  EXPECT_GT(grandChild.particleCount(), 0);
  EXPECT_TRUE(root.IsAlive());

  root.Clear();
  EXPECT_EQ(child.particleCount() + grandChild.particleCount() + root.particleCount(), 0);
  EXPECT_FALSE(root.IsAlive());

  root.Play();
  Frames(10);
  root.Stop(true, ParticleSystem::StopBehavior::StopEmittingAndClear);
  EXPECT_FALSE(root.IsAlive());
}

TEST_F(ParticlesTest, AFinishedSystemSwitchesItsObjectOffOnlyOnceItsChildrenAreDoneToo) {
  ParticleSystem& root = Make("Root");
  root.duration = 0.2f;
  root.bursts = {{0.0f, 3}};
  root.startLifetime = 0.1f;
  root.stopAction = ParticleSystem::StopAction::Disable;
  ParticleSystem& child = Make("Child", &root.transform());
  child.bursts = {{0.0f, 3}};
  child.startLifetime = 1.0f;
  root.Play();
  Frames(30);  // 0.5 s: the root is done, the child's particles still fly
  EXPECT_FALSE(root.isPlaying());
  EXPECT_TRUE(root.gameObject().activeSelf());
  Frames(40);
  EXPECT_FALSE(root.gameObject().activeSelf());
  EXPECT_FALSE(root.IsAlive());
  // Shown and played again, it runs and switches itself off again.
  root.gameObject().SetActive(true);
  root.Play();
  Frames(2);
  EXPECT_GT(child.particleCount(), 0);
  Frames(70);
  EXPECT_FALSE(root.gameObject().activeSelf());
  // A system that was never played does not switch itself off.
  ParticleSystem& idle = Make("Idle");
  idle.stopAction = ParticleSystem::StopAction::Disable;
  Frames(5);
  EXPECT_TRUE(idle.gameObject().activeSelf());
}

TEST_F(ParticlesTest, OnlySystemsSwitchedOnStepAndTheRestStepOnWhenOneGoes) {
  ParticleSystem* fx[3] = {&Make("A"), &Make("B"), &Make("C")};
  for (ParticleSystem* ps : fx) {
    ps->startLifetime = 10.0f;
    ps->startSpeed = 2.0f;
    ps->Emit(1);
  }
  auto at = [&](int i) { return Quads(*fx[i])[0].position; };
  Frames(2);
  fx[1]->gameObject().SetActive(false);
  fx[2]->SetEnabled(false);
  const Vector3 b = at(1), c = at(2);
  Frames(5);
  EXPECT_EQ(at(1), b) << "hidden";
  EXPECT_EQ(at(2), c) << "disabled";
  fx[1]->gameObject().SetActive(true);
  fx[2]->SetEnabled(true);
  Runtime::Current().Destroy(fx[0]->gameObject());
  Frames(2);
  EXPECT_NE(at(1), b);
  EXPECT_NE(at(2), c);
  const Vector3 b2 = at(1), c2 = at(2);
  Frames(1);
  EXPECT_NE(at(1), b2) << "after one went, the others still step";
  EXPECT_NE(at(2), c2);
}

TEST_F(ParticlesTest, ATimeScaleOfZeroFreezesEveryEffect) {
  ParticleSystem& ps = Make("Fx");
  ps.bursts = {{0.0f, 5}};
  ps.startLifetime = 0.5f;
  ps.startSpeed = 3.0f;
  ps.Play();
  Frames(3);
  auto frozen = Quads(ps);
  Time::SetTimeScale(0.0f);
  Frames(120);
  auto later = Quads(ps);
  ASSERT_EQ(later.size(), frozen.size());
  EXPECT_EQ(later[0].position, frozen[0].position);
  Time::SetTimeScale(1.0f);
  Frames(40);
  EXPECT_EQ(ps.particleCount(), 0);
}

TEST_F(ParticlesTest, SystemsDrawWhileTheyHaveParticlesAndLeaveTheRegistryWhenDestroyed) {
  ParticleSystem& ps = Make("Fx");
  auto& sources = rt->System<RenderRegistry>().particleSources;
  ASSERT_EQ(std::count(sources.begin(), sources.end(), &ps), 1);
  EXPECT_FALSE(ps.visible());
  ps.startLifetime = 5.0f;
  ps.Emit(2);
  EXPECT_TRUE(ps.visible());
  ASSERT_NE(ps.quadMaterial(), nullptr);
  EXPECT_NE(ps.quadMaterial()->mainTexture, nullptr);
  ps.gameObject().SetActive(false);
  EXPECT_FALSE(ps.visible());
  Runtime::Current().Destroy(ps.gameObject());
  Frames(1);
  EXPECT_TRUE(sources.empty());
}

TEST_F(ParticlesTest, EffectsRepeatWithTheirSeedAndLeaveTheSharedRandomSequenceAlone) {
  auto run = [&](bool withEffect) {
    Random::InitState(99);
    ParticleSystem& ps = Make("Fx");
    ps.startSpeed = MinMax(1.0f, 5.0f);
    ps.shape.type = ParticleSystem::ShapeType::Sphere;
    ps.startLifetime = 5.0f;
    if (withEffect) {
      ps.Emit(50);
      ps.Simulate(0.1f);
    }
    std::vector<float> seq{Random::Value(), Random::Value()};
    auto q = Quads(ps);
    Runtime::Current().Destroy(ps.gameObject());
    Frames(1);
    return std::make_pair(seq, q);
  };
  auto a = run(true), b = run(true), c = run(false);
  EXPECT_EQ(a.first, c.first);
  ASSERT_EQ(a.second.size(), b.second.size());
  for (size_t i = 0; i < a.second.size(); ++i)
    EXPECT_EQ(a.second[i].position, b.second[i].position);
}

}  // namespace

// ---------------------------------------------------------------- effects nobody sees

namespace {

// A burst in the world as the game's effects are: a root and a child system, the root switching
// its object off once both are done. A seed of their own keeps each run's draws the same.
ParticleSystem& WorldBurst(const Vector3& at, Transform* parent = nullptr) {
  GameObject& go = GameObject::Create("Burst", parent);
  go.transform().SetPosition(at);
  auto& root = go.AddComponent<ParticleSystem>();
  root.simulationSpace = ParticleSystem::SimulationSpace::World;
  root.randomSeed = 11;
  root.duration = 0.1f;
  root.maxParticles = 64;
  root.bursts = {{0.0f, 20, 24}};
  root.shape.type = ParticleSystem::ShapeType::Circle;
  root.startSpeed = {3.0f, 5.5f};
  root.startLifetime = {0.45f, 0.7f};
  root.startSize = {0.35f, 0.6f};
  root.drag = 2.5f;
  root.gravityModifier = 0.5f;
  root.sizeOverLifetime = AnimationCurve({{0, 1, 0, 0}, {1, 0, -1.2f, -1.2f}});
  root.stopAction = ParticleSystem::StopAction::Disable;
  GameObject& bits = GameObject::Create("Bits", &go.transform());
  auto& child = bits.AddComponent<ParticleSystem>();
  child.simulationSpace = ParticleSystem::SimulationSpace::World;
  child.randomSeed = 12;
  child.duration = 0.1f;
  child.maxParticles = 64;
  child.bursts = {{0.0f, 10}};
  child.shape.type = ParticleSystem::ShapeType::Hemisphere;
  child.startSpeed = {3.0f, 5.0f};
  child.startLifetime = {0.6f, 0.9f};
  child.rotationSpeed = {-500.0f, 500.0f};
  child.gravityModifier = 1.2f;
  return root;
}

// A burst hung as a pool's instances hang: under objects turned and scaled, its child system
// turned and scaled in its own right.
ParticleSystem& HungBurst(const Vector3& at) {
  GameObject& pool = GameObject::Create("Pool");
  pool.transform().SetLocalPosition({1.0f, -2.0f, 3.0f});
  pool.transform().SetLocalRotation(math::Euler(10.0f, 35.0f, -20.0f));
  pool.transform().SetLocalScale({1.25f, 0.8f, 1.1f});
  GameObject& shelf = GameObject::Create("Shelf", &pool.transform());
  shelf.transform().SetLocalRotation(math::Euler(-30.0f, 5.0f, 60.0f));
  shelf.transform().SetLocalScale({0.9f, 1.3f, 0.7f});
  ParticleSystem& burst = WorldBurst(at, &shelf.transform());
  burst.transform().SetLocalRotation(math::Euler(25.0f, -40.0f, 15.0f));
  burst.transform().SetLocalScale({1.2f, 1.2f, 1.2f});
  Transform& bits = burst.ChildSystems()[0]->transform();
  bits.SetLocalRotation(math::Euler(70.0f, 20.0f, -45.0f));
  bits.SetLocalScale({0.6f, 1.5f, 1.0f});
  return burst;
}

// The main camera, at the origin and looking along +z.
Camera& MainCamera() {
  GameObject& cam = GameObject::Create("Camera");
  cam.SetTag("MainCamera");
  return cam.AddComponent<Camera>();
}

// A camera at the origin and a burst 20 units ahead of it, in a runtime of their own; the camera
// looks at it or the other way.
struct UnseenScene {
  Runtime rt;
  Camera* camera = nullptr;
  ParticleSystem* burst = nullptr;
  explicit UnseenScene(bool lookAway, bool hung = false) {
    rt.screen().SetResolution(1080, 1920);
    rt.Build([&] {
      camera = &MainCamera();
      const Vector3 at(0.0f, 0.0f, 20.0f);
      burst = hung ? &HungBurst(at) : &WorldBurst(at);
    });
    if (lookAway) Look(false);
    rt.Frame(1.0 / 60.0);
  }
  void Look(bool atIt) { camera->transform().SetRotation(math::Euler(0, atIt ? 0.0f : 180.0f, 0)); }
  std::vector<ParticleQuad> Quads() const {
    std::vector<ParticleQuad> q;
    burst->CollectQuads(q);
    burst->ChildSystems()[0]->CollectQuads(q);
    return q;
  }
};

void ExpectSameQuads(const std::vector<ParticleQuad>& a, const std::vector<ParticleQuad>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].position, b[i].position) << "particle " << i;
    EXPECT_EQ(a[i].size, b[i].size) << "particle " << i;
    EXPECT_EQ(a[i].rotation, b[i].rotation) << "particle " << i;
    EXPECT_EQ(a[i].color, b[i].color) << "particle " << i;
  }
}

// Plays a burst watched all along, then one started behind the camera, which comes round to it.
void ExpectWalkedIntoAsWatched(bool hung) {
  constexpr int kTurnAt = 9;
  std::vector<std::vector<ParticleQuad>> watched;
  std::vector<bool> watchedOn;
  {
    UnseenScene s(false, hung);
    s.burst->Play();
    for (int f = 0; f < 70; ++f) {
      s.rt.Frame(1.0 / 60.0);
      EXPECT_FALSE(s.burst->runsUnseen());
      watched.push_back(s.Quads());
      watchedOn.push_back(s.burst->gameObject().activeSelf());
    }
    EXPECT_FALSE(watchedOn.back()) << "the burst ends and switches itself off";
  }
  UnseenScene s(true, hung);
  s.burst->Play();
  for (int f = 0; f < 70; ++f) {
    if (f == kTurnAt) s.Look(true);
    s.rt.Frame(1.0 / 60.0);
    if (f < kTurnAt) {
      EXPECT_TRUE(s.burst->runsUnseen()) << "frame " << f;  // asked without a look at it
      EXPECT_FALSE(s.burst->visible());
      continue;
    }
    SCOPED_TRACE("frame " + std::to_string(f));
    EXPECT_FALSE(s.burst->runsUnseen());
    ExpectSameQuads(s.Quads(), watched[size_t(f)]);
    EXPECT_EQ(s.burst->gameObject().activeSelf(), watchedOn[size_t(f)]);
  }
}

}  // namespace

// The camera comes round to a burst that started behind it: from the frame it is seen on, it
// shows the very particles of a burst watched all along, and switches itself off on the same
// frame. The same for a burst hung under turned and scaled objects, whose emission is placed
// where they put it.
TEST(UnseenParticlesTest, ABurstStartedOutOfViewAndWalkedIntoShowsWhatOneWatchedAllAlongShows) {
  for (bool hung : {false, true}) {
    SCOPED_TRACE(hung ? "hung under turned objects" : "on its own");
    ExpectWalkedIntoAsWatched(hung);
  }
}

// A burst that ends where nobody sees it takes its end state without its steps, and its draws
// stand where its steps would have left them: played again in view, it shows what a burst that
// was watched both times shows. A question about it in between plays its steps first.
TEST(UnseenParticlesTest, ABurstThatEndsUnseenPlaysOnAsIfItHadRun) {
  auto second = [](bool lookAway, bool askInBetween) {
    UnseenScene s(lookAway);
    s.burst->Play();
    for (int f = 0; f < 90; ++f) {
      if (askInBetween && f == 20) {
        EXPECT_TRUE(s.burst->runsUnseen());
        EXPECT_GT(s.burst->particleCount(), 0) << "asked, it plays its steps so far";
        EXPECT_FALSE(s.burst->runsUnseen());
      }
      s.rt.Frame(1.0 / 60.0);
    }
    EXPECT_FALSE(s.burst->runsUnseen());
    EXPECT_FALSE(s.burst->gameObject().activeSelf()) << "over, and switched off";
    EXPECT_EQ(s.burst->particleCount(), 0);
    s.Look(true);
    s.burst->gameObject().SetActive(true);
    s.burst->Play();
    for (int f = 0; f < 12; ++f) s.rt.Frame(1.0 / 60.0);
    return s.Quads();
  };
  const std::vector<ParticleQuad> watched = second(false, false);
  ASSERT_FALSE(watched.empty());
  ExpectSameQuads(second(true, false), watched);
  ExpectSameQuads(second(true, true), watched);
}

// What runs unseen only ever does for what cannot be seen: a burst in the camera's view, one
// placed on a local simulation space, or one whose system has not drawn before (its first draws
// pick its seed, in their turn), steps every frame.
TEST(UnseenParticlesTest, OnlyOneShotWorldBurstsOutOfViewRunUnseen) {
  struct Case {
    const char* what;
    bool lookAway;
    void (*change)(ParticleSystem&);
    bool unseen;
  } cases[] = {
      {"out of view", true, [](ParticleSystem&) {}, true},
      {"in view", false, [](ParticleSystem&) {}, false},
      {"local space", true,
       [](ParticleSystem& ps) { ps.simulationSpace = ParticleSystem::SimulationSpace::Local; },
       false},
      {"looping", true, [](ParticleSystem& ps) { ps.looping = true; }, false},
      {"a rate", true, [](ParticleSystem& ps) { ps.rateOverTime = 5.0f; }, false},
      {"a later burst", true,
       [](ParticleSystem& ps) {
         ps.bursts.push_back({0.05f, 3});
       },
       false},
      {"no seed of its own, never drawn", true, [](ParticleSystem& ps) { ps.randomSeed = 0; },
       false},
      {"destroyed when done", true,
       [](ParticleSystem& ps) { ps.stopAction = ParticleSystem::StopAction::Destroy; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UnseenScene s(c.lookAway);
    c.change(*s.burst);
    s.burst->Play();
    s.rt.Frame(1.0 / 60.0);
    EXPECT_EQ(s.burst->runsUnseen(), c.unseen);
  }
}

// Effects hung under one object (a pool's) ask once whether a system stands above them; a system
// added up there later, or taken away, counts from the next effect played on.
TEST(UnseenParticlesTest, ASystemAddedAboveAPoolsEffectsOrTakenAwayCountsFromTheNextOn) {
  Runtime rt;
  rt.screen().SetResolution(1080, 1920);
  Camera* camera = nullptr;
  GameObject* top = nullptr;
  std::vector<ParticleSystem*> bursts;
  rt.Build([&] {
    camera = &MainCamera();
    top = &GameObject::Create("Effects");
    GameObject& pool = GameObject::Create("Pool", &top->transform());
    for (int k = 0; k < 4; ++k) {
      bursts.push_back(&WorldBurst({float(k), 0.0f, 20.0f}, &pool.transform()));
    }
  });
  camera->transform().SetRotation(math::Euler(0, 180.0f, 0));
  rt.Frame(1.0 / 60.0);
  const auto play = [&](int k) {
    bursts[size_t(k)]->Play();
    rt.Frame(1.0 / 60.0);
    return bursts[size_t(k)]->runsUnseen();
  };
  EXPECT_TRUE(play(0));
  ParticleSystem& above = top->AddComponent<ParticleSystem>();
  rt.Frame(1.0 / 60.0);
  EXPECT_FALSE(play(1)) << "a system stands above it now";
  EXPECT_FALSE(play(2));
  rt.Destroy(above);
  rt.Frame(1.0 / 60.0);
  EXPECT_TRUE(play(3)) << "the system above it is gone";
}

// Effects running unseen are not looked at every frame: each waits for the frame by which the
// camera could have come round to it or it could have ended. The camera here turns ever faster,
// then walks, past bursts played one after another around it: none that could be seen runs
// unseen on any frame, and each ends, seen or not.
TEST(UnseenParticlesTest, BurstsAroundACameraTurningEverFasterRunUnseenOnlyWhileOutOfView) {
  constexpr int kBursts = 12, kFrames = 120;
  Runtime rt;
  rt.screen().SetResolution(1080, 1920);
  Camera* camera = nullptr;
  std::vector<ParticleSystem*> bursts;
  rt.Build([&] {
    camera = &MainCamera();
    camera->transform().SetRotation(math::Euler(0, 180.0f, 0));
    for (int k = 0; k < kBursts; ++k) {
      const float a = math::kDeg2Rad * (15.0f + 30.0f * float(k));
      const float d = 6.0f + 9.0f * float(k % 5);
      bursts.push_back(&WorldBurst({d * std::sin(a), 0.0f, d * std::cos(a)}));
    }
  });
  rt.Frame(1.0 / 60.0);
  int unseenFrames = 0, seenFrames = 0;
  for (int f = 0; f < kFrames; ++f) {
    for (int k = 0; k < kBursts; ++k) {
      if (f == 5 * k) bursts[size_t(k)]->Play();
    }
    if (f < 80) {
      const float yaw = 180.0f + 0.03f * float(f) * float(f);  // up to 4.8 degrees a frame
      camera->transform().SetRotation(math::Euler(0, yaw, 0));
    } else {
      camera->transform().SetPosition({0.5f * float(f - 80), 0.0f, 0.0f});
    }
    rt.Frame(1.0 / 60.0);
    const ViewVolume view = camera->viewVolume(1080.0f / 1920.0f);
    for (int k = 0; k < kBursts; ++k) {
      const ParticleSystem& b = *bursts[size_t(k)];
      if (!b.runsUnseen()) {
        seenFrames += b.visible() ? 1 : 0;
        continue;
      }
      ++unseenFrames;
      EXPECT_FALSE(view.Sees(b.transform().position(), 0.0f))
          << "frame " << f << ", burst " << k << ": in view, yet running unseen";
    }
  }
  EXPECT_GT(unseenFrames, 100) << "bursts ran unseen";
  EXPECT_GT(seenFrames, 50) << "and were seen running";
  for (int k = 0; k < kBursts; ++k) {
    EXPECT_FALSE(bursts[size_t(k)]->runsUnseen()) << "burst " << k;
    EXPECT_FALSE(bursts[size_t(k)]->gameObject().activeSelf()) << "burst " << k << " ended";
  }
}

// However the camera turns or walks, a burst it can see is never left running unseen: bursts all
// round a camera, played at once, watched frame by frame under steady, sudden and slow turns and a
// walk; and each of them, asked now and then, shows what it shows when asked every frame.
TEST(UnseenParticlesTest, NoBurstInViewRunsUnseenAndEachShowsWhatItWouldWatchedAllAlong) {
  constexpr int kBursts = 24, kFrames = 100;
  struct Case {
    const char* what;
    float (*yaw)(int frame);  // degrees, from behind the bursts' first
    float (*walk)(int frame);
  } cases[] = {
      {"a steady turn", [](int f) { return 2.0f * float(f); }, [](int) { return 0.0f; }},
      {"a slow turn", [](int f) { return 0.4f * float(f); }, [](int) { return 0.0f; }},
      {"slow, then at once fast",
       [](int f) { return f < 30 ? 0.2f * float(f) : 6.0f + 5.0f * float(f - 30); },
       [](int) { return 0.0f; }},
      {"turning back and forth", [](int f) { return 40.0f * std::sin(0.15f * float(f)); },
       [](int) { return 0.0f; }},
      {"a walk", [](int) { return 0.0f; }, [](int f) { return 0.3f * float(f); }},
  };
  auto run = [&](const Case& c, int askEvery, std::vector<std::string>* lines) {
    Runtime rt;
    rt.screen().SetResolution(1080, 1920);
    Camera* camera = nullptr;
    std::vector<ParticleSystem*> bursts;
    rt.Build([&] {
      camera = &MainCamera();
      for (int k = 0; k < kBursts; ++k) {
        const float a = math::kDeg2Rad * (7.5f + 15.0f * float(k));
        const float d = 14.0f + 6.0f * float(k % 4);
        ParticleSystem& b = WorldBurst({d * std::sin(a), 0.0f, d * std::cos(a)});
        for (ParticleSystem* ps : {&b, b.ChildSystems()[0]}) {
          ps->startLifetime = {2.5f, 3.0f};  // alive while the camera comes round, and near
          ps->startSpeed = {0.2f, 0.5f};
          ps->gravityModifier = 0.0f;
        }
        bursts.push_back(&b);
      }
    });
    auto place = [&](int f) {
      camera->transform().SetRotation(math::Euler(0, 180.0f + c.yaw(f), 0));
      camera->transform().SetPosition({c.walk(f), 0.0f, 0.0f});
    };
    place(0);
    rt.Frame(1.0 / 60.0);
    int unseen = 0;
    for (int f = 0; f < kFrames; ++f) {
      if (f < 2 * kBursts && f % 2 == 0) bursts[size_t(f / 2)]->Play();
      place(f);
      rt.Frame(1.0 / 60.0);
      const ViewVolume view = camera->viewVolume(1080.0f / 1920.0f);
      for (int k = 0; k < kBursts; ++k) {
        ParticleSystem& b = *bursts[size_t(k)];
        if (b.runsUnseen()) {
          ++unseen;
          EXPECT_FALSE(view.Sees(b.transform().position(), 0.0f))
              << "frame " << f << ", burst " << k << ": in view, yet running unseen";
        }
        if (askEvery == 0 || f % askEvery != askEvery - 1) continue;
        std::vector<ParticleQuad> q;
        b.CollectQuads(q);
        b.ChildSystems()[0]->CollectQuads(q);
        std::ostringstream line;
        line.precision(9);  // every bit of a float
        line << f << "/" << k << (b.gameObject().activeSelf() ? " on" : " off");
        for (const ParticleQuad& p : q)
          line << " " << p.position.x << "," << p.position.z << "," << p.size;
        if (f % 9 == 8) lines->push_back(line.str());
      }
    }
    return unseen;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> now, always;
    EXPECT_GT(run(c, 0, nullptr), 100) << "bursts ran unseen";
    run(c, 9, &now);
    run(c, 1, &always);
    ASSERT_EQ(now.size(), always.size());
    for (size_t i = 0; i < now.size(); ++i) EXPECT_EQ(now[i], always[i]);
  }
}

// A pool's instances switched on in any order, some off and on again and some gone, step in the
// order they were made: effects that end on the same step run their stop actions in that order.
TEST_F(ParticlesTest, SystemsSwitchedOnInAnyOrderStepInTheOrderTheyWereMade) {
  constexpr int kSystems = 40;
  std::vector<ParticleSystem*> fx;
  std::vector<int> ended;
  for (int i = 0; i < kSystems; ++i) {
    ParticleSystem& ps = Make("Fx");
    ps.duration = 0.05f;
    ps.bursts = {{0.0f, 1}};
    ps.startLifetime = 0.1f;
    ps.stopAction = ParticleSystem::StopAction::Callback;
    ps.onStopped = [&ended, i] { ended.push_back(i); };
    ps.gameObject().SetActive(false);
    fx.push_back(&ps);
  }
  Frames(1);
  // Back to front, every third one frame later, and a few switched off and on again.
  for (int i = kSystems - 1; i >= 0; --i) {
    if (i % 3 != 0) fx[size_t(i)]->gameObject().SetActive(true);
  }
  Frames(1);
  for (int i = 0; i < kSystems; i += 3) fx[size_t(i)]->gameObject().SetActive(true);
  for (int i : {4, 17, 30}) fx[size_t(i)]->gameObject().SetActive(false);
  Frames(1);
  for (int i : {30, 4}) fx[size_t(i)]->gameObject().SetActive(true);
  Runtime::Current().Destroy(fx[9]->gameObject());
  for (ParticleSystem* ps : fx) ps->Play();
  Frames(20);
  std::vector<int> expected;
  for (int i = 0; i < kSystems; ++i) {
    if (i != 9 && i != 17) expected.push_back(i);
  }
  EXPECT_EQ(ended, expected);
}

// A colour change's worth of bursts played at once behind the camera: more end on one step than a
// look takes, some are asked about, switched off or destroyed while they wait, and the camera
// comes round while the last of them are taking their end states. Each ends as a burst watched
// all along ends: switched off, with nothing left, its clock and its draws where its steps would
// have left them (played again in view, each shows what a burst that was watched both times
// shows). On a clock of equal steps their waits have no room for a longer step; a clock with a
// longer step now and then (a slow frame) must not leave them waiting past their end.
TEST(UnseenParticlesTest, ManyBurstsEndingUnseenAtOnceEndAsIfTheyHadRun) {
  for (bool uneven : {false, true}) {
    SCOPED_TRACE(uneven ? "a longer step now and then" : "equal steps");
    const auto step = [&](int f) { return uneven && f % 13 == 12 ? 1.0 / 30.0 : 1.0 / 60.0; };
    constexpr int kBursts = 600, kTurnAt = 56, kFrames = 90;
    struct Run {
      std::vector<float> times;
      std::vector<bool> on;
      std::vector<std::vector<ParticleQuad>> again;
      int unseen = 0;
    };
    auto run = [&](bool lookAway) {
      Run r;
      Runtime rt;
      rt.screen().SetResolution(1080, 1920);
      Camera* camera = nullptr;
      std::vector<ParticleSystem*> bursts;
      rt.Build([&] {
        camera = &MainCamera();
        for (int k = 0; k < kBursts; ++k) {
          ParticleSystem& b = WorldBurst({0.1f * float(k % 30), 0.0f, 20.0f + float(k / 30)});
          b.randomSeed = 100 + uint32_t(k);
          b.ChildSystems()[0]->randomSeed = 5000 + uint32_t(k);
          bursts.push_back(&b);
        }
      });
      auto look = [&](bool atThem) {
        camera->transform().SetRotation(math::Euler(0, atThem ? 0.0f : 180.0f, 0));
      };
      look(!lookAway);
      rt.Frame(1.0 / 60.0);
      for (ParticleSystem* b : bursts) b->Play();
      for (int f = 0; f < kFrames; ++f) {
        if (f == 10) {
          bursts[5]->gameObject().SetActive(false);         // switched off while it waits
          rt.Destroy(bursts[6]->gameObject());              // gone while it waits
          bursts[7]->ChildSystems()[0]->SetEnabled(false);  // a child switched off
        }
        if (f == 20) {
          for (int k = 0; k < kBursts; k += 37) (void)bursts[size_t(k)]->particleCount();  // asked
        }
        if (f == 40) bursts[5]->gameObject().SetActive(true);
        if (f == kTurnAt) look(true);
        rt.Frame(step(f));
        for (ParticleSystem* b : bursts) {
          if (b != bursts[6]) r.unseen += b->runsUnseen() ? 1 : 0;
        }
      }
      look(true);
      for (int k = 0; k < kBursts; ++k) {
        if (k == 6) continue;
        ParticleSystem& b = *bursts[size_t(k)];
        r.on.push_back(b.gameObject().activeSelf());
        r.times.push_back(b.time());
        r.times.push_back(b.ChildSystems()[0]->time());
        b.gameObject().SetActive(true);
        b.Play();
      }
      for (int f = 0; f < 6; ++f) rt.Frame(1.0 / 60.0);
      for (int k = 0; k < kBursts; ++k) {
        if (k == 6) continue;
        std::vector<ParticleQuad> q;
        bursts[size_t(k)]->CollectQuads(q);
        bursts[size_t(k)]->ChildSystems()[0]->CollectQuads(q);
        r.again.push_back(q);
      }
      return r;
    };
    const Run watched = run(false), unseen = run(true);
    EXPECT_EQ(watched.unseen, 0);
    EXPECT_GT(unseen.unseen, kBursts * 40) << "they ran unseen";
    EXPECT_EQ(unseen.on, watched.on);
    EXPECT_EQ(unseen.times, watched.times);
    ASSERT_EQ(unseen.again.size(), watched.again.size());
    for (size_t k = 0; k < watched.again.size(); ++k) {
      SCOPED_TRACE("burst " + std::to_string(k));
      ExpectSameQuads(unseen.again[k], watched.again[k]);
    }
  }
}

// A camera that turns faster on every frame, by up to twice as fast, never outruns the effects'
// waits: a wait is filed for how far the camera may turn in a look, and when that grows every
// effect is looked at again, so none that has come into view still runs unseen (and is not drawn).
TEST(UnseenParticlesTest, BurstsAroundACameraTurningFasterEveryFrameRunUnseenOnlyOutOfView) {
  constexpr int kBursts = 24;
  for (float growth : {1.3f, 1.6f, 1.99f}) {
    SCOPED_TRACE("turning faster by " + std::to_string(growth) + " a frame");
    Runtime rt;
    rt.screen().SetResolution(1080, 1920);
    Camera* camera = nullptr;
    std::vector<ParticleSystem*> bursts;
    rt.Build([&] {
      camera = &MainCamera();
      camera->transform().SetRotation(math::Euler(0, 180.0f, 0));
      for (int k = 0; k < kBursts; ++k) {
        const float a = math::kDeg2Rad * (7.5f + 15.0f * float(k));
        ParticleSystem& b = WorldBurst({30.0f * std::sin(a), 0.0f, 30.0f * std::cos(a)});
        for (ParticleSystem* ps : {&b, b.ChildSystems()[0]}) {
          ps->startLifetime = {2.5f, 3.0f};  // alive while the camera comes round
          ps->startSpeed = {0.2f, 0.5f};
          ps->gravityModifier = 0.0f;
        }
        bursts.push_back(&b);
      }
    });
    rt.Frame(1.0 / 60.0);
    for (ParticleSystem* b : bursts) b->Play();
    rt.Frame(1.0 / 60.0);
    float yaw = 180.0f, speed = 0.002f;  // degrees a frame
    int unseen = 0;
    for (int f = 0; speed < 20.0f; ++f) {
      speed *= growth;
      yaw += speed;
      camera->transform().SetRotation(math::Euler(0, yaw, 0));
      rt.Frame(1.0 / 60.0);
      const ViewVolume view = camera->viewVolume(1080.0f / 1920.0f);
      for (int k = 0; k < kBursts; ++k) {
        const ParticleSystem& b = *bursts[size_t(k)];
        if (!b.runsUnseen()) continue;
        ++unseen;
        EXPECT_FALSE(view.Sees(b.transform().position(), 0.0f))
            << "frame " << f << ", burst " << k << ": in view, yet running unseen";
      }
    }
    EXPECT_GT(unseen, 100) << "bursts ran unseen";
  }
}
