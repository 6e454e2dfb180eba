#pragma once
// A small stage for the player's character: the game flow (for input and the stage), the effects
// and sounds, a camera for the badges, and a character with a trigger, a rigid body and three
// tiny body models (each with an animator whose Attack_1 and Death play once in one second), its
// badge and body material. Enemies, dumbbells and the boss with its wall row come on request.
// Everything the game reports is recorded with the frame and the game time it came in.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content/effects/effects.h"
#include "content/models/level_badge.h"
#include "engine/animation/animator.h"
#include "engine/engine.h"
#include "engine/particles/particle_system.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/effects/particle_main.h"
#include "game/flow/game_events.h"
#include "game/flow/game_main.h"
#include "game/opponents/break_walls.h"
#include "game/opponents/enemy.h"
#include "game/opponents/last_boss.h"
#include "game/player/anim_controller.h"
#include "game/player/player.h"
#include "game/player/player_param.h"
#include "game/screens/level_ui.h"
#include "game/stage/dumbbell.h"
#include "game/stage/stage.h"
#include "support/fixture.h"

namespace playertest {

using engine::Color;
using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;
using game::Player;
using PState = game::Player::State;
using Anim = game::AnimController::AnimState;

constexpr float kDpi = 400.0f;  // pixels per inch of the test screen

// One reported game event, its fields as text.
struct Recorded {
  int frame = 0;
  double time = 0.0;  // game time of the frame it came in
  std::string name;
  std::map<std::string, std::string> fields;
  std::string operator[](const std::string& key) const {
    auto it = fields.find(key);
    return it == fields.end() ? std::string() : it->second;
  }
};

struct Tuning {
  float speed = 2.0f;
  int gain = 1;
  int levelMax = 70;
  std::vector<int> thresholds{0, 10, 25};
  // Levels 1, 10 and 25 take red, green and blue.
  std::vector<game::ColorData> colors{
      {1, Color(1, 0, 0)}, {10, Color(0, 1, 0)}, {25, Color(0, 0, 1)}};
};

// `without` leaves a state out.
inline std::shared_ptr<engine::AnimatorController> ModelClips(const std::string& without = "") {
  auto c = std::make_shared<engine::AnimatorController>();
  struct ClipInfo {
    const char* name;
    float length;
    bool loop;
  } specs[] = {{"Idle", 1.0f, true},
               {"Move", 0.5f, true},
               {"Attack_1", 1.0f, false},
               {"Death", 1.0f, false}};
  for (const ClipInfo& s : specs) {
    if (without == s.name) continue;
    auto clip = std::make_shared<engine::AnimationClip>(s.name, s.length, s.loop);
    clip->Track("Bone").Rot(0.0f, {0, 0, 0}).Rot(s.length * 0.5f, {20, 0, 0});
    c->AddState(s.name, clip);
  }
  return c;
}

// Counts physics steps: at 60 frames a second one frame in six has none.
struct StepCounter : engine::Behaviour {
  int steps = 0;
  void FixedUpdate() override { ++steps; }
};

class PlayerTest : public testsupport::RuntimeTest {
 protected:
  struct Model {
    GameObject* object = nullptr;
    engine::Transform* badgeTarget = nullptr;
    engine::Animator* animator = nullptr;
    game::AnimController* controller = nullptr;
  };

  void SetUp() override {
    RuntimeTest::SetUp();
    Configure();
    sink = game::AddEventSink([this](const game::GameEvent& e) {
      Recorded r;
      r.frame = engine::Time::frameCount();
      r.time = engine::Time::time();
      r.name = std::string(e.name);
      for (const game::EventField& f : e.fields) {
        std::string v;
        if (auto* i = std::get_if<int>(&f.value)) v = std::to_string(*i);
        if (auto* d = std::get_if<double>(&f.value)) v = std::to_string(*d);
        if (auto* b = std::get_if<bool>(&f.value)) v = *b ? "true" : "false";
        if (auto* s = std::get_if<std::string_view>(&f.value)) v = std::string(*s);
        r.fields[std::string(f.key)] = v;
      }
      events.push_back(std::move(r));
    });
  }
  void Configure() {
    rt->screen().SetResolution(1080, 1920);
    rt->screen().SetDpi(kDpi);
    rt->SetExecutionOrder<game::GameMain>(-100);  // input is sampled before anyone reads it
  }
  // A new, empty runtime for the next case of a table.
  void Fresh() {
    rt.reset();
    rt = std::make_unique<engine::Runtime>();
    Configure();
    events.clear();
  }
  void TearDown() override {
    game::RemoveEventSink(sink);
    RuntimeTest::TearDown();
  }

