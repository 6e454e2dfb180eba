// The last boss and its trigger zone: the reset, the three outcomes of EnterBattle and their
// timings, the flight through the walls (camera, slow motion, landing, the stage cleared more
// than 2 s later), fast and odd flights, the zone ignoring everything but the character, and a
// boss with nothing wired.

#include <gtest/gtest.h>

#include <algorithm>

#include "opponents_scene.h"

namespace {

using namespace engine;
using namespace opponents_test;
using game::LastBoss;
using BState = game::LastBoss::State;
using Anim = game::AnimController::AnimState;
using Fx = game::ParticleMain::ParticleType;
using Mode = game::CameraMain::CameraMode;
using GState = game::GameMain::GameState;

// The fixture stands the boss at z 10 with a row of five walls behind it, while the character
// comes from lower z. Tests play the character's part: Arrive starts the fight and picks the
// boss's side, Strike starts the flight, and frames do the rest. The outcome is read from the
// boss, the walls, the camera, the time scale and the game's state, which all have to change in
// step.
class LastBossTest : public OpponentsTest {
 protected:
  void SetUp() override {
    OpponentsTest::SetUp();
    Build([&] {
      GameObject& go = GameObject::Create("LastBoss");
      go.transform().SetPosition({0, 0, 10});
      go.transform().SetEulerAngles({0, 180, 0});  // facing the oncoming character
      model = content::BuildBossModel(&go.transform());
      GameObject& spot = GameObject::Create("MoveTarget", &go.transform());
      // A child of the boss, placed in world space: 3 units in front of it, on the character's
      // side.
      spot.transform().SetPosition({0, 0, 7});
      badge = &content::BuildLevelBadge(otherUi, "BossBadge");
      boss = &go.AddComponent<LastBoss>();
      boss->m_playerParam = param;
      boss->m_animController = model.animController;
      boss->m_modelTransform = &model.root->transform();
      // In units per second: at 60 frames a second the boss flies 1/6 unit a frame.
      boss->m_blowVelo = 10.0f;
      boss->m_moveTarget = &spot.transform();
      boss->m_level = 10;
      boss->m_levelUiTarget = model.levelUiTarget;
      boss->m_levelUi = badge;
    });
    row = MakeWalls(5, {0, 0, 14}, &boss->transform());  // walls at 14, 17, 20, 23, 26
    boss->m_breakWalls = row.walls;
    // Comes after the wiring, because the reset sizes the model and fills in the badge through
    // these references. The frame after it takes the boss from Init to Wait.
    boss->_Reset(0);
    Frames(1);
  }
  // What the character does: arrive, hand over its level and, when it wins, strike.
  void Arrive(int playerLevel) { boss->EnterBattle(playerLevel); }
  // The walls need the level before the flight begins, since it decides how many break and so
  // where the boss stops. Without it none break and the stop lies before the first wall.
  void Strike(int playerLevel) {
    row.walls->PlayerLevel(playerLevel);
    boss->ChangeState(BState::BattleBlow);
  }
  int BrokenWalls() const {
    int n = 0;
    // A wall's animator is enabled when the wall breaks, so the enabled ones are counted.
    for (const auto& m : row.models) n += m.animator->enabled();
    return n;
  }

