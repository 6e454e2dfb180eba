// The row of numbered walls: layout and numbers at creation, how many walls break for two
// levels and where the boss stops, breaking as the target passes (one wall a frame, slow motion
// at the last, effect, sound, report), a wall's own trigger, and missing pieces.

#include <gtest/gtest.h>

#include "opponents_scene.h"

namespace {

using namespace engine;
using namespace opponents_test;
using Fx = game::ParticleMain::ParticleType;

class BreakWallsTest : public OpponentsTest {
 protected:
  // The stand-in for the flying boss.
  Transform& MakeTarget(float z) {
    Transform* t = nullptr;
    Build([&] {
      t = &GameObject::Create("Target").transform();
      t->SetPosition({0.5f, 0, z});
    });
    return *t;
  }
  static int Broken(const WallRig& r) {
    int n = 0;
    for (const auto& m : r.models) n += m.animator->enabled();
    return n;
  }
};

TEST_F(BreakWallsTest, WallsStandAlongTheCourseFromTheRowAndReadElevenOn) {
  Transform& target = MakeTarget(0);
  WallRig r = MakeWalls(10, {1, 0, 20}, &target);
  struct Case {
    int index, tens, ones;
  };
  for (Case c : {Case{0, 1, 1}, Case{1, 1, 2}, Case{8, 1, 9}, Case{9, 2, 0}}) {
    SCOPED_TRACE(c.index);
    const content::BreakWallModel& m = r.models[static_cast<size_t>(c.index)];
    EXPECT_LT(glm::distance(m.root->transform().position(), Vector3(1, 0, 20 + 3.0f * c.index)),
              1e-4f);
    EXPECT_EQ(m.tensDigit->Index(), c.tens);
    EXPECT_EQ(m.onesDigit->Index(), c.ones);
    EXPECT_FALSE(m.animator->enabled());
    EXPECT_EQ(m.lastWall->activeSelf(), c.index != 9);  // only the last wall hides its part
  }
  EXPECT_EQ(r.walls->CurrentBreakWall(), 0);
}

TEST_F(BreakWallsTest, ANumberShowsItsOnesAndTensDigits) {
  Transform& target = MakeTarget(0);
  WallRig r = MakeWalls(1, {0, 0, 20}, &target);
  auto* num = r.models[0].root->GetComponent<game::BreakWallNum>();
  struct Case {
    int num, tens, ones;
  };
  for (Case c : {Case{0, 0, 0}, Case{7, 0, 7}, Case{20, 2, 0}, Case{99, 9, 9}, Case{123, 2, 3}}) {
    num->SetNum(c.num);
    EXPECT_EQ(r.models[0].tensDigit->Index(), c.tens) << c.num;
    EXPECT_EQ(r.models[0].onesDigit->Index(), c.ones) << c.num;
  }
  num->SetActive(true);
  EXPECT_TRUE(r.models[0].lastWall->activeSelf());
}

TEST_F(BreakWallsTest, HowManyWallsBreakForTheTwoLevels) {
  Transform& target = MakeTarget(0);
  WallRig five = MakeWalls(5, {0, 0, 20}, &target);
  WallRig one = MakeWalls(1, {0, 0, 60}, &target);
  struct Case {
    game::BreakWalls* walls;
    int player, boss;  // -1 / 9999: not set
    int count;
  };
  game::BreakWalls* w5 = five.walls;
  const Case cases[] = {
      {w5, -1, 9999, 0},  // before the fight
      {w5, 30, 9999, 0},  // the boss has not handed its level over
      {w5, -1, 5, 0},     // the character has not struck
      {w5, 6, 5, 1},         {w5, 7, 5, 1},  {w5, 8, 5, 2},
      {w5, 10, 5, 3},        {w5, 25, 5, 4},                 // capped: the last wall never breaks
      {w5, 5, 5, 0},         {w5, 4, 5, 0},  {w5, 2, 5, 0},  // (2 - 5 + 1) / 2 = -1: none
      {one.walls, 30, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.player << " vs " << c.boss);
    c.walls->PlayerLevel(c.player);
    c.walls->BossLevel(c.boss);
    EXPECT_EQ(c.walls->BreakWallCount(), c.count);
  }
}

TEST_F(BreakWallsTest, TheBossStopsTheOffsetShortOfTheFirstWallThatStaysWhole) {
  Transform& target = MakeTarget(0);
  WallRig r = MakeWalls(5, {0, 1, 20}, &target);
  r.walls->PlayerLevel(6);
  r.walls->BossLevel(5);
  EXPECT_LT(glm::distance(r.walls->BlowTargetPos(), Vector3(0, 1, 23 - 2)), 1e-4f);
  r.walls->PlayerLevel(40);
  EXPECT_LT(glm::distance(r.walls->BlowTargetPos(), Vector3(0, 1, 32 - 2)), 1e-4f);  // the fifth
  r.walls->m_wallOffset = 0.5f;
  EXPECT_LT(glm::distance(r.walls->BlowTargetPos(), Vector3(0, 1, 32 - 0.5f)), 1e-4f);
}

TEST_F(BreakWallsTest, NothingBreaksBeforeBothLevelsAreSetEvenWithTheTargetInsideTheRow) {
  Transform& target = MakeTarget(25);
  WallRig r = MakeWalls(5, {0, 0, 20}, &target);
  Frames(10);
  r.walls->BossLevel(5);
  Frames(10);
  EXPECT_EQ(Broken(r), 0);
  EXPECT_TRUE(wallBreaks.empty());
  EXPECT_EQ(Played("WallCrash"), 0);
  r.walls->PlayerLevel(10);
  Frames(1);
  EXPECT_EQ(Broken(r), 1);
}

TEST_F(BreakWallsTest, WallsBreakAsTheTargetPassesOneAFrameAndTheLastSlowsTheGame) {
  Transform& target = MakeTarget(17.9f);  // 2.1 before the first wall
  WallRig r = MakeWalls(5, {0, 0, 20}, &target);
  r.walls->PlayerLevel(10);
  r.walls->BossLevel(5);  // three walls break
  Frames(3);
  EXPECT_EQ(Broken(r), 0);

  target.SetPosition({0.5f, 0, 18.1f});  // the first wall is within the offset
  Frames(1);
  EXPECT_TRUE(r.models[0].animator->enabled());
  EXPECT_EQ(r.walls->CurrentBreakWall(), 1);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
  ASSERT_EQ(Pool(Fx::WallBreak).size(), 1u);
  const Transform& debris = Pool(Fx::WallBreak)[0]->transform();
  EXPECT_LT(glm::distance(debris.position(), Vector3(0.5f, 2, 18.1f + 2)), 1e-4f);
  EXPECT_EQ(debris.localScale(), Vector3(3));
  EXPECT_EQ(Played("WallCrash"), 1);

  // One frame's move passes the second and third walls: they break on two frames running.
  target.SetPosition({0.5f, 0, 25.5f});
  Frames(1);
  EXPECT_EQ(Broken(r), 2);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
  Frames(1);
  EXPECT_EQ(Broken(r), 3);
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.25f);  // the last wall that breaks
  EXPECT_FALSE(r.walls->HasWallToBreak());