  // The stage and the character (standing at the origin), not yet stepped.
  void Make(const Tuning& t = {}, int modelCount = 3) {
    param = std::make_shared<game::PlayerParam>();
    param->m_moveSpeedRate = t.speed;
    param->m_DumbbellAddLevel = t.gain;
    param->m_levelMax = t.levelMax;
    param->m_addScale = std::make_shared<engine::AnimationCurve>(
        engine::AnimationCurve::Linear(1.0f, 1.0f, 71.0f, 3.0f));
    param->m_charaModel = t.thresholds;
    param->m_colorData = t.colors;
    param->OnLoad();
    material = engine::Material::Create(Color::White(), "PlayerBody");
    Build([&] {
      stepCounter = &GameObject::Create("Steps").AddComponent<StepCounter>();
      GameObject& flow = GameObject::Create("GameMain");
      game = &flow.AddComponent<game::GameMain>();
      GameObject& course = GameObject::Create("Course");
      stage = &course.AddComponent<game::Stage>();
      GameObject& ui = engine::CreateCanvas("GameUi");
      content::BuildEffects(nullptr);
      GameObject& cam = GameObject::Create("Main Camera");
      cam.SetTag("MainCamera");
      cam.transform().SetPosition({0, 8, -8});
      cam.transform().LookAt(Vector3(0, 0, 4));
      cam.AddComponent<engine::Camera>();

      GameObject& root = GameObject::Create("Player");
      root.SetTag(game::GameMain::PLAYER_TAG);
      body = &root.AddComponent<engine::Rigidbody>();
      collider = &root.AddComponent<engine::SphereCollider>();
      collider->SetIsTrigger(true);
      collider->SetRadius(0.5f);
      player = &root.AddComponent<Player>();
      models.clear();
      for (int i = 0; i < modelCount; ++i) {
        Model m;
        m.object = &GameObject::Create("Body" + std::to_string(i), &root.transform());
        GameObject::Create("Bone", &m.object->transform());
        GameObject& target = GameObject::Create("BadgeTarget", &m.object->transform());
        target.transform().SetLocalPosition({0, 2.0f + float(i), 0});
        m.badgeTarget = &target.transform();
        m.animator = &m.object->AddComponent<engine::Animator>();
        m.animator->SetController(ModelClips());
        m.controller = &m.object->AddComponent<game::AnimController>();
        m.controller->m_animCompanion = m.animator;
        if (i > 0) m.object->SetActive(false);
        player->m_modelParam.push_back({m.object, m.badgeTarget, m.controller});
        models.push_back(m);
      }
      GameObject& levelTarget = GameObject::Create("LevelTarget", &root.transform());
      levelTarget.transform().SetLocalPosition({0, 2, 0});
      badge = &content::BuildLevelBadge(&ui.transform(), "PlayerBadge");

      player->m_rigidbody = body;
      player->m_collider = collider;
      player->m_playerParam = param;
      player->m_levelTarget = &levelTarget.transform();
      player->m_levelUi = badge;
      player->m_playerMaterial = material;
      if (modelCount > 0) {
        player->m_animController = models[0].controller;
        player->m_modelTransform = &models[0].object->transform();
      }
      game->m_gameUi = &ui.transform();
      game->m_stage = stage;
      game->m_player = player;
    });
    particles = game::ParticleMain::Instance();
  }

  // The flow resets the character and the character takes the input; the input is switched on
  // as it is when play begins.
  void Begin() {
    Frames(2);
    game->GetGameInput().IsActive(true);
    ASSERT_EQ(player->CurrentState(), PState::Move);
  }

  // The pointer: down, moved by (dx, dy) pixels (a slide), up.
  void Press(float x = 540, float y = 960) {
    px = x;
    py = y;
    rt->input().QueuePointer({engine::PointerPhase::Down, x, y});
    Frames(1);
  }
  void DragBy(float dx, float dy) {
    px += dx;
    py += dy;
    rt->input().QueuePointer({engine::PointerPhase::Move, px, py});
    Frames(1);
  }
  void Release() {
    rt->input().QueuePointer({engine::PointerPhase::Up, px, py});
    Frames(1);
  }

  game::Enemy& MakeEnemy(const std::string& name, int level, int bonus,
                         const Vector3& where = {0, 0, 40}) {
    game::Enemy* enemy = nullptr;
    Build([&] {
      GameObject& go = GameObject::Create(name);
      go.SetTag(game::GameMain::ENEMY_TAG);
      go.transform().SetPosition(where);
      go.AddComponent<engine::SphereCollider>().SetRadius(0.5f);
      enemy = &go.AddComponent<game::Enemy>();
      enemy->m_EnemyParam.level = level;
      enemy->m_EnemyParam.levelUpCount = bonus;
    });
    return *enemy;
  }

