/*
 * Builds a small playable scene for each test and records what the game reports while frames run.
 * SetUp first opens an event sink, then makes the shared parameters, then builds the stage, so
 * events raised during building are caught as well. Tests add opponents with MakeEnemy and
 * MakeWalls, which wire them to that same stage, and step time with FramesUntil. State changes and
 * wall breaks flow through the sink into two vectors, which the tests read directly or through
 * StatesOf.
 */
#pragma once
// A small stage for the opponents' tests: the game flow (its own steps off, so its state shows
// what others wrote), the camera rig (its steps off, so its mode and target show what others
// wrote), the overlay root and a second canvas, the palette, the effects and sounds, the size
// curve, and the character, standing still (its steps off: the tests play its part). Enemies,
// the boss and the wall row are built from the game's own models.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/effects/effects.h"
#include "content/models/characters.h"
#include "content/models/level_badge.h"
#include "content/models/props.h"
#include "engine/audio/audio_system.h"
#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/effects/particle_main.h"
#include "game/flow/game_events.h"
#include "game/flow/game_main.h"
#include "game/flow/game_param.h"
#include "game/opponents/break_walls.h"
#include "game/opponents/enemy.h"
#include "game/opponents/last_boss.h"
#include "game/player/player.h"
#include "game/screens/camera_main.h"
#include "game/screens/level_ui.h"
#include "support/fixture.h"

