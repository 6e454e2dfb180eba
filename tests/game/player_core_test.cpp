// The player's character: walking where the finger slides, the level with its body model, size,
// colour and badge, dumbbells, what it reports, resets, and missing pieces.

#include <gtest/gtest.h>

#include <set>

#include "tests/game/player_fixture.h"

using namespace playertest;
using engine::LogCapture;
using engine::LogLevel;
namespace math = engine::math;

namespace {

// Checks the character outside the boss fight by feeding it slides, levels and contacts, then
// reading its body, models, badge, material and recorded events. Make builds the scene and Begin
// starts play, and until Begin has run slides are ignored. SetLevel is the centre of most tests:
// it clamps the level, then picks the model, size and colour, and updates the badge. Pickups
// arrive through physics contacts, so an object is put on the player and a frame is stepped before
// the result is read. _Reset has to undo all of this, including a time scale or a delay left
// behind by a fight.
constexpr double kFrame = testsupport::kFrame;

// Counts the error lines that begin with "Player". Calling rfind from position 0 can match only at
// the start, so a line that merely mentions the word later is not counted.
int PlayerErrors(const LogCapture& log) {
  int n = 0;
  for (const auto& l : log.lines())
    n += l.level == LogLevel::Error && l.text.rfind("Player", 0) == 0;
  return n;
}

TEST_F(PlayerTest, WithoutASlideTheCharacterStandsIdle) {
  Make();
  Begin();
  Press();
  Frames(20);  // held without moving: no slide
  EXPECT_FALSE(player->IsMove());
  EXPECT_EQ(body->position(), Vector3(0.0f));
  EXPECT_EQ(models[0].controller->m_eAnimState(), Anim::Idle);
  EXPECT_TRUE(models[0].animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
}

TEST_F(PlayerTest, ItWalksAtItsSpeedInTheSlidesDirectionWhateverTheSlidesLength) {
  Make();
  Begin();
  struct Case {
    float dx, dy;  // pixels on screen, y up
    Vector3 direction;
  };
  const float d = 1.0f / std::sqrt(2.0f);
  // The first two cases share a direction but differ tenfold in length, so a speed that grew with
  // the slide would fail the second. Screen x maps to world x and screen y to world z, which turns
  // (120, 360) into the direction of (1, 0, 3).
  for (Case c : {Case{60, 60, {d, 0, d}}, Case{600, 600, {d, 0, d}}, Case{-300, 0, {-1, 0, 0}},
                 Case{0, -45, {0, 0, -1}}, Case{120, 360, math::Normalized({1, 0, 3})}}) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    body->SetPosition(Vector3(0.0f));
    // The turned root would bend the walk by 45 degrees if the slide were read in its local axes.
    player->transform().SetRotation(math::Euler(0, 45, 0));  // the root is kept from turning
    Press();
    DragBy(c.dx, c.dy);
    ASSERT_TRUE(player->IsMove());
    EXPECT_NEAR(glm::length(player->MoveVector() - c.direction), 0.0f, 1e-5f);
    Vector3 from = body->position();
    Frames(60);  // one second, fifty physics steps
    Vector3 walked = body->position() - from;
    // The body moves in physics steps and not in frames, so the distance is compared with a
    // tolerance instead of exactly.
    EXPECT_NEAR(glm::length(walked), param->MoveSpeedRate() * 1.0f, 0.041f);
    EXPECT_NEAR(glm::length(math::Normalized(walked) - c.direction), 0.0f, 1e-4f);
    // Only the model turns to the walking direction, while the root comes back to no rotation,
    // which is the quaternion (1, 0, 0, 0) with w first.
    EXPECT_NEAR(glm::length(math::Forward(ModelOf(0).rotation()) - c.direction), 0.0f, 1e-4f);
    EXPECT_LT(math::Angle(player->transform().rotation(), Quaternion(1, 0, 0, 0)), 0.01f);
    EXPECT_EQ(models[0].controller->m_eAnimState(), Anim::Move);

    Release();  // stops at once and stands idle
    Vector3 stopped = body->position();
    Frames(10);
    // Exact equality is meant: no speed may be left over once the finger is lifted.
    EXPECT_EQ(body->position(), stopped);
    EXPECT_FALSE(player->IsMove());
    EXPECT_EQ(models[0].controller->m_eAnimState(), Anim::Idle);
  }
}

TEST_F(PlayerTest, ASlideBackAtItsStartStandsStillAndKeepsTheFacing) {
  Make();
  Begin();
  Press();
  DragBy(200, 0);
  Frames(5);
  Quaternion facing = ModelOf(0).rotation();
  // The finger is still down but the offset is (0, 0), which has no direction. Normalising it
  // blindly could give an invalid facing, so the last one has to stay.
  DragBy(-200, 0);  // still a slide, of no length
  Frames(1);
  Vector3 at = body->position();
  Frames(10);
  EXPECT_EQ(body->position(), at);
  EXPECT_LT(math::Angle(ModelOf(0).rotation(), facing), 0.01f);
}

TEST_F(PlayerTest, BeforePlayBeginsTheInputIsOffAndTheCharacterStands) {
  Make();
  // Two frames take the character from Init to Move, so what holds it back below is the input
  // being off and not its state.
  Frames(2);
  ASSERT_EQ(player->CurrentState(), PState::Move);
  Press();
  DragBy(300, 300);
  Frames(10);
  EXPECT_FALSE(player->IsMove());
  EXPECT_EQ(body->position(), Vector3(0.0f));
}

TEST_F(PlayerTest, TheLevelIsClampedToOneAndTheCap) {
  Make();
  Begin();
  struct Case {
    int levelMax, set, expected;
  };
  // The floor of 1 wins over the cap: with a cap of 0, setting 5 is first limited to 0 and then
  // raised to 1.
  for (Case c : {Case{70, 0, 1}, Case{70, -4, 1}, Case{70, 1, 1}, Case{70, 70, 70},
                 Case{70, 71, 70}, Case{70, 500, 70}, Case{50, 60, 50}, Case{0, 5, 1}}) {
    SCOPED_TRACE(testing::Message() << "cap " << c.levelMax << ", set " << c.set);
    // The cap is changed on the live tuning object, so SetLevel has to read it on each call for
    // these cases to pass.
    param->LevelMax(c.levelMax);
    player->SetLevel(c.set);
    EXPECT_EQ(player->GetLevel(), c.expected);
    EXPECT_EQ(badge->level(), c.expected);
  }
}

TEST_F(PlayerTest, ThresholdsPickTheBodyModelAndTheSizeFollowsTheLevel) {
  struct Case {
    std::vector<int> thresholds;
    int level, model;
  };
  // The unordered list shows how the search runs: it stops at the first threshold not reached.
  // Level 7 passes 0 but not 10, so it stays on model 0 although it is above 5, while level 12
  // passes all three and gets model 2.
  const std::vector<int> ordered{0, 10, 25}, unordered{0, 10, 5};
  for (Case c : {Case{ordered, 1, 0}, Case{ordered, 9, 0}, Case{ordered, 10, 1},
                 Case{ordered, 24, 1}, Case{ordered, 25, 2}, Case{ordered, 70, 2},
                 Case{unordered, 7, 0}, Case{unordered, 12, 2}}) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " thresholds " << c.thresholds[2]);
    // Each case needs a new scene, because the thresholds are handed over when Make builds the
    // character.
    Fresh();
    Tuning t;
    t.thresholds = c.thresholds;
    Make(t);
    Begin();
    player->SetLevel(c.level);
    EXPECT_EQ(player->CurrentModelType(), c.model);
    for (int m = 0; m < 3; ++m) EXPECT_EQ(Shown(m), m == c.model) << "model " << m;
    EXPECT_EQ(player->ModelTransfrom(), &ModelOf(c.model));
    // Until a model changes the badge stays on the target the reset gave it.
    EXPECT_EQ(badge->target(),
              c.model == 0 ? player->LevelTarget() : models[size_t(c.model)].badgeTarget);
    // The size comes from the tuning curve at the level itself, not at the model's index, so it
    // also changes between two thresholds.
    float size = param->AddScale()->Evaluate(float(c.level));
    EXPECT_EQ(ModelOf(c.model).localScale(), Vector3(size));
    EXPECT_EQ(player->transform().localScale(), Vector3(1.0f)) << "the root is never scaled";
  }
}