  game::Dumbbell& MakeDumbbell(const std::string& name, const Vector3& where = {5, 0, 40}) {
    game::Dumbbell* d = nullptr;
    Build([&] {
      GameObject& go = GameObject::Create(name);
      go.SetTag(game::GameMain::DUMBBELL_TAG);
      go.transform().SetPosition(where);
      go.AddComponent<engine::SphereCollider>().SetRadius(0.3f);
      d = &go.AddComponent<game::Dumbbell>();
    });
    return *d;
  }

  // The boss at `where`, its marked spot `spotOffset` in front of it, a row of six walls behind.
  game::LastBoss& MakeBoss(int level, const Vector3& where = {0, 0, 20},
                           const Vector3& spotOffset = {0, 0, -3}, float rootScale = 1.0f) {
    game::LastBoss* boss = nullptr;
    Build([&] {
      GameObject& go = GameObject::Create("LastBoss");
      go.transform().SetPosition(where);
      go.transform().SetLocalScale(Vector3(rootScale));
      boss = &go.AddComponent<game::LastBoss>();
      boss->m_level = level;
      GameObject& spot = GameObject::Create("BossSpot");
      spot.transform().SetPosition(where + spotOffset);
      boss->m_moveTarget = &spot.transform();
      GameObject& row = GameObject::Create("BreakWalls");
      row.transform().SetPosition(where + Vector3(0, 0, 6));
      walls = &row.AddComponent<game::BreakWalls>();
      for (int i = 0; i < 6; ++i) {
        GameObject& wall = GameObject::Create("Wall" + std::to_string(i), &row.transform());
        auto& anim = wall.AddComponent<engine::Animator>();
        anim.SetEnabled(false);
        wall.AddComponent<game::BreakWallNum>();
        walls->m_wallAnim.emplace_back(&anim);
      }
      walls->m_target = &go.transform();
      boss->m_breakWalls = walls;
      player->m_breakWalls = walls;
    });
    return *boss;
  }

  // Places `go` onto the character; the contact comes in the next physics step.
  void PutOnPlayer(GameObject& go, const Vector3& offset = {0, 0, 0.3f}) {
    go.transform().SetPosition(player->transform().position() + offset);
  }

  // One frame, or two when the first runs no physics step: a contact set up before is seen.
  void StepFrame() {
    int before = stepCounter->steps;
    Frames(1);
    if (stepCounter->steps == before) Frames(1);
  }

  // Steps frames until `done` holds (at most `limit`); the number of frames stepped, or -1.
  int FramesUntil(const std::function<bool()>& done, int limit = 600) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return i;
      Frames(1);
    }
    return done() ? limit : -1;
  }

  std::vector<const Recorded*> Named(const std::string& name) const {
    std::vector<const Recorded*> out;
    for (const Recorded& r : events) {
      if (r.name == name) out.push_back(&r);
    }
    return out;
  }
  // The character's state changes, as "from>to".
  std::vector<std::string> PlayerStates() const {
    std::vector<std::string> out;
    for (const Recorded& r : events) {
      if (r.name == "state" && r["machine"] == "Player") out.push_back(r["from"] + ">" + r["to"]);
    }
    return out;
  }
  // The first event of the character entering `state`, or nullptr.
  const Recorded* Entered(PState state) const {
    for (const Recorded& r : events) {
      if (r.name == "state" && r["machine"] == "Player" && r["to"] == Player::StateName(state)) {
        return &r;
      }
    }
    return nullptr;
  }
  int Particles(const std::string& type) const {
    int n = 0;
    for (const Recorded& r : events) n += r.name == "particle" && r["type"] == type;
    return n;
  }
  engine::ParticleSystem* LastEffect(game::ParticleMain::ParticleType type) const {
    const auto& pool = particles->Pool(type);
    return pool.empty() ? nullptr : pool.back().get();
  }
  // The body model shown now.
  const Model& Body() const { return models[size_t(player->CurrentModelType())]; }
  bool Shown(int model) const { return models[size_t(model)].object->activeSelf(); }
  engine::Transform& ModelOf(int model) const { return models[size_t(model)].object->transform(); }

  std::shared_ptr<game::PlayerParam> param;
  std::shared_ptr<engine::Material> material;
  game::GameMain* game = nullptr;
  game::Stage* stage = nullptr;
  game::ParticleMain* particles = nullptr;
  StepCounter* stepCounter = nullptr;
  Player* player = nullptr;
  engine::Rigidbody* body = nullptr;
  engine::SphereCollider* collider = nullptr;
  game::LevelUi* badge = nullptr;
  game::BreakWalls* walls = nullptr;
  std::vector<Model> models;
  std::deque<Recorded> events;  // growing keeps earlier entries in place
  int sink = 0;
  float px = 540, py = 960;
};

}  // namespace playertest