namespace opponents_test {

using namespace engine;

// The size-by-level curve of the tests: 1 at level 0, 2 at level 10.
inline float SizeAt(int level) { return 1.0f + 0.1f * static_cast<float>(level); }

// Red rises and blue falls with the index, so two entries can't be mistaken for each other: index
// 3 gives (0.3, 0.5, 0.7). The channels stay within 0 to 1 for indices 0 to 10.
inline Color PaletteColor(int i) { return Color(0.1f * i, 0.5f, 1.0f - 0.1f * i, 1.0f); }

// One "state" event, held as owned strings so that it can be read long after the callback has
// returned.
struct Recorded {
  std::string machine, id, from, to;
};

class OpponentsTest : public testsupport::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    states.clear();
    wallBreaks.clear();
    // The callback captures this fixture and writes to its vectors, so it must be removed before
    // the fixture goes; TearDown does that with the handle kept here.
    sink = game::AddEventSink([this](const game::GameEvent& e) {
      if (e.name == "state") {
        states.push_back({std::string(e.Str("machine")), std::string(e.Str("id")),
                          std::string(e.Str("from")), std::string(e.Str("to"))});
      } else if (e.name == "wall_break") {
        // The frame is stored with the break so that tests can compare when walls broke, not just
        // in which order. A field the event lacks is recorded as -1.
        wallBreaks.push_back({e.Int("index", -1), e.Int("number", -1), Time::frameCount()});
      }
    });
    param = std::make_shared<game::PlayerParam>();
    // This line must agree with SizeAt: at level 5 both give 1.5. Change one and the other has to
    // follow. OnLoad is called by hand, after the curve is in place.
    param->m_addScale = std::make_shared<AnimationCurve>(AnimationCurve::Linear(0, 1, 10, 2));
    param->OnLoad();
    Build([&] { BuildStage(); });
  }
  void TearDown() override {
    // The sink goes first, so that nothing raised while the runtime shuts down reaches the
    // vectors.
    game::RemoveEventSink(sink);
    RuntimeTest::TearDown();
  }

  // The order matters: the camera takes pointers to the player, and the game flow takes pointers
  // to the canvas, the camera and the player, so each is made before the object that refers to it.
  void BuildStage() {
    GameObject& ui = CreateCanvas("GameUi", 0);
    gameUi = &ui.transform();
    otherUi = &CreateCanvas("BuildCanvas", 1).transform();

    GameObject& paramObject = GameObject::Create("GameParam");
    auto& gp = paramObject.AddComponent<game::GameParam>();
    // Seven colours, so valid palette indices here are 0 to 6.
    for (int i = 0; i < 7; ++i) gp.m_ColorList.push_back(PaletteColor(i));
    fx = content::BuildEffects(nullptr);

    GameObject& p = GameObject::Create("Player");
    p.SetTag(game::GameMain::PLAYER_TAG);
    p.transform().SetPosition({0, 0, -4});
    GameObject& model = GameObject::Create("PlayerModel", &p.transform());
    auto& body = p.AddComponent<Rigidbody>();
    auto& collider = p.AddComponent<SphereCollider>();
    collider.SetRadius(0.4f);
    player = &p.AddComponent<game::Player>();
    player->SetEnabled(false);
    player->m_rigidbody = &body;
    player->m_collider = &collider;
    player->m_modelTransform = &model.transform();
    player->m_playerParam = param;
    player->m_modelParam.push_back({&model, &model.transform(), nullptr});
    playerModel = &model.transform();

    GameObject& rig = GameObject::Create("CameraRig");
    GameObject& cam = GameObject::Create("Main Camera", &rig.transform());
    cam.SetTag("MainCamera");
    cam.transform().SetPosition({0, 7.5f, -10.0f});
    // The position has to be set before this call, as the direction is worked out from it. From
    // 7.5 up and 10 back the camera sits 12.5 from the origin and looks down by about 37 degrees.
    cam.transform().LookAt(Vector3(0, 0, 0));
    auto& camera = cam.AddComponent<Camera>();
    cameraMain = &rig.AddComponent<game::CameraMain>();
    cameraMain->SetEnabled(false);
    cameraMain->m_camera = &camera;
    cameraMain->m_cameraRoot = &rig.transform();
    cameraMain->m_target = &p.transform();
    cameraMain->m_player = player;
    cameraMain->m_cameraParam.resize(4);
    // The rig's own target and its four entries all start at the player, so a different target
    // found later was written by something else.
    for (auto& entry : cameraMain->m_cameraParam) entry.m_target = &p.transform();

    GameObject& gmObject = GameObject::Create("GameMain");
    gameMain = &gmObject.AddComponent<game::GameMain>();
    gameMain->SetEnabled(false);
    gameMain->m_gameUi = gameUi;
    gameMain->m_cameraMain = cameraMain;
    gameMain->m_player = player;
  }

  // An enemy of the game's own model at `pos`, its badge built on the second canvas.
  struct EnemyRig {
    game::Enemy* enemy = nullptr;
    content::HumanoidModel model;
    game::LevelUi* badge = nullptr;
    SphereCollider* collider = nullptr;
  };
  // Makes an enemy with the given level, a bonus count of 2 and the colour Red; a test that needs
  // other values sets them through the returned rig. The model and badge come before the Enemy
  // fields are filled, because those fields point into them.
  EnemyRig MakeEnemy(const std::string& name, int level, const Vector3& pos) {
    EnemyRig r;
    Build([&] {
      GameObject& go = GameObject::Create(name);
      go.SetTag(game::GameMain::ENEMY_TAG);
      go.transform().SetPosition(pos);
      r.collider = &go.AddComponent<SphereCollider>();
      r.collider->SetIsTrigger(true);
      r.model = content::BuildEnemyModel(&go.transform());
      r.badge = &content::BuildLevelBadge(otherUi, name + "Badge");
      r.enemy = &go.AddComponent<game::Enemy>();
      game::Enemy& e = *r.enemy;
      e.m_playerParam = param;
      e.m_meshRenderer = r.model.bodyRenderer;
      e.m_animController = r.model.animController;
      e.m_collider = r.collider;
      e.m_levelUi = r.badge;
      e.m_levelUiTarget = r.model.levelUiTarget;
      e.m_modelTransform = &r.model.root->transform();
      e.m_EnemyParam.level = level;
      e.m_EnemyParam.levelUpCount = 2;
      e.m_EnemyParam.colorType = game::GameParam::ColorType::Red;
    });
    return r;
  }

  // A row of `count` of the game's walls, each with its number and its own trigger.
  struct WallRig {
    game::BreakWalls* walls = nullptr;
    std::vector<content::BreakWallModel> models;
  };
  // Makes the row's walls in order, so models[i] and m_wallAnim[i] belong to the same wall. The
  // walls get no position of their own here; just the spacing is handed to the row.
  WallRig MakeWalls(int count, const Vector3& pos, Transform* target) {
    WallRig r;
    Build([&] {
      GameObject& row = GameObject::Create("BreakWalls");
      row.transform().SetPosition(pos);
      r.walls = &row.AddComponent<game::BreakWalls>();
      r.walls->m_wallSpace = 3.0f;
      r.walls->m_target = target;
      for (int i = 0; i < count; ++i) {
        content::BreakWallModel m = content::BuildBreakWall(&row.transform());
        auto& num = m.root->AddComponent<game::BreakWallNum>();
        num.m_spriteListDisplay0 = m.onesDigit;
        num.m_spriteListDisplay1 = m.tensDigit;
        num.m_lastWall = m.lastWall;
        auto& box = m.root->AddComponent<BoxCollider>();
        box.SetIsTrigger(true);
        // Raised by half its height, the box reaches from the wall's base at 0 up to kWallHeight
        // instead of sinking halfway below it.
        box.SetCenter({0, content::kWallHeight * 0.5f, 0});
        box.SetSize({content::kWallWidth, content::kWallHeight, content::kWallThickness});
        m.root->AddComponent<game::BreakWall>().m_anim = m.animator;
        r.walls->m_wallAnim.emplace_back(m.animator);
        r.models.push_back(m);
      }
    });
    return r;
  }

  NullAudioBackend& Audio() { return *rt->System<AudioSystem>().nullBackend(); }
  int Played(const std::string& clip) {
    int n = 0;
    // Each comparison adds 0 or 1, so the sum is how often the clip appears in the backend's list.
    for (const auto& p : Audio().played()) n += p.clip == clip;
    return n;
  }
  // The states a machine passed into, in order.
  std::vector<std::string> StatesOf(const std::string& machine) const {
    std::vector<std::string> out;
    // Filters by machine and not by id: two enemies' states come out interleaved. Read the states
    // vector itself to tell them apart.
    for (const auto& s : states) {
      if (s.machine == machine) out.push_back(s.to);
    }
    return out;
  }
  // Runs frames until `done` holds; the number of frames run, or -1 after `limit`.
  template <typename F>
  int FramesUntil(F&& done, int limit = 600) {
    // The condition is tested after a frame has run, so the result is never 0: a condition that
    // already holds still costs one frame and returns 1 if it lasts.
    for (int i = 1; i <= limit; ++i) {
      Frames(1);
      if (done()) return i;
    }
    return -1;
  }
  const std::vector<Ref<ParticleSystem>>& Pool(game::ParticleMain::ParticleType t) {
    return fx.particles->Pool(t);
  }

  struct WallBreakEvent {
    int index, number, frame;
  };

  std::shared_ptr<game::PlayerParam> param;
  Transform* gameUi = nullptr;
  Transform* otherUi = nullptr;
  content::Effects fx;
  game::Player* player = nullptr;
  Transform* playerModel = nullptr;
  game::CameraMain* cameraMain = nullptr;
  game::GameMain* gameMain = nullptr;
  std::vector<Recorded> states;
  std::vector<WallBreakEvent> wallBreaks;
  int sink = 0;
};

}  // namespace opponents_test
