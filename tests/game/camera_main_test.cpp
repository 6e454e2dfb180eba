// The follow camera: the arm measured from the scene, glides between mode entries (linear in game
// time, toward a moving target, one per frame however many writes), the plain follow after them,
// the player's badge placed with the camera's final placement, and entries missing or without a
// target.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "game/flow/game_events.h"
#include "game/screens/camera_main.h"
#include "game/screens/level_ui.h"
#include "support/fixture.h"

using namespace engine;
using game::CameraMain;
using Mode = game::CameraMain::CameraMode;

namespace {

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

class CameraMainTest : public testsupport::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    sink = game::AddEventSink([this](const game::GameEvent& e) {
      if (e.name == "camera_mode") modes.emplace_back(e.Str("mode"));
    });
  }
  void TearDown() override {
    game::RemoveEventSink(sink);
    RuntimeTest::TearDown();
  }

  // The player at (0, 0, 2), the boss at (0, 0, 30); the camera placed 10 units up and behind
  // the player. `entries` of the four: Player, Boss, Blow, BlowAfter.
  CameraMain& MakeRig(size_t entries = 4) {
    Build([&] {
      // Made first, so its own late step runs before the camera's.
      badgeObject = &GameObject::Create("Badge");
      badge = &badgeObject->AddComponent<game::LevelUi>();
      player = &GameObject::Create("Player").transform();
      player->SetPosition({0, 0, 2});
      bossT = &GameObject::Create("Boss").transform();
      bossT->SetPosition({0, 0, 30});
      GameObject& rig = GameObject::Create("CameraRig");
      GameObject& cam = GameObject::Create("Main Camera", &rig.transform());
      cam.SetTag("MainCamera");
      cam.transform().SetPosition({0, 6, -6});
      camera = &cam.AddComponent<Camera>();
      cm = &rig.AddComponent<CameraMain>();
      cm->m_camera = camera;
      cm->m_target = player;
      cm->m_cameraRoot = &rig.transform();
      cm->m_levelUi = badge;
      const CameraMain::CameraParam all[] = {
          {player, {20, 0, 0}, 10.0f},
          {bossT, {30, 90, 0}, 14.0f},
          {bossT, {10, 180, 0}, 18.0f},
          {bossT, {40, 0, 0}, 12.0f},
      };
      for (size_t i = 0; i < entries; ++i) cm->m_cameraParam.push_back(all[i]);
    });
    return *cm;
  }

  Transform& pivot() const { return cm->transform(); }
  // Frames until the glide has ended (at most `limit`); the number of frames it took.
  int FramesUntilSettled(int limit = 1000) {
    for (int i = 1; i <= limit; ++i) {
      Frames(1);
      if (!cm->IsLerp()) return i;
    }
    return -1;
  }
  void ExpectPose(const Transform& target, const Vector3& euler, float arm) {
    ExpectNear(pivot().position(), target.position());
    EXPECT_NEAR(math::Angle(pivot().rotation(), math::Euler(euler)), 0.0f, 0.05f);
    EXPECT_NEAR(cm->ArmLength(), arm, 1e-3f);
    // The camera hangs on the arm measured at creation, and looks at the pivot.
    ExpectNear(camera->transform().localPosition(), math::Normalized(Vector3(0, 6, -8)) * arm);
    ExpectNear(camera->transform().forward(),
               math::Normalized(pivot().position() - camera->transform().position()));
  }

  int sink = 0;
  std::vector<std::string> modes;
  CameraMain* cm = nullptr;
  Camera* camera = nullptr;
  Transform* player = nullptr;
  Transform* bossT = nullptr;
  GameObject* badgeObject = nullptr;
  game::LevelUi* badge = nullptr;
};

TEST_F(CameraMainTest, AtCreationTheRigSettlesOnThePlayerEntryWithinTheFirstFrames) {
  MakeRig();
  EXPECT_EQ(cm->Target(), player);
  EXPECT_NEAR(cm->ArmLength(), 10.0f, 1e-4f);  // the camera's distance from the player
  EXPECT_LE(FramesUntilSettled(), 2);
  ExpectPose(*player, {20, 0, 0}, 10.0f);
  EXPECT_TRUE(modes.empty());  // the start is no mode change
}

TEST_F(CameraMainTest, AGlideIsLinearInGameTimeSoSlowMotionStretchesIt) {
  MakeRig();
  Frames(3);
  cm->CurrentCameraMode(Mode::Boss);
  Time::SetTimeScale(0.5f);
  Frames(60);  // one second of real time: half of the glide
  EXPECT_TRUE(cm->IsLerp());
  EXPECT_NEAR(pivot().position().z, 2.0f + 28.0f * 0.5f, 0.3f);
  EXPECT_NEAR(cm->ArmLength(), 12.0f, 0.1f);

  int rest = FramesUntilSettled();
  EXPECT_GE(60 + rest, 120);  // 2.0 s of real time
  EXPECT_LE(60 + rest, 123);
  ExpectPose(*bossT, {30, 90, 0}, 14.0f);
  EXPECT_EQ(cm->Target(), bossT);
  EXPECT_EQ(modes, (std::vector<std::string>{"Boss"}));
}

TEST_F(CameraMainTest, TheGlideTracksAMovingTargetAndTheFollowKeepsTheEntrysPose) {
  MakeRig();
  Frames(3);
  cm->CurrentCameraMode(Mode::Blow);
  for (int i = 0; i < 30; ++i) {
    bossT->SetPosition(bossT->position() + Vector3(0, 0, 0.5f));
    Frames(1);
  }
  FramesUntilSettled();
  ExpectPose(*bossT, {10, 180, 0}, 18.0f);

  // Following: the pivot sits on the target every frame and keeps the entry's rotation and arm.
  for (int i = 0; i < 5; ++i) {
    bossT->SetPosition(bossT->position() + Vector3(1, 0, 2));
    Frames(1);
    ExpectPose(*bossT, {10, 180, 0}, 18.0f);
  }
}

