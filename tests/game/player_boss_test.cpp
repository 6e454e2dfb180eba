// The character's boss fight: the walk to the marked spot that no slide steers, the half-second
// turn, the slow-motion strike with its blow handed to the boss and the wall row, the timed deaths
// of a draw and a loss, and the zone's outcome fixed at entry.

#include <gtest/gtest.h>

#include "tests/game/player_fixture.h"

using namespace playertest;
using BState = game::LastBoss::State;
namespace math = engine::math;

namespace {

// Plays the boss fight frame by frame on a character built by the fixture, and checks it through
// its states, recorded events, time scale and positions. A test sets the level first and then
// calls TriggerLastBoss, because win, draw or loss is picked in that call. RunTo then steps frames
// up to a wanted state, and durations are read as differences between recorded events. State
// changes land on whole frames, so durations are compared within a frame or two. The time scale is
// global, so several tests also check that it is back at 1.
constexpr double kFrame = testsupport::kFrame;

class PlayerBossTest : public PlayerTest {
 protected:
  // The character at `level` enters the zone of a boss at `bossLevel` standing at (3, 0, 8),
  // its spot three units in front.
  game::LastBoss& Enter(int level, int bossLevel, float bossScale = 1.0f) {
    Make();
    Begin();
    player->SetLevel(level);
    game::LastBoss& boss = MakeBoss(bossLevel, {3, 0, 8}, {0, 0, -3}, bossScale);
    // Dropping what setup recorded, the first "Init>Move" included, lets tests count "boss" events
    // from zero and search the state log for a later return to Move.
    events.clear();
    player->TriggerLastBoss(&boss);
    return boss;
  }
  // Frames until the character is in `s`; false if it never gets there.
  bool RunTo(PState s, int limit = 900) {
    // FramesUntil gives a negative number when the limit runs out and 0 when the state already
    // holds, hence the >= 0. At sixty frames a second, 900 frames are fifteen seconds.
    return FramesUntil([&] { return player->CurrentState() == s; }, limit) >= 0;
  }
};

TEST_F(PlayerBossTest, AStrongerCharacterWalksToTheSpotTurnsAndStrikesInSlowMotion) {
  game::LastBoss& boss = Enter(12, 10);
  EXPECT_EQ(player->CurrentState(), PState::BossBattleMove);
  EXPECT_EQ(player->LastBoss(), &boss);
  EXPECT_EQ(player->BossGame(), Player::Game::win);
  ASSERT_EQ(Named("boss").size(), 1u);
  EXPECT_EQ((*Named("boss")[0])["player_level"], "12");
  EXPECT_EQ((*Named("boss")[0])["boss_level"], "10");
  EXPECT_EQ((*Named("boss")[0])["outcome"], "win");

  // The finger slides away to the left: the walk goes on to the spot.
  Press();
  // The spot is (3, 0, 8) + (0, 0, -3) = (3, 0, 5), to the right of the start, so a walk that
  // obeyed this slide would end up at a negative x.
  DragBy(-400, 0);
  Frames(30);
  const Vector3 spot = boss.MovePos();
  EXPECT_NEAR(glm::length(player->MoveVector() - math::Normalized(spot - body->position())), 0.0f,
              1e-3f);
  EXPECT_GT(body->position().x, 0.0f);
  EXPECT_EQ(Body().controller->m_eAnimState(), Anim::Move);

  ASSERT_TRUE(RunTo(PState::BossBattleRot));
  // Arrival is a radius of half a unit, not an exact hit, so the walk may end short of the spot.
  EXPECT_LE(glm::length(spot - body->position()), 0.5f + 1e-4f);
  EXPECT_EQ(Body().controller->m_eAnimState(), Anim::Idle);
  const Recorded* turning = Entered(PState::BossBattleRot);
  ASSERT_TRUE(RunTo(PState::BossBattleAttack));
  const Recorded* striking = Entered(PState::BossBattleAttack);
  EXPECT_NEAR(striking->time - turning->time, 0.5, 1.5 * kFrame);
  // The body model is what turns to the boss, so both the direction and the facing are taken from
  // its transform and not from the root's.
  Vector3 toBoss =
      math::Normalized(boss.transform().position() - Body().object->transform().position());
  EXPECT_NEAR(glm::length(math::Forward(Body().object->transform().rotation()) - toBoss), 0.0f,
              1e-4f);
  Vector3 at = body->position();

  Frames(1);  // the strike's first frame
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.5f);
  EXPECT_EQ(Body().controller->m_eAnimState(), Anim::Attack_1);
  // The count starts at 1 for the frame already stepped above. The limit of 400 ends the loop if
  // the blow never comes, and the state check after it then fails.
  int realFrames = 1;
  while (player->CurrentState() == PState::BossBattleAttack && realFrames < 400) {
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.5f);
    Frames(1);
    ++realFrames;
  }
  ASSERT_EQ(player->CurrentState(), PState::BossBattleAfter);
  // 1.2 s of game time at half speed: about 2.4 s of frames.
  EXPECT_NEAR(realFrames * kFrame, 2.4, 2 * kFrame);
  const Recorded* blow = Named("particle").back();
  EXPECT_EQ((*blow)["type"], "PlayerAttack");
  // Recorded times follow the slowed clock: about 144 frames of 1/60 s pass, yet at half speed
  // they add up to only 1.2 s between these two events.
  EXPECT_GT(blow->time - striking->time, 1.2);
  EXPECT_LT(blow->time - striking->time, 1.2 + 2 * kFrame);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
  EXPECT_EQ(boss.CurrentState(), BState::BattleBlow);
  auto sounds = Named("sound");
  ASSERT_FALSE(sounds.empty());
  EXPECT_EQ((*sounds.back())["type"], "PlayerAttack2");

  engine::ParticleSystem* fx = LastEffect(game::ParticleMain::ParticleType::PlayerAttack);
  ASSERT_NE(fx, nullptr);
  // The effect sits one unit from the body towards the boss, since toBoss has length 1.
  EXPECT_NEAR(glm::length(fx->transform().position() - (body->position() + toBoss)), 0.0f, 1e-4f);
  EXPECT_LT(math::Angle(fx->transform().rotation(), Body().object->transform().rotation()), 0.01f);
  EXPECT_NEAR(fx->transform().localScale().x, 5.0f, 1e-5f);
  EXPECT_EQ(body->position(), at) << "the strike stands still";

  // The character stays put to the end of the run; slides change nothing.
  Release();
  Press();
  DragBy(0, 400);
  Frames(120);
  EXPECT_EQ(player->CurrentState(), PState::BossBattleAfter);
  EXPECT_EQ(body->position(), at);
  // Entries read "from>to", so ">Move" matches a return to plain walking but not
  // ">BossBattleMove".
  for (const std::string& s : PlayerStates()) EXPECT_EQ(s.find(">Move"), std::string::npos) << s;
}