  LastBoss* boss = nullptr;
  content::HumanoidModel model;
  game::LevelUi* badge = nullptr;
  WallRig row;
};

TEST_F(LastBossTest, ItStartsInInitAndWaitsFromItsFirstFrame) {
  EXPECT_EQ(boss->CurrentState(), BState::Wait);
  EXPECT_EQ(StatesOf("LastBoss"), (std::vector<std::string>{"Init", "Wait"}));
  EXPECT_LT(glm::distance(boss->MovePos(), Vector3(0, 0, 7)), 1e-4f);
  EXPECT_EQ(boss->BreakWalls(), row.walls);
  Frames(60);
  EXPECT_EQ(boss->CurrentState(), BState::Wait);
}

TEST_F(LastBossTest, AResetShowsTheBossWithItsLevelSizeAndBadgeAndLeavesTheRestAlone) {
  EXPECT_EQ(boss->GetLevel(), 10);  // _Reset(0) kept the design level
  EXPECT_FLOAT_EQ(model.root->transform().localScale().x, SizeAt(10));
  EXPECT_EQ(badge->transform().parent(), gameUi);
  EXPECT_EQ(badge->m_number->m_num, 10);

  // Boss and badge are hidden and the boss is moved first, to separate what a reset restores
  // (visibility, level, size, badge) from what it leaves alone (place, state, animation).
  boss->gameObject().SetActive(false);
  badge->gameObject().SetActive(false);
  boss->transform().SetPosition({0, 0, 12});
  Anim anim = model.animController->m_eAnimState();
  boss->_Reset(7);
  EXPECT_EQ(boss->GetLevel(), 7);
  EXPECT_FLOAT_EQ(model.root->transform().localScale().x, SizeAt(7));
  EXPECT_EQ(badge->m_number->m_num, 7);
  EXPECT_TRUE(boss->gameObject().activeSelf());
  EXPECT_TRUE(badge->gameObject().activeSelf());
  EXPECT_EQ(boss->CurrentState(), BState::Wait);
  EXPECT_EQ(model.animController->m_eAnimState(), anim);
  EXPECT_EQ(boss->transform().position(), Vector3(0, 0, 12));
  // A negative level is ignored just as 0 is, so the 7 from the last reset stays.
  boss->_Reset(-4);
  EXPECT_EQ(boss->GetLevel(), 7);
}

TEST_F(LastBossTest, EnterBattleHidesTheBadgeAndPicksTheBossSideByLevel) {
  struct Case {
    int player;
    BState state;
  };
  // Against the boss's level 10, 11 is the lowest winning level, 10 the only draw and 9 the
  // highest losing one.
  for (Case c : {Case{11, BState::BattleWait}, Case{30, BState::BattleWait},
                 Case{10, BState::BattleDraw}, Case{9, BState::BattleAttack}}) {
    SCOPED_TRACE(c.player);
    // Also shows the badge again, so every case proves that EnterBattle hides it.
    boss->_Reset(10);
    Arrive(c.player);
    EXPECT_EQ(boss->CurrentState(), c.state);
    EXPECT_FALSE(badge->gameObject().activeSelf());
  }
}

TEST_F(LastBossTest, AStrongerBossAttacksThenCheersAndStaysInItsAttack) {
  Arrive(3);
  Frames(1);
  EXPECT_EQ(model.animController->m_eAnimState(), Anim::Attack_1);
  EXPECT_EQ(model.animController->stateCompleteWait(), Anim::Attack_1);
  int cheer = FramesUntil([&] { return model.animController->m_eAnimState() == Anim::Happy; });
  // The cheer follows the end of the attack, between about 0.7 and 1 s at 60 frames a second. The
  // exact frame is left open.
  EXPECT_GT(cheer, 40);
  EXPECT_LT(cheer, 60);
  Frames(200);
  EXPECT_EQ(boss->CurrentState(), BState::BattleAttack);
  EXPECT_TRUE(boss->gameObject().activeSelf());
  EXPECT_EQ(gameMain->CurrentState(), GState::Init);  // the character's death ends the run
}

TEST_F(LastBossTest, ADrawAttacksAtOnceAndStartsTheDeath0_9sAfterTheLoseBegan) {
  Arrive(10);
  int draw = FramesUntil([&] { return boss->CurrentState() == BState::BattleLose; });
  // The draw lasts about 0.4 s, which is 24 frames; one more is allowed for rounding in the summed
  // frame times.
  EXPECT_GE(draw, 24);
  EXPECT_LE(draw, 25);
  Frames(1);  // BattleLose's first frame
  EXPECT_EQ(model.animController->m_eAnimState(), Anim::Attack_1);
  EXPECT_TRUE(model.animController->delayPending());
  // The death's start waits 0.9 s of game time (not the 1.2 s it has before any draw).
  int death = FramesUntil([&] { return model.animController->m_eAnimState() == Anim::Death; });
  // 0.9 s is 54 frames, with one frame of leeway on either side.
  EXPECT_GE(death, 53);
  EXPECT_LE(death, 55);
  int hidden = FramesUntil([&] { return !boss->gameObject().activeSelf(); });
  // 0.9 of 1.3 s is 1.17 s, about 70 frames, in the middle of this range.
  EXPECT_GT(hidden, 60);  // Death lasts 1.3 s and completes at 0.9 of it
  EXPECT_LT(hidden, 80);
  EXPECT_EQ(boss->CurrentState(), BState::BattleLose);
}

TEST_F(LastBossTest, AWinKnocksTheBossThroughTheWallsAndClearsTheStageAfterMoreThan2s) {
  Arrive(15);  // three walls break: (15 - 10 + 1) / 2
  Frames(30);
  EXPECT_EQ(boss->CurrentState(), BState::BattleWait);
  Strike(15);
  Frames(1);  // the flight's start
  EXPECT_FALSE(gameUi->gameObject().activeSelf());
  EXPECT_EQ(cameraMain->CurrentCameraMode(), Mode::Blow);
  EXPECT_EQ(cameraMain->Target(), &boss->transform());
  EXPECT_EQ(row.walls->BreakWallCount(), 3);
  EXPECT_EQ(model.animController->m_eAnimState(), Anim::BlowStart);
  EXPECT_NEAR(boss->transform().position().z, 10 + 10.0f / 60.0f, 1e-4f);

  // The flight: slow motion from the third wall (at 20) on, until the landing at 23 - 2.
  float lastZ = boss->transform().position().z;
  bool slowBeforeLanding = false;
  while (boss->CurrentState() == BState::BattleBlow) {
    Frames(1);
    ASSERT_GE(boss->transform().position().z, lastZ);
    lastZ = boss->transform().position().z;
    // Once the third wall is the current one, slow motion has to show in at least one frame, not
    // in each. Before that the scale must be exactly 1.
    if (row.walls->CurrentBreakWall() == 3) {
      slowBeforeLanding = slowBeforeLanding || Time::timeScale() == 0.25f;
    } else {
      EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f) << "z " << lastZ;
    }
    // Ends the test if the boss never reaches its stop, which would otherwise keep this loop
    // running.
    ASSERT_LT(Time::frameCount(), 2000);
  }
  EXPECT_TRUE(slowBeforeLanding);
  EXPECT_EQ(BrokenWalls(), 3);
  // Index 3 is the fourth wall, at z 23: it stays whole and the boss comes to rest 2 units before
  // it.
  EXPECT_FALSE(row.models[3].animator->enabled());
  EXPECT_FLOAT_EQ(boss->transform().position().z, 21.0f);
  EXPECT_FLOAT_EQ(boss->transform().position().x, 0.0f);
  // Reaching the stop does not end the slow motion; the next state's first frame does.
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.25f);

  Frames(1);  // the landing
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
  EXPECT_EQ(cameraMain->CurrentCameraMode(), Mode::BlowAfter);
  EXPECT_EQ(model.animController->m_eAnimState(), Anim::BlowEnd);
  ASSERT_GE(Pool(Fx::WallBreak).size(), 1u);  // the walls' debris may be done and reused
  bool landed = false;
  // The landing's own debris appears at this offset from the model, at three times the size. The
  // pool may also hold debris from the walls, so one active effect that matches in place and scale
  // is enough.
  const Vector3 at = model.root->transform().position() + Vector3(0, 2, 1);
  for (const auto& ps : Pool(Fx::WallBreak)) {
    landed = landed || (ps->gameObject().activeSelf() &&
                        glm::distance(ps->transform().position(), at) < 1e-4f &&
                        ps->transform().localScale() == Vector3(3));
  }
  EXPECT_TRUE(landed);

  // The scale is back at 1 by now, so game time and frames run together from here on.
  const float landedAt = Time::time();
  int clear = FramesUntil([&] { return gameMain->CurrentState() == GState::Success; });
  ASSERT_GT(clear, 0);
  const float waited = Time::time() - landedAt;
  EXPECT_GT(waited, 2.0f);
  // The wait has to exceed 2 s and is checked once a frame, so the clear comes a frame or two
  // late; 2.5 frames allow for that and for rounding.
  EXPECT_LT(waited, 2.0f + 2.5f / 60.0f);
  EXPECT_EQ(boss->CurrentState(), BState::BattleAfter);
  // The boss must rest in BattleAfter; another change of state would lengthen the history compared
  // below.
  Frames(60);
  EXPECT_EQ(boss->CurrentState(), BState::BattleAfter);
  EXPECT_EQ(StatesOf("LastBoss"),
            (std::vector<std::string>{"Init", "Wait", "BattleWait", "BattleBlow", "BattleBlowStop",
                                      "BattleAfter"}));
  EXPECT_EQ(StatesOf("GameMain").back(), "Success");
}

