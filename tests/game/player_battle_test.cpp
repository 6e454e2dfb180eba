// The character's fights with enemies: the outcome by level, the turn, the win's bonus when the
// attack ends, the timed deaths of a loss and a draw, and what a running fight ignores.

#include <gtest/gtest.h>

#include "tests/game/player_fixture.h"

using namespace playertest;
using engine::LogCapture;
using EState = game::Enemy::State;
namespace math = engine::math;

namespace {

// One frame's length in seconds; the time checks below use it to turn frame counts into seconds
// and as their tolerance.
constexpr double kFrame = testsupport::kFrame;

TEST_F(PlayerTest, TheHigherLevelWinsAndEqualLevelsDrawBothSidesSetAtOnce) {
  struct Case {
    int player, enemy;
    const char* outcome;
    PState mine;
    EState theirs;
  };
  // Levels 4, 3 and 2 against 3 are the edges of the rule, a single level either side of a draw.
  // The pair 1 against 30 shows that a wide gap gives the same loss as a narrow one.
  for (Case c : {Case{5, 3, "win", PState::BattleAttack, EState::BattleLose},
                 Case{4, 3, "win", PState::BattleAttack, EState::BattleLose},
                 Case{3, 3, "draw", PState::BattleDraw, EState::BattleDraw},
                 Case{2, 3, "lose", PState::BattleLose, EState::BattleAttack},
                 Case{1, 30, "lose", PState::BattleLose, EState::BattleAttack}}) {
    SCOPED_TRACE(testing::Message() << c.player << " against " << c.enemy);
    Fresh();
    Make();
    Begin();
    player->SetLevel(c.player);
    game::Enemy& enemy = MakeEnemy("Enemy_1", c.enemy, 4);
    // Drops what the set-up recorded, so that the fight counted below comes from the contact.
    events.clear();
    PutOnPlayer(enemy.gameObject());
    // A single step, so both sides must have changed state within the same frame; neither may wait
    // for the other's next update.
    StepFrame();
    EXPECT_EQ(player->CurrentState(), c.mine);
    EXPECT_EQ(enemy.CurrentState(), c.theirs);
    EXPECT_EQ(player->BattleTarget(), &enemy);
    auto fights = Named("fight");
    ASSERT_EQ(fights.size(), 1u);
    EXPECT_EQ((*fights[0])["enemy"], "Enemy_1");
    EXPECT_EQ((*fights[0])["player_level"], std::to_string(c.player));
    EXPECT_EQ((*fights[0])["enemy_level"], std::to_string(c.enemy));
    EXPECT_EQ((*fights[0])["outcome"], c.outcome);
    EXPECT_FALSE(player->IsMove());
  }
}

TEST_F(PlayerTest, AWinTurnsToTheEnemyAndGainsItsBonusWhenTheAttackHasPlayed) {
  Make();
  Begin();
  player->SetLevel(5);
  game::Enemy& enemy = MakeEnemy("Enemy_1", 3, 4, {-3, 0, 0});
  Press();
  // No release follows, so the finger is still down during the fight and the position check
  // further on is a real test of standing still.
  DragBy(-300, 0);  // walk left into it
  ASSERT_GT(FramesUntil([&] { return player->CurrentState() != PState::Move; }), 0);
  ASSERT_EQ(player->CurrentState(), PState::BattleAttack);
  const Recorded* fight = Entered(PState::BattleAttack);
  ASSERT_NE(fight, nullptr);
  // The turn starts from the root's facing (+z), not from the model's (-x).
  EXPECT_LT(math::Angle(ModelOf(0).rotation(), Quaternion(1, 0, 0, 0)), 2.0f);
  EXPECT_EQ(models[0].controller->m_eAnimState(), Anim::Attack_1);
  EXPECT_EQ(models[0].controller->stateCompleteWait(), Anim::Attack_1);
  Vector3 at = body->position();

  Frames(29);  // half a second into the turn toward the enemy, at -x
  // The frame that entered the fight counts too, so 30 frames have passed. A quarter turn spread
  // over a second moves 1.5 degrees a frame at 60 frames a second, which gives 45 here and
  // explains the 2 degree tolerance at the start.
  EXPECT_NEAR(math::Angle(ModelOf(0).rotation(), Quaternion(1, 0, 0, 0)), 45.0f, 2.0f);
  EXPECT_EQ(body->position(), at) << "the character stands while it fights, finger or not";

  ASSERT_GT(FramesUntil([&] { return player->GetLevel() != 5; }), 0);
  // Level 5 plus the enemy's bonus of 4.
  EXPECT_EQ(player->GetLevel(), 9);
  EXPECT_EQ(player->CurrentState(), PState::Move);
  const Recorded* gained = Named("level").back();
  EXPECT_EQ((*gained)["to"], "9");
  // Attack_1 (one second) completes at 0.9 of its length.
  EXPECT_NEAR(gained->time - fight->time, 0.9, 3 * kFrame);
  EXPECT_EQ(enemy.CurrentState(), EState::BattleLose);
}

TEST_F(PlayerTest, AWinsBonusStopsAtTheCap) {
  Make();
  Begin();
  player->SetLevel(68);
  game::Enemy& enemy = MakeEnemy("Enemy_1", 3, 4);
  PutOnPlayer(enemy.gameObject());
  // Waits for any change of level, not for 70, so a bonus applied past the cap would show up as 72
  // in the next check.
  ASSERT_GT(FramesUntil([&] { return player->GetLevel() != 68; }), 0);
  EXPECT_EQ(player->GetLevel(), 70);
  EXPECT_EQ(player->CurrentState(), PState::Move);
}

TEST_F(PlayerTest, ALossStandsThreeQuartersOfASecondThenDiesAndFailsTheRun) {
  Make();
  Begin();
  // A root scale other than 1 tells an effect sized from the root apart from one with a fixed
  // size.
  player->transform().SetLocalScale(Vector3(1.5f));
  player->SetLevel(2);
  game::Enemy& enemy = MakeEnemy("Enemy_1", 3, 0);
  PutOnPlayer(enemy.gameObject(), {0.6f, 0, 0});
  StepFrame();
  ASSERT_EQ(player->CurrentState(), PState::BattleLose);
  EXPECT_EQ(models[0].controller->m_eAnimState(), Anim::Idle);

  int frames = 1;  // in BattleLose, the first included
  // The limit of 120 frames keeps a death that never starts from hanging the test; the checks
  // after the loop then fail.
  while (Particles("EnemyAttack") == 0 && frames < 120) {
    Frames(1);
    ++frames;
  }
  // The death starts on the first frame whose count of battle time passes 0.75 s.
  EXPECT_GT(frames * kFrame, 0.75 - 1e-4);
  EXPECT_LE((frames - 1) * kFrame, 0.75 + 1e-4);
  EXPECT_EQ(models[0].controller->m_eAnimState(), Anim::Death);
  EXPECT_EQ(models[0].controller->stateCompleteWait(), Anim::Death);
  engine::ParticleSystem* fx = LastEffect(game::ParticleMain::ParticleType::EnemyAttack);
  ASSERT_NE(fx, nullptr);
  EXPECT_NEAR(glm::length(fx->transform().position() - (body->position() + Vector3(0, 1, 0))), 0.0f,
              1e-5f);
  EXPECT_NEAR(fx->transform().localScale().x, 4.5f, 1e-5f);  // 3 x the root's scale
  const Recorded* death = Named("particle").back();
  // About 45 frames went by before the death, so 16 more bring the fight just past one second,
  // when the turn is complete.
  Frames(16);  // a second into the fight the model has turned to the enemy, at +x
  EXPECT_NEAR(math::Forward(ModelOf(0).rotation()).x, 1.0f, 1e-3f);

  ASSERT_GT(FramesUntil([&] { return !player->gameObject().activeSelf(); }), 0);
  EXPECT_FALSE(badge->gameObject().activeSelf());
  bool failed = false;
  for (const Recorded& r : events) {
    failed |= r.name == "state" && r["machine"] == "GameMain" && r["to"] == "Failed";
  }
  EXPECT_TRUE(failed);
  EXPECT_NEAR(Named("state").back()->time - death->time, 0.9, 3 * kFrame);
  // Checked again at the end, as a death that restarted while its animation played would have
  // added a second effect.
  EXPECT_EQ(Particles("EnemyAttack"), 1);
}

TEST_F(PlayerTest, TheDeathHappensOnceHoweverLongTheLossLasts) {
  Make();
  Begin();
  // With this controller a request for the death finds no state and logs a line, so the log lines
  // counted below stand for requests.
  models[0].animator->SetController(ModelClips("Death"));  // the death never completes
  player->SetLevel(2);
  game::Enemy& enemy = MakeEnemy("Enemy_1", 3, 0);
  LogCapture log;
  PutOnPlayer(enemy.gameObject());
  // Far longer than the 0.75 s wait, which gives a repeated death ample time to show.
  Frames(300);
  EXPECT_EQ(player->CurrentState(), PState::BattleLose);
  EXPECT_EQ(Particles("EnemyAttack"), 1);
  int deathRequests = 0;
  for (const auto& l : log.lines())
    deathRequests += l.text.find("no state 'Death'") != std::string::npos;
  EXPECT_EQ(deathRequests, 1);
  EXPECT_TRUE(player->gameObject().activeSelf());
}

TEST_F(PlayerTest, ADrawAttacksForPointEightSecondsThenDiesWithoutStandingIdle) {
  Make();
  Begin();
  player->SetLevel(3);
  game::Enemy& enemy = MakeEnemy("Enemy_1", 3, 0);
  // Straight ahead along +z, the way the root faces, so the turn plays no part in this test.
  PutOnPlayer(enemy.gameObject(), {0, 0, 0.6f});
  StepFrame();
  ASSERT_EQ(player->CurrentState(), PState::BattleDraw);
  EXPECT_EQ(models[0].controller->m_eAnimState(), Anim::Attack_1);
  EXPECT_EQ(models[0].controller->stateCompleteWait(), Anim::None) << "not locked";
  const Recorded* drew = Entered(PState::BattleDraw);

  int frames = 1;
  while (player->CurrentState() == PState::BattleDraw && frames < 120) {
    Frames(1);
    ++frames;
  }
  ASSERT_EQ(player->CurrentState(), PState::BattleLose);
  // The loop's last count is the frame that has already left the draw, so the draw itself lasted
  // one frame less than the counter. At 1/60 s, 0.8 s is 48 frames, and the counter ends at 49 or
  // 50.
  EXPECT_GT((frames - 1) * kFrame, 0.8 - 1e-4);
  EXPECT_LE((frames - 2) * kFrame, 0.8 + 1e-4);
  // One more frame lets the loss run its own step, where an Idle request would appear if it made
  // one.
  Frames(1);
  EXPECT_EQ(models[0].controller->m_eAnimState(), Anim::Attack_1) << "no Idle after a draw";

  ASSERT_GT(FramesUntil([&] { return Particles("EnemyAttack") > 0; }), 0);
  // Measured from the start of the draw: 0.8 s of drawing leaves about 0.55 s in the loss, shorter
  // than the 0.75 s that a plain loss stands.
  EXPECT_NEAR(Named("particle").back()->time - drew->time, 1.35, 2 * kFrame);
  ASSERT_GT(FramesUntil([&] { return !player->gameObject().activeSelf(); }), 0);
  EXPECT_EQ(game->CurrentState(), game::GameMain::GameState::Failed);
}

TEST_F(PlayerTest, ARunningFightIgnoresOtherEnemiesButCountsDumbbells) {
  Make();
  Begin();
  player->SetLevel(5);
  game::Enemy& first = MakeEnemy("Enemy_1", 3, 1);
  // Parked far off at z 50 so that it can't touch the player before it is put there on purpose.
  game::Enemy& second = MakeEnemy("Enemy_2", 1, 1, {0, 0, 50});
  game::Dumbbell& dumbbell = MakeDumbbell("Dumbbell_2_0");
  PutOnPlayer(first.gameObject());
  // Five frames are well short of the 0.9 s an attack takes, so the first fight is still running
  // when the others arrive.
  Frames(5);
  ASSERT_EQ(player->CurrentState(), PState::BattleAttack);
  PutOnPlayer(second.gameObject(), {0.3f, 0, 0});
  PutOnPlayer(dumbbell.gameObject(), {-0.3f, 0, 0});
  StepFrame();
  EXPECT_EQ(player->CurrentState(), PState::BattleAttack);
  EXPECT_EQ(player->BattleTarget(), &first);
  EXPECT_EQ(second.CurrentState(), EState::none);
  EXPECT_EQ(Named("fight").size(), 1u);
  EXPECT_EQ(player->GetLevel(), 6) << "the dumbbell counts";
  EXPECT_FALSE(dumbbell.gameObject().activeSelf());
  ASSERT_GT(FramesUntil([&] { return player->CurrentState() == PState::Move; }), 0);
  // The dumbbell took level 5 to 6 during the fight, and the first enemy's bonus of 1 is added on
  // top of that, not to the level the fight began with.
  EXPECT_EQ(player->GetLevel(), 7);
}

TEST_F(PlayerTest, ADyingCharacterIgnoresEnemiesAndStillTakesDumbbells) {
  Make();
  Begin();
  player->SetLevel(2);
  game::Enemy& winner = MakeEnemy("Enemy_1", 9, 0);
  game::Enemy& late = MakeEnemy("Enemy_2", 1, 0, {0, 0, 50});
  game::Dumbbell& dumbbell = MakeDumbbell("Dumbbell_0_0");
  PutOnPlayer(winner.gameObject());
  // The effect marks the moment the death starts, so the contacts below fall within the dying part
  // and not the wait before it.
  ASSERT_GT(FramesUntil([&] { return Particles("EnemyAttack") > 0; }), 0);
  PutOnPlayer(late.gameObject(), {0.3f, 0, 0});
  PutOnPlayer(dumbbell.gameObject(), {-0.3f, 0, 0});
  StepFrame();
  EXPECT_EQ(late.CurrentState(), EState::none);
  EXPECT_EQ(Named("fight").size(), 1u);
  EXPECT_EQ(player->CurrentState(), PState::BattleLose);
  // Level 2 plus 1 from the dumbbell; the gain doesn't lift the character out of its loss.
  EXPECT_EQ(player->GetLevel(), 3);
}

TEST_F(PlayerTest, AnEnemyAlreadyFightingOrDyingStartsNoFight) {
  Make();
  Begin();
  player->SetLevel(5);
  game::Enemy& enemy = MakeEnemy("Enemy_1", 3, 4);
  // At level 3 against 5 this enemy would be an easy win, so its state is what keeps the fight
  // from starting.
  for (EState busy : {EState::BattleLose, EState::BattleAttack, EState::BattleDraw}) {
    enemy.ChangeState(busy);
    PutOnPlayer(enemy.gameObject());
    StepFrame();
    EXPECT_EQ(player->CurrentState(), PState::Move);
    EXPECT_TRUE(Named("fight").empty());
    // Moving it away and stepping ends the contact, so that the next state is tested with a fresh
    // one.
    enemy.transform().SetPosition({0, 0, 40});
    StepFrame();
  }
}

TEST_F(PlayerTest, AWinThatCrossesAThresholdSwapsTheBodyAndTheNextRequestGoesToIt) {
  Make();
  Begin();
  player->SetLevel(9);
  game::Enemy& enemy = MakeEnemy("Enemy_1", 3, 2);
  PutOnPlayer(enemy.gameObject(), {0.6f, 0, 0});
  // Level 9 plus the bonus of 2 gives 11, and the second body takes over on the way.
  ASSERT_GT(FramesUntil([&] { return player->GetLevel() == 11; }), 0);
  EXPECT_TRUE(Shown(1));
  EXPECT_FALSE(Shown(0));
  // The enemy stands at +x, so the first body has turned well away from its starting direction by
  // now. A new body left at its default rotation would fail this check.
  EXPECT_LT(math::Angle(ModelOf(1).rotation(), ModelOf(0).rotation()), 0.01f);
  EXPECT_EQ(badge->target(), models[1].badgeTarget);
  Frames(2);
  EXPECT_EQ(player->CurrentState(), PState::Move);
  EXPECT_EQ(models[1].controller->m_eAnimState(), Anim::Idle);
  // The old body keeps its last request, which shows that Idle went to the new one alone.
  EXPECT_EQ(models[0].controller->m_eAnimState(), Anim::Attack_1);
}

}  // namespace