TEST_F(PlayerBossTest, TheBlowHandsTheCharactersLevelToTheWallRow) {
  // A lead of 7 breaks four of the six walls, short of the row's cap of five: only the level 12
  // (or 13) handed over gives that count.
  game::LastBoss& boss = Enter(12, 5);
  ASSERT_EQ(walls->m_wallAnim.size(), 6u);
  // The wall row needs both levels. Giving it the boss's alone first shows that the count of 0
  // changes only once the blow supplies the character's.
  walls->BossLevel(5);
  EXPECT_EQ(walls->BreakWallCount(), 0) << "no level handed over before the blow";
  ASSERT_TRUE(RunTo(PState::BossBattleAfter));
  EXPECT_EQ(boss.CurrentState(), BState::BattleBlow);
  // Integer division gives 8 / 2 = 4 here. A level of 11 would give 7 / 2 = 3, and 14 would give
  // 5.
  EXPECT_EQ(walls->BreakWallCount(), (12 - 5 + 1) / 2);
}

TEST_F(PlayerBossTest, EqualLevelsDrawTheCharacterDiesAboutOnePointThreeFiveSecondsIn) {
  game::LastBoss& boss = Enter(10, 10);
  ASSERT_TRUE(RunTo(PState::BossBattleDraw));
  const Recorded* drew = Entered(PState::BossBattleDraw);
  // A draw plays the same strike animation as a win but leaves the time scale at 1.
  Frames(1);
  EXPECT_EQ(Body().controller->m_eAnimState(), Anim::Attack_1);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
  ASSERT_TRUE(RunTo(PState::BossBattleLose));
  EXPECT_NEAR(Entered(PState::BossBattleLose)->time - drew->time, 0.8, 1.5 * kFrame);
  // Asking for more than 0 frames also proves that the effect had not fired yet when the character
  // entered BossBattleLose.
  ASSERT_GT(FramesUntil([&] { return Particles("EnemyAttack") > 0; }), 0);
  // The draw lasts 0.8 s and the loss that follows waits another 0.55 s, which makes 1.35 s from
  // the start of the draw.
  EXPECT_NEAR(Named("particle").back()->time - drew->time, 1.35, 2 * kFrame);
  EXPECT_EQ(Body().controller->m_eAnimState(), Anim::Death);
  ASSERT_GT(FramesUntil([&] { return !player->gameObject().activeSelf(); }), 0);
  EXPECT_EQ(game->CurrentState(), game::GameMain::GameState::Failed);
  EXPECT_FALSE(badge->gameObject().activeSelf());
  EXPECT_NE(boss.CurrentState(), BState::BattleBlow);
}