TEST_F(PlayerTest, AModelChangeKeepsTheFacingMovesTheBadgeAndTakesTheAnimations) {
  Make();
  Begin();
  Press();
  DragBy(-300, 0);  // walking left, along -x
  Frames(5);
  Quaternion facing = ModelOf(0).rotation();
  ASSERT_NEAR(math::Forward(facing).x, -1.0f, 1e-4f);

  // Level 10 meets the second threshold, so the change of model happens in the middle of a walk,
  // with the finger still down.
  player->SetLevel(10);
  ASSERT_TRUE(Shown(1));
  EXPECT_FALSE(Shown(0));
  EXPECT_LT(math::Angle(ModelOf(1).rotation(), facing), 0.01f);
  EXPECT_EQ(badge->target(), models[1].badgeTarget);

  Frames(2);  // still sliding: the new body walks
  EXPECT_EQ(models[1].controller->m_eAnimState(), Anim::Move);
  // The new body may still be blending into the walk after two frames, so Move is accepted as
  // either the current or the next animation state.
  EXPECT_TRUE(models[1].animator->GetNextAnimatorStateInfo(0).IsName("Move") ||
              models[1].animator->GetCurrentAnimatorStateInfo(0).IsName("Move"));
  Release();
  Frames(1);
  EXPECT_EQ(models[1].controller->m_eAnimState(), Anim::Idle);
  EXPECT_EQ(models[0].controller->m_eAnimState(), Anim::Move) << "the hidden body is left alone";

  // Back down (the debug page can do it): the first body shows again, facing the same way.
  player->SetLevel(3);
  EXPECT_TRUE(Shown(0));
  EXPECT_FALSE(Shown(1));
  // The first body must take its facing from the one shown before it, so a change downwards copies
  // the rotation just as a change upwards does.
  EXPECT_LT(math::Angle(ModelOf(0).rotation(), facing), 0.01f);
}