  target.SetPosition({0.5f, 0, 100});
  Frames(10);
  EXPECT_EQ(Broken(r), 3);  // the rest stay whole
  EXPECT_EQ(Played("WallCrash"), 3);
  ASSERT_EQ(wallBreaks.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(wallBreaks[static_cast<size_t>(i)].index, i);
    EXPECT_EQ(wallBreaks[static_cast<size_t>(i)].number, i + 11);
  }
  EXPECT_EQ(wallBreaks[2].frame, wallBreaks[1].frame + 1);
}

TEST_F(BreakWallsTest, TheRowSaysWhenAWallThatBreaksIsWithinReach) {
  Transform& target = MakeTarget(10);
  WallRig r = MakeWalls(5, {0, 0, 20}, &target);
  r.walls->PlayerLevel(8);
  r.walls->BossLevel(5);  // two walls
  EXPECT_FALSE(r.walls->HasWallToBreak());
  target.SetPosition({0, 0, 21.5f});  // both within reach
  EXPECT_TRUE(r.walls->HasWallToBreak());
  Frames(1);
  EXPECT_TRUE(r.walls->HasWallToBreak());
  Frames(1);
  EXPECT_FALSE(r.walls->HasWallToBreak());
}

TEST_F(BreakWallsTest, AnythingEnteringAWallsTriggerStartsItsBreak) {
  Transform& target = MakeTarget(0);
  WallRig r = MakeWalls(3, {0, 0, 20}, &target);
  GameObject* ball = nullptr;
  Build([&] {
    ball = &GameObject::Create("Ball");
    ball->SetTag("Untagged");
    ball->transform().SetPosition({0, 1, 10});
    ball->AddComponent<Rigidbody>();
    ball->AddComponent<SphereCollider>().SetRadius(0.5f);
  });
  Frames(2);
  EXPECT_EQ(Broken(r), 0);
  ball->transform().SetPosition({0, 1, 23});  // into the second wall
  Frames(2);
  EXPECT_FALSE(r.models[0].animator->enabled());
  EXPECT_TRUE(r.models[1].animator->enabled());
  EXPECT_EQ(r.walls->CurrentBreakWall(), 0);  // the row's own count is not touched
  EXPECT_TRUE(wallBreaks.empty());
}