TEST_F(LastBossTest, AFlightFasterThanTheWallsWaitsAtTheStopUntilTheLastHasBroken) {
  boss->m_blowVelo = 600.0f;  // ten units a frame: past three walls in the first frame
  Arrive(15);
  Strike(15);
  std::vector<float> scales;
  while (boss->CurrentState() != BState::BattleAfter && Time::frameCount() < 1000) {
    Frames(1);
    scales.push_back(Time::timeScale());
  }
  ASSERT_EQ(wallBreaks.size(), 3u);
  // Walls break one a frame even when the boss has passed several at once. It goes from 10 to 20
  // in the first frame, is held at 21 in the second and waits there for the third wall.
  EXPECT_EQ(wallBreaks[1].frame, wallBreaks[0].frame + 1);
  EXPECT_EQ(wallBreaks[2].frame, wallBreaks[1].frame + 1);
  EXPECT_FLOAT_EQ(boss->transform().position().z, 21.0f);
  // Slow motion at the last break, then back to 1 at the landing, and never slowed again.
  auto slow = std::find(scales.begin(), scales.end(), 0.25f);
  ASSERT_NE(slow, scales.end());
  // Searched from the slow frame on, because the scale was also 1 before it.
  auto back = std::find(slow, scales.end(), 1.0f);
  ASSERT_NE(back, scales.end());
  EXPECT_TRUE(std::all_of(back, scales.end(), [](float s) { return s == 1.0f; }));
  EXPECT_EQ(gameMain->CurrentState(), GState::Success);
}