TEST_F(PlayerTest, TheBodyTakesTheColourOfItsLevel) {
  Make();
  Begin();
  EXPECT_EQ(player->CurrentColor(), Color(1, 0, 0));  // level 1's, from the reset
  EXPECT_EQ(material->color, Color(1, 0, 0));
  struct Case {
    int level;
    Color color;
  };
  // The levels go up and then back to 2, so a colour that could only advance would fail the last
  // case. Levels 9 and 10 stand on the two sides of a change.
  for (Case c : {Case{9, Color(1, 0, 0)}, Case{10, Color(0, 1, 0)}, Case{24, Color(0, 1, 0)},
                 Case{40, Color(0, 0, 1)}, Case{2, Color(1, 0, 0)}}) {
    SCOPED_TRACE(c.level);
    player->SetLevel(c.level);
    EXPECT_EQ(player->CurrentColor(), c.color);
    EXPECT_EQ(material->color, c.color);
  }
}

TEST_F(PlayerTest, EveryLevelSetFiresThePickupEffectButOnlyAChangeIsReportedAndPops) {
  Make();
  Begin();
  // The reset sets a level too, so its events are cleared before counting.
  events.clear();
  player->SetLevel(4);
  ASSERT_EQ(Named("level").size(), 1u);
  EXPECT_EQ((*Named("level")[0])["from"], "1");
  EXPECT_EQ((*Named("level")[0])["to"], "4");
  EXPECT_EQ(Particles("GetDumbbell"), 1);
  engine::ParticleSystem* fx = LastEffect(game::ParticleMain::ParticleType::GetDumbbell);
  ASSERT_NE(fx, nullptr);
  EXPECT_EQ(fx->transform().localScale(), ModelOf(0).localScale());
  EXPECT_TRUE(badge->isScaleAnim());
  // Forty frames, two thirds of a second, let the badge's pop finish. Otherwise the later check
  // could not tell an old pop from a new one.
  Frames(40);  // the pop is over
  ASSERT_FALSE(badge->isScaleAnim());

  Vector3 size = ModelOf(0).localScale();
  // Setting the same level again still plays the effect, but it must not report a change, restart
  // the pop or alter the size and colour.
  player->SetLevel(4);
  EXPECT_EQ(Named("level").size(), 1u);
  EXPECT_EQ(Particles("GetDumbbell"), 2);
  EXPECT_FALSE(badge->isScaleAnim());
  EXPECT_EQ(ModelOf(0).localScale(), size);
  EXPECT_EQ(player->CurrentColor(), Color(1, 0, 0));
}