TEST_F(BreakWallsTest, MissingPiecesAreLoggedOnceAndTheRowGoesOn) {
  Transform& target = MakeTarget(30);
  LogCapture log;
  WallRig r = MakeWalls(3, {0, 0, 20}, nullptr);
  r.walls->PlayerLevel(10);
  r.walls->BossLevel(5);
  Frames(30);
  EXPECT_EQ(log.Count(LogLevel::Error,
                      "BreakWalls 'BreakWalls': the target whose passage breaks the walls "
                      "(m_target) is not set"),
            1);
  EXPECT_EQ(Broken(r), 0);

  // A row whose second wall lost its animator still breaks past it.
  WallRig gap = MakeWalls(4, {0, 0, 20}, &target);
  gap.walls->m_wallAnim[1] = nullptr;
  gap.walls->PlayerLevel(20);
  gap.walls->BossLevel(5);
  Frames(5);
  EXPECT_EQ(gap.walls->CurrentBreakWall(), 3);
  EXPECT_TRUE(gap.models[0].animator->enabled());
  EXPECT_FALSE(gap.models[1].animator->enabled());
  EXPECT_TRUE(gap.models[2].animator->enabled());
  EXPECT_EQ(
      log.Count(LogLevel::Error, "BreakWalls 'BreakWalls': a wall of the row has no animator"), 1);

  // No walls at all: nothing breaks, and the stop is where the first wall would stand.
  game::BreakWalls* empty = nullptr;
  Build([&] {
    GameObject& go = GameObject::Create("EmptyRow");
    go.transform().SetPosition({0, 0, 50});
    empty = &go.AddComponent<game::BreakWalls>();
    empty->m_target = &target;
  });
  empty->PlayerLevel(20);
  empty->BossLevel(5);
  Frames(2);
  EXPECT_EQ(empty->BreakWallCount(), 0);
  EXPECT_LT(glm::distance(empty->BlowTargetPos(), Vector3(0, 0, 48)), 1e-4f);
  EXPECT_TRUE(log.Contains("the row has no walls"));
  EXPECT_FALSE(log.Contains("Exception in"));
}

}  // namespace