TEST_F(LastBossTest, AStopBehindTheBossIsTakenInTheFlightsFirstFrameAndTheLandingFollows) {
  // Beyond the last wall, at 26, so the stop at 14 - 2 = 12 lies against the direction of flight.
  // The boss is put there directly and does not fly on in search of it.
  boss->transform().SetPosition({0, 0, 30});
  // Without the character's level no wall breaks: the stop is 2 short of the first wall.
  boss->ChangeState(BState::BattleBlow);
  Frames(1);
  EXPECT_FLOAT_EQ(boss->transform().position().z, 12.0f);
  EXPECT_EQ(boss->CurrentState(), BState::BattleBlowStop);
  EXPECT_EQ(cameraMain->CurrentCameraMode(), Mode::Blow);
  Frames(1);
  EXPECT_EQ(cameraMain->CurrentCameraMode(), Mode::BlowAfter);
  EXPECT_EQ(BrokenWalls(), 0);
}

TEST_F(LastBossTest, ASpeedOfZeroOrLessIsLoggedAndTheBossStopsAtOnce) {
  const float speeds[] = {0.0f, -5.0f};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(speeds[i]);
    if (i > 0) {  // a fresh stage for each speed
      // The fixture is taken down and set up again by hand, so the second speed gets unbroken
      // walls, a new game state and an empty list of wall breaks.
      TearDown();
      SetUp();
    }
    // With a speed of 0 the boss would never arrive, and with -5 it would move away from the
    // walls. Both must still end in a cleared stage.
    boss->m_blowVelo = speeds[i];
    LogCapture log;
    Arrive(15);
    Strike(15);
    int clear = FramesUntil([&] { return gameMain->CurrentState() == GState::Success; }, 400);
    ASSERT_GT(clear, 0);
    EXPECT_FLOAT_EQ(boss->transform().position().z, 21.0f);
    EXPECT_EQ(BrokenWalls(), 3);
    ASSERT_EQ(wallBreaks.size(), 3u);
    EXPECT_EQ(wallBreaks[2].frame, wallBreaks[0].frame + 2);  // one a frame
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(log.Count(LogLevel::Error,
                        "LastBoss 'LastBoss': the knock-back speed (m_blowVelo) is not positive: "
                        "the boss stops at once"),
              1);
  }
}