TEST_F(PlayerTest, DumbbellsTouchedInOneStepEachCountAndHide) {
  Tuning t;
  t.gain = 3;
  Make(t);
  Begin();
  game::Dumbbell& a = MakeDumbbell("Dumbbell_0_1");
  game::Dumbbell& b = MakeDumbbell("Dumbbell_0_2");
  events.clear();
  PutOnPlayer(a.gameObject(), {0.2f, 0, 0});
  PutOnPlayer(b.gameObject(), {-0.2f, 0, 0});
  StepFrame();
  // Both contacts come in the same step and each adds the gain of 3 to the level the other left: 1
  // + 3 + 3 = 7.
  EXPECT_EQ(player->GetLevel(), 7);
  EXPECT_FALSE(a.gameObject().activeSelf());
  EXPECT_FALSE(b.gameObject().activeSelf());
  EXPECT_FALSE(a.IsActive());
  auto picks = Named("pickup");
  // The ids are compared as a set because the order of two contacts in one step is not part of
  // what is tested.
  ASSERT_EQ(picks.size(), 2u);
  EXPECT_EQ(std::set<std::string>({(*picks[0])["id"], (*picks[1])["id"]}),
            std::set<std::string>({"Dumbbell_0_1", "Dumbbell_0_2"}));
  EXPECT_EQ(Particles("GetDumbbell"), 2);

  // A contact that reaches a dumbbell already taken counts nothing.
  player->OnTriggerEnter(*a.GetComponent<engine::SphereCollider>());
  EXPECT_EQ(player->GetLevel(), 7);

  // At the cap: 69 and a gain of 3 give 70.
  player->SetLevel(69);
  game::Dumbbell& c = MakeDumbbell("Dumbbell_1_0");
  PutOnPlayer(c.gameObject());
  // 69 + 3 would be 72, so the pickup has to go through the same clamp as SetLevel.
  StepFrame();
  EXPECT_EQ(player->GetLevel(), 70);
}

TEST_F(PlayerTest, OnlyEnemiesAndDumbbellsAreRecognised) {
  Make();
  Begin();
  GameObject* plain = nullptr;
  GameObject* fakeEnemy = nullptr;
  Build([&] {
    plain = &GameObject::Create("Rock");
    plain->AddComponent<engine::SphereCollider>();
    // The two objects each have half of what is needed: the rock has the component without the
    // tag, the statue the tag without the component. They start far away so that neither touches
    // the player before it is placed there.
    plain->AddComponent<game::Dumbbell>();  // a pickup's component, but not its tag
    plain->transform().SetPosition({0, 0, 30});
    fakeEnemy = &GameObject::Create("Statue");
    fakeEnemy->SetTag(game::GameMain::ENEMY_TAG);
    fakeEnemy->AddComponent<engine::SphereCollider>();
    fakeEnemy->transform().SetPosition({0, 0, 40});
  });
  LogCapture log;
  PutOnPlayer(*plain);
  PutOnPlayer(*fakeEnemy, {0, 0, -0.3f});
  Frames(3);
  EXPECT_EQ(player->GetLevel(), 1);
  EXPECT_EQ(player->CurrentState(), PState::Move);
  // The statue is logged once, even though it stays in contact for three frames.
  EXPECT_EQ(log.Count(LogLevel::Error,
                      "Player: the Enemy component of an object tagged \"Enemy\" is not set"),
            1);
}