TEST_F(CameraMainTest, TwoModeWritesInOneFrameMakeOneGlideToTheLast) {
  MakeRig();
  Frames(3);
  cm->CurrentCameraMode(Mode::Blow);
  cm->CurrentCameraMode(Mode::BlowAfter);
  Frames(1);
  EXPECT_TRUE(cm->IsLerp());
  FramesUntilSettled();
  EXPECT_EQ(modes, (std::vector<std::string>{"BlowAfter"}));
  ExpectPose(*bossT, {40, 0, 0}, 12.0f);
}

TEST_F(CameraMainTest, WritingThePresentModeAgainStartsNothing) {
  MakeRig();
  Frames(3);
  cm->CurrentCameraMode(Mode::Player);
  Frames(1);
  EXPECT_FALSE(cm->IsLerp());
  EXPECT_TRUE(modes.empty());
}

TEST_F(CameraMainTest, AModeChangeDuringAGlideGlidesOnFromWhereThePivotIs) {
  MakeRig();
  Frames(3);
  cm->CurrentCameraMode(Mode::Boss);
  Frames(30);
  const Vector3 midway = pivot().position();
  cm->CurrentCameraMode(Mode::Player);
  Frames(1);
  // One frame of a new glide back: close to where the first one stood, not a jump to either end.
  EXPECT_LT(glm::length(pivot().position() - midway), 1.0f);
  FramesUntilSettled();
  ExpectPose(*player, {20, 0, 0}, 10.0f);
  EXPECT_EQ(modes, (std::vector<std::string>{"Boss", "Player"}));
}

TEST_F(CameraMainTest, SetTargetWithoutAModeChangeJumpsThere) {
  MakeRig();
  Frames(3);
  Transform& other = GameObject::Create("Other").transform();
  other.SetPosition({5, 0, 40});
  cm->SetTarget(&other);
  Frames(1);
  EXPECT_FALSE(cm->IsLerp());
  ExpectPose(other, {20, 0, 0}, 10.0f);
  EXPECT_TRUE(modes.empty());
}

TEST_F(CameraMainTest, TheBadgeIsPlacedWithTheCamerasFinalPlacementOfTheFrame) {
  MakeRig();
  badge->Init(player, 1);
  Frames(3);
  cm->CurrentCameraMode(Mode::Boss);
  for (int i = 0; i < 20; ++i) {
    Frames(1);
    Vector3 expected = camera->WorldToScreenPoint(player->position());
    ExpectNear(badgeObject->transform().position(), expected, 1e-2f);
  }
}

TEST_F(CameraMainTest, AModeWithoutAnEntryIsReportedOnceAndTheRigStaysOnItsWay) {
  LogCapture log;
  MakeRig(/*entries=*/2);
  Frames(3);
  cm->CurrentCameraMode(Mode::Blow);
  Frames(30);
  EXPECT_FALSE(cm->IsLerp());
  EXPECT_EQ(cm->Target(), player);  // still following what it followed
  ExpectPose(*player, {20, 0, 0}, 10.0f);
  EXPECT_EQ(
      log.Count(LogLevel::Error, "CameraMain: there is no entry for the camera mode Blow (2)"), 1);
  EXPECT_TRUE(modes.empty());

  // Mid-glide, a mode without an entry holds the pivot where it is.
  cm->CurrentCameraMode(Mode::Boss);
  Frames(20);
  cm->CurrentCameraMode(Mode::BlowAfter);
  Frames(1);
  const Vector3 held = pivot().position();
  Frames(30);
  ExpectNear(pivot().position(), held);
  EXPECT_EQ(
      log.Count(LogLevel::Error, "CameraMain: there is no entry for the camera mode BlowAfter (3)"),
      1);
  // A mode with an entry takes it on again.
  cm->CurrentCameraMode(Mode::Player);
  FramesUntilSettled();
  ExpectPose(*player, {20, 0, 0}, 10.0f);
}

TEST_F(CameraMainTest, AnEntryWithoutATargetIsReportedOnceAndNoGlideStarts) {
  LogCapture log;
  MakeRig();
  cm->m_cameraParam[1].m_target = nullptr;
  Frames(3);
  cm->CurrentCameraMode(Mode::Boss);
  Frames(10);
  EXPECT_FALSE(cm->IsLerp());
  ExpectPose(*player, {20, 0, 0}, 10.0f);
  EXPECT_EQ(
      log.Count(LogLevel::Error, "CameraMain: the entry of the camera mode Boss has no target"), 1);
}

TEST_F(CameraMainTest, ARigWithoutItsCameraSaysSoOnceAndLeavesThingsAlone) {
  LogCapture log;
  CameraMain* rig = nullptr;
  Build([&] {
    GameObject& go = GameObject::Create("CameraRig");
    rig = &go.AddComponent<CameraMain>();
  });
  rig->CurrentCameraMode(Mode::Boss);
  Frames(10);
  EXPECT_EQ(log.Count(LogLevel::Error, "CameraMain: the camera is not set"), 1);
  EXPECT_EQ(log.Count(LogLevel::Error, "CameraMain: the camera's pivot is not set"), 1);
  EXPECT_EQ(log.Count(LogLevel::Warning, "CameraMain: the player's level badge is not set"), 1);
}

}  // namespace