TEST_F(PlayerBossTest, ALossStandsIdleAndTheDeathEffectIsSizedByTheBoss) {
  Enter(8, 10, 2.0f);
  ASSERT_TRUE(RunTo(PState::BossBattleLose));
  const Recorded* lost = Entered(PState::BossBattleLose);
  Frames(1);
  EXPECT_EQ(Body().controller->m_eAnimState(), Anim::Idle);
  ASSERT_GT(FramesUntil([&] { return Particles("EnemyAttack") > 0; }), 0);
  // Without a draw before it, the loss waits the full 0.75 s, and the bounds allow for the frame
  // on which the timer is noticed.
  EXPECT_GT(Named("particle").back()->time - lost->time, 0.75 - kFrame);
  EXPECT_LT(Named("particle").back()->time - lost->time, 0.75 + 2 * kFrame);
  engine::ParticleSystem* fx = LastEffect(game::ParticleMain::ParticleType::EnemyAttack);
  ASSERT_NE(fx, nullptr);
  // The boss was made at scale 2, and the effect comes out at three times that.
  EXPECT_NEAR(fx->transform().localScale().x, 6.0f, 1e-5f);
  EXPECT_NEAR(glm::length(fx->transform().position() - (body->position() + Vector3(0, 1, 0))), 0.0f,
              1e-5f);
  ASSERT_GT(FramesUntil([&] { return !player->gameObject().activeSelf(); }), 0);
  EXPECT_EQ(game->CurrentState(), game::GameMain::GameState::Failed);
  // Counted again after the character has vanished, so a death that fired its effect on several
  // frames would show up here.
  EXPECT_EQ(Particles("EnemyAttack"), 1);
}

TEST_F(PlayerBossTest, StandingAtTheSpotAlreadyTurnsOnTheFirstFrame) {
  Make();
  Begin();
  player->SetLevel(12);
  // The spot works out at (0.3, 0, 0), only 0.3 from the character, so no step of walking is due
  // and the position must stay exactly zero.
  game::LastBoss& boss = MakeBoss(10, {0.3f, 0, 3}, {0, 0, -3});  // the spot within 0.5
  player->TriggerLastBoss(&boss);
  Frames(1);
  EXPECT_EQ(player->CurrentState(), PState::BossBattleRot);
  EXPECT_EQ(body->position(), Vector3(0.0f));
}

TEST_F(PlayerBossTest, ASpotAboveTheGroundIsReachedAllTheSame) {
  Make();
  Begin();
  player->SetLevel(12);
  // The spot lies at (0, 2, 2). A distance that included height could never fall below 2 for a
  // character on the ground, so arrival has to be judged without it.
  game::LastBoss& boss = MakeBoss(10, {0, 0, 5}, {0, 2, -3});
  player->TriggerLastBoss(&boss);
  ASSERT_TRUE(RunTo(PState::BossBattleRot, 300));
  EXPECT_EQ(body->position().y, 0.0f);
}