TEST_F(PlayerTest, StateChangesAreReportedWithTheCharactersName) {
  Make();
  Begin();
  // Nothing was cleared here, so the list must hold the whole history since the character was
  // built.
  EXPECT_EQ(PlayerStates(), (std::vector<std::string>{"none>Init", "Init>Move"}));
  const Recorded* move = Entered(PState::Move);
  ASSERT_NE(move, nullptr);
  EXPECT_EQ((*move)["id"], "Player");

  player->ChangeState(PState::Battle);
  EXPECT_EQ(player->CurrentState(), PState::Battle);
  EXPECT_EQ(PlayerStates().back(), "Move>Battle");
  LogCapture log;
  // The two markers and the two values outside the enum must each be refused with one error line,
  // four in all, and leave the state as it was.
  for (PState bad : {PState::none, PState::MAX, static_cast<PState>(40), static_cast<PState>(-2)}) {
    player->ChangeState(bad);
  }
  EXPECT_EQ(player->CurrentState(), PState::Battle);
  EXPECT_EQ(log.Count(LogLevel::Error, "Player.ChangeState: 15 is not a state"), 1);
  EXPECT_EQ(static_cast<int>(log.lines().size()), 4);
  Frames(3);
  EXPECT_EQ(player->CurrentState(), PState::Battle);
}

TEST_F(PlayerTest, TheGamesSuccessFlagSendsTheCharacterToGoal) {
  Make();
  Begin();
  game->ChangeState(game::GameMain::GameState::Success);
  // The character notices the flag in its own update, so frames have to pass between the game's
  // change and the check.
  Frames(2);
  ASSERT_TRUE(game->IsSuccess());
  EXPECT_EQ(player->CurrentState(), PState::Goal);
  Press();
  DragBy(300, 0);
  Frames(5);
  EXPECT_EQ(body->position(), Vector3(0.0f));
}

TEST_F(PlayerTest, AResetAfterARunBringsBackTheFirstBodyTheCharacterAndItsBadge) {
  Make();
  Begin();
  // Level 30 is past the threshold of 25 and shows the third body, so the reset has a model, a
  // size and a colour to bring back.
  player->SetLevel(30);
  ASSERT_TRUE(Shown(2));
  // A lost fight: the character dies and vanishes with its badge.
  game::Enemy& enemy = MakeEnemy("Enemy_0", 50, 0);
  PutOnPlayer(enemy.gameObject());
  ASSERT_GT(FramesUntil([&] { return !player->gameObject().activeSelf(); }), 0);
  ASSERT_FALSE(badge->gameObject().activeSelf());

  // The call reaches a character whose object is switched off. The checks follow without stepping
  // a frame, so the reset has to do its work at once and not leave it to a later update.
  player->_Reset();
  EXPECT_EQ(player->GetLevel(), 1);
  EXPECT_EQ(player->CurrentState(), PState::Init);
  EXPECT_TRUE(player->gameObject().activeSelf());
  EXPECT_TRUE(badge->gameObject().activeSelf());
  EXPECT_EQ(badge->target(), player->LevelTarget());
  for (int m = 0; m < 3; ++m) EXPECT_EQ(Shown(m), m == 0) << "model " << m;
  EXPECT_EQ(player->CurrentModelType(), 0);
  EXPECT_EQ(player->ModelTransfrom(), &ModelOf(0));
  EXPECT_EQ(material->color, Color(1, 0, 0));
  EXPECT_EQ(models[0].controller->m_eAnimState(), Anim::Idle);
}