TEST_F(LastBossTest, TheZoneStartsTheBossFightForTheCharacterOnly) {
  GameObject* zone = nullptr;
  GameObject* other = nullptr;
  Build([&] {
    zone = &GameObject::Create("BossZone");
    // With the size below, the zone covers z 4 to 6 and x -4 to 4. Both z -8 and the character's
    // later place at x 1 are chosen against these bounds.
    zone->transform().SetPosition({0, 0, 5});
    auto& box = zone->AddComponent<BoxCollider>();
    box.SetIsTrigger(true);
    box.SetSize({8, 2, 2});
    zone->AddComponent<game::LastBossTrigger>().m_lastBoss = boss;
    other = &GameObject::Create("Walker");
    other->transform().SetPosition({0, 0, -8});
    other->AddComponent<Rigidbody>();
    other->AddComponent<SphereCollider>().SetRadius(0.4f);
  });
  Frames(2);
  for (const char* tag : {"Enemy", "Dumbbell", "Untagged"}) {
    SCOPED_TRACE(tag);
    other->SetTag(tag);
    // The walker goes in and out again for each tag, so that every tag has an entry of its own to
    // be judged by.
    other->transform().SetPosition({0, 0, 5});
    Frames(2);
    other->transform().SetPosition({0, 0, -8});
    Frames(2);
  }
  EXPECT_EQ(gameMain->CurrentState(), GState::Init);
  EXPECT_EQ(cameraMain->CurrentCameraMode(), Mode::Player);
  EXPECT_EQ(player->LastBoss(), nullptr);

  player->transform().SetPosition({1, 0, 5});
  Frames(1);
  EXPECT_EQ(player->LastBoss(), boss);
  EXPECT_EQ(gameMain->CurrentState(), GState::BossBattle);
  EXPECT_EQ(cameraMain->CurrentCameraMode(), Mode::Boss);
}