TEST_F(PlayerBossTest, TheOutcomeIsFixedAtTheZoneButTheBossHearsTheLevelOnArrival) {
  game::LastBoss& boss = Enter(10, 10);
  game::Dumbbell& dumbbell = MakeDumbbell("Dumbbell_9_0");
  // Twenty frames of walking put the pickup clearly after the zone was entered and before the
  // character arrives.
  Frames(20);
  PutOnPlayer(dumbbell.gameObject(), {0.2f, 0, 0.2f});
  StepFrame();
  ASSERT_EQ(player->GetLevel(), 11);
  // At level 11 against 10 a fresh comparison would be a win, so reaching the draw shows that the
  // outcome was kept from the zone.
  ASSERT_TRUE(RunTo(PState::BossBattleDraw));
  EXPECT_EQ(player->BossGame(), Player::Game::draw);
  EXPECT_EQ(boss.GetLevel(), 10);
}

TEST_F(PlayerBossTest, TheZoneEnteredAgainChangesNothing) {
  game::LastBoss& boss = Enter(12, 10);
  ASSERT_TRUE(RunTo(PState::BossBattleAttack));
  // The second entry comes in the middle of the slow motion, where starting the fight over would
  // report "boss" twice and could upset the time scale.
  Frames(10);
  player->TriggerLastBoss(&boss);
  EXPECT_EQ(Named("boss").size(), 1u);
  ASSERT_TRUE(RunTo(PState::BossBattleAfter));
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(PlayerBossTest, TheZoneIsNoWayOutOfALostFight) {
  Make();
  Begin();
  player->SetLevel(20);  // strong enough for the boss, not for this enemy
  game::Enemy& enemy = MakeEnemy("Enemy_1", 30, 0);
  game::LastBoss& boss = MakeBoss(10, {0, 0, 8});
  PutOnPlayer(enemy.gameObject());
  StepFrame();
  ASSERT_EQ(player->CurrentState(), PState::BattleLose);
  // Level 20 beats the boss's 10, so accepting the zone here would turn a death already under way
  // into a win.
  player->TriggerLastBoss(&boss);
  EXPECT_EQ(player->CurrentState(), PState::BattleLose);
  EXPECT_TRUE(Named("boss").empty());
}

TEST_F(PlayerBossTest, AWinEndingAfterTheZoneWasEnteredKeepsTheBossFightGoing) {
  Make();
  Begin();
  player->SetLevel(12);
  game::Enemy& enemy = MakeEnemy("Enemy_1", 3, 2);
  game::LastBoss& boss = MakeBoss(10, {0, 0, 8});
  // Clears the setup's "Init>Move", which the search for ">Move" at the end would otherwise find.
  events.clear();
  PutOnPlayer(enemy.gameObject());
  StepFrame();
  ASSERT_EQ(player->CurrentState(), PState::BattleAttack);
  player->TriggerLastBoss(&boss);  // the zone begins right behind the enemy
  // The enemy's gain of 2 is paid when its fight is won, so 12 turning into 14 marks the moment at
  // which the character would normally walk on.
  ASSERT_GT(FramesUntil([&] { return player->GetLevel() == 14; }), 0);
  EXPECT_NE(player->CurrentState(), PState::Move);
  ASSERT_TRUE(RunTo(PState::BossBattleAttack));
  for (const std::string& s : PlayerStates()) EXPECT_EQ(s.find(">Move"), std::string::npos) << s;
}

TEST_F(PlayerBossTest, ACharacterTakenAwayDuringTheStrikeGivesTheGameItsSpeedBack) {
  Enter(12, 10);
  ASSERT_TRUE(RunTo(PState::BossBattleAttack));
  Frames(20);
  ASSERT_FLOAT_EQ(engine::Time::timeScale(), 0.5f);
  engine::Destroy(player->gameObject());
  // A frame is stepped so that the destruction is carried out before the time scale is read.
  Frames(1);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
}

}  // namespace