// A draw shortens the delay before the death to 0.55 s; a reset gives the next loss its 0.75 s
// again.
TEST_F(PlayerTest, AResetAfterADrawGivesTheNextLossItsThreeQuarterSecondDelay) {
  Make();
  Begin();
  player->SetLevel(3);
  game::Enemy& equal = MakeEnemy("Enemy_0", 3, 0);
  PutOnPlayer(equal.gameObject(), {0, 0, 0.6f});
  ASSERT_GT(FramesUntil([&] { return !player->gameObject().activeSelf(); }, 300), 0);
  // The enemy is removed so that it cannot touch the revived character and start another draw.
  engine::Destroy(equal.gameObject());

  player->_Reset();
  Frames(2);
  ASSERT_EQ(player->CurrentState(), PState::Move);
  player->SetLevel(2);
  game::Enemy& stronger = MakeEnemy("Enemy_1", 3, 0);
  PutOnPlayer(stronger.gameObject(), {0.6f, 0, 0});
  StepFrame();
  ASSERT_EQ(player->CurrentState(), PState::BattleLose);
  // The draw's death has already fired this effect, so the new one is recognised by the count
  // going up and not by being above 0.
  const int before = Particles("EnemyAttack");
  int frames = 1;  // in BattleLose, the first included
  while (Particles("EnemyAttack") == before && frames < 120) {
    Frames(1);
    ++frames;
  }
  // The effect must come on the first frame at which 0.75 s have passed, the 45th at 1/60 s, give
  // or take rounding. A delay left at 0.55 s would fire around the 33rd and fail the first bound.
  EXPECT_GT(frames * kFrame, 0.75 - 1e-4);
  EXPECT_LE((frames - 1) * kFrame, 0.75 + 1e-4);
}

TEST_F(PlayerTest, AResetDuringTheStrikeEndsTheSlowMotionForGood) {
  Make();
  Begin();
  player->SetLevel(12);
  game::LastBoss& boss = MakeBoss(10, {3, 0, 8}, {0, 0, -3});
  player->TriggerLastBoss(&boss);
  ASSERT_GT(FramesUntil([&] { return player->CurrentState() == PState::BossBattleAttack; }, 900),
            0);
  Frames(10);
  ASSERT_FLOAT_EQ(engine::Time::timeScale(), 0.5f);
  player->_Reset();
  // Read before any frame is stepped, so the reset itself must put the speed back.
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
  // The strike lasts about 144 frames, so 200 go well past the moment of the blow. If it were
  // still pending, the boss would no longer be in BattleWait below.
  Frames(200);  // no blow comes to put it back
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
  EXPECT_EQ(player->CurrentState(), PState::Move);
  EXPECT_EQ(boss.CurrentState(), game::LastBoss::State::BattleWait);
}

TEST_F(PlayerTest, MissingPiecesAreLoggedOnceAndSkipped) {
  LogCapture log;
  Player* bare = nullptr;
  game::Dumbbell* dumbbell = nullptr;
  // The player gets only its own component and tag: no body, models, badge or tuning. Each call in
  // the loop therefore meets something that is not there.
  Build([&] {
    GameObject& go = GameObject::Create("Player");
    go.SetTag(game::GameMain::PLAYER_TAG);
    bare = &go.AddComponent<Player>();
    GameObject& d = GameObject::Create("Dumbbell_0_0");
    d.SetTag(game::GameMain::DUMBBELL_TAG);
    d.AddComponent<engine::SphereCollider>();
    dumbbell = &d.AddComponent<game::Dumbbell>();
  });
  // Three rounds repeat the same calls, so a message logged on every call would be counted three
  // times.
  for (int round = 0; round < 3; ++round) {
    bare->_Reset();
    bare->SetLevel(12);
    bare->OnTriggerEnter(*dumbbell->GetComponent<engine::SphereCollider>());
    bare->TriggerLastBoss(nullptr);
    bare->ChangeState(PState::Move);
    Frames(5);
  }
  EXPECT_EQ(bare->GetLevel(), 1) << "no tuning, no cap: the level stays";
  // The dumbbell is still taken and hidden, even though its gain cannot raise the level.
  EXPECT_FALSE(dumbbell->gameObject().activeSelf());
  std::map<std::string, int> seen;
  for (const auto& l : log.lines()) {
    if (l.level == LogLevel::Error && l.text.rfind("Player", 0) == 0) ++seen[l.text];
  }
  EXPECT_GE(seen.size(), 5u);
  for (const auto& [text, count] : seen) EXPECT_EQ(count, 1) << text;
  // The number of error lines equals the number of different texts only if none was repeated.
  EXPECT_EQ(PlayerErrors(log), static_cast<int>(seen.size()));
  EXPECT_FALSE(log.Contains("Exception"));
}

}  // namespace