// The zone's switches follow the character: where it refuses the zone (its boss fight has begun,
// or a lost or drawn fight is ending the run) the game's state and the camera stay as they were.
TEST_F(LastBossTest, TheZoneSwitchesTheGameAndTheCameraOnlyWhenTheCharacterTakesItUp) {
  using PState = game::Player::State;
  Build([&] {
    GameObject& zone = GameObject::Create("BossZone");
    zone.transform().SetPosition({0, 0, 5});
    auto& box = zone.AddComponent<BoxCollider>();
    box.SetIsTrigger(true);
    box.SetSize({8, 2, 2});
    zone.AddComponent<game::LastBossTrigger>().m_lastBoss = boss;
  });
  struct Case {
    PState state;
    GState gameBefore;
    Mode cameraBefore;
    bool takesItUp;
  } cases[] = {
      {PState::Move, GState::Game, Mode::Player, true},
      {PState::BattleAttack, GState::Game, Mode::Player, true},  // a won fight goes on to the boss
      {PState::BattleLose, GState::Game, Mode::Player, false},
      {PState::BattleDraw, GState::Game, Mode::Player, false},
      {PState::BossBattleMove, GState::BossBattle, Mode::Boss, false},
      {PState::BossBattleAttack, GState::BossBattle, Mode::Blow, false},
      {PState::BossBattleAfter, GState::Success, Mode::BlowAfter, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(game::Player::StateName(c.state));
    // The character is first taken out of the zone, so that each case has a new entry. The states
    // are set only after the frames outside, right before it goes in, so no earlier step can
    // change them.
    player->transform().SetPosition({0, 0, -4});
    Frames(2);
    player->ChangeState(c.state);
    gameMain->ChangeState(c.gameBefore);
    cameraMain->CurrentCameraMode(c.cameraBefore);
    player->transform().SetPosition({1, 0, 5});
    Frames(2);  // one frame in six has no physics step
    // Character, game and camera are checked together: either all three switch to the boss fight
    // or none does.
    EXPECT_EQ(player->CurrentState(), c.takesItUp ? PState::BossBattleMove : c.state);
    EXPECT_EQ(gameMain->CurrentState(), c.takesItUp ? GState::BossBattle : c.gameBefore);
    EXPECT_EQ(cameraMain->CurrentCameraMode(), c.takesItUp ? Mode::Boss : c.cameraBefore);
  }
}

TEST_F(LastBossTest, ABossWithNothingWiredLogsEachMissingPieceOnceAndNeverCrashes) {
  LastBoss* bare = nullptr;
  game::LastBossTrigger* zone = nullptr;
  LogCapture log;
  Build([&] {
    bare = &GameObject::Create("Bare").AddComponent<LastBoss>();
    GameObject& z = GameObject::Create("EmptyZone");
    z.transform().SetPosition({0, 0, -4});
    z.AddComponent<BoxCollider>().SetIsTrigger(true);
    zone = &z.AddComponent<game::LastBossTrigger>();
  });
  bare->_Reset(5);
  Frames(2);
  // Without a move target the boss gives its own position. The second call would add a second log
  // line if the lack were reported each time.
  EXPECT_EQ(bare->MovePos(), bare->transform().position());
  EXPECT_EQ(bare->MovePos(), bare->transform().position());
  // The boss's level is 5, so 9 is a win; the flight that follows has neither walls nor speed set
  // up by the test.
  bare->EnterBattle(9);
  bare->ChangeState(BState::BattleBlow);
  FramesUntil([&] { return bare->CurrentState() == BState::BattleAfter; }, 300);
  EXPECT_EQ(bare->CurrentState(), BState::BattleAfter);  // landed where it stood
  // A second round, this time a draw at 5 against 5, goes through the missing pieces again. Each
  // must still have been logged only once.
  bare->_Reset(5);
  bare->EnterBattle(5);
  Frames(120);
  for (const char* what :
       {"m_levelUi", "m_animController", "m_breakWalls", "AddScale", "m_moveTarget"}) {
    int n = 0;
    // Lines are matched by the name of the missing piece alone, so the rest of the wording may
    // change.
    for (const auto& line : log.lines()) n += line.text.find(what) != std::string::npos;
    EXPECT_EQ(n, 1) << what;
  }
  EXPECT_EQ(log.Count(LogLevel::Error,
                      "LastBossTrigger 'EmptyZone': the boss (m_lastBoss) is not set: no boss "
                      "fight"),
            1);  // the character stands in the empty zone from the start
  EXPECT_EQ(gameMain->CurrentState(), GState::Success);  // the bare boss cleared the stage
  EXPECT_FALSE(log.Contains("Exception in"));
  (void)zone;
}

}  // namespace
