// Enemies: the reset onto the course, the colour, the three outcomes as the character sets them
// (timings, the turn toward the character, the death's sound, animation and effect, once), a
// second life after a reset, refused states, and an enemy with nothing wired.

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "opponents_scene.h"

namespace {

using namespace engine;
using namespace opponents_test;
using game::Enemy;
using EState = game::Enemy::State;
using Anim = game::AnimController::AnimState;
using Fx = game::ParticleMain::ParticleType;

class EnemyTest : public OpponentsTest {
 protected:
  // What the character does when it runs into the enemy (the fight decided by level).
  void Fight(Enemy& e, int playerLevel) {
    e.BattleTarget(player);
    if (e.GetLevel() < playerLevel) {
      e.ChangeState(EState::BattleLose);
    } else if (e.GetLevel() == playerLevel) {
      e.ChangeState(EState::BattleDraw);
    } else {
      e.ChangeState(EState::BattleAttack);
    }
  }
  static bool Hidden(const EnemyRig& r) {
    return !r.enemy->gameObject().activeSelf() && !r.badge->gameObject().activeSelf();
  }
};

float FacingError(const Transform& model, const Vector3& from, const Vector3& to) {
  return math::Angle(model.rotation(), math::LookRotation(to - from));
}

TEST_F(EnemyTest, AResetPutsTheEnemyOnTheCourseAndItsFirstFrameColoursIt) {
  EnemyRig r = MakeEnemy("Enemy_1", 4, {0, 0, 5});
  Enemy& e = *r.enemy;
  // Design time: the root turned sideways, the model turned elsewhere and oversized, the badge
  // on another canvas; then the enemy was hidden with its collider off.
  e.transform().SetEulerAngles({0, 90, 0});
  r.model.root->transform().SetEulerAngles({0, 30, 0});
  r.model.root->transform().SetLocalScale(Vector3(7));
  r.collider->SetEnabled(false);
  e.gameObject().SetActive(false);
  r.badge->gameObject().SetActive(false);
  EXPECT_EQ(e.CurrentState(), EState::none);

  e._Reset(-1);
  EXPECT_EQ(e.GetLevel(), 4);  // a negative level keeps the design one
  EXPECT_EQ(e.CurrentState(), EState::Init);
  EXPECT_TRUE(e.gameObject().activeSelf());
  EXPECT_TRUE(r.badge->gameObject().activeSelf());
  EXPECT_TRUE(r.collider->enabled());
  EXPECT_LT(math::Angle(r.model.root->transform().rotation(), math::LookRotation({0, 0, -1})),
            0.01f);
  EXPECT_LT(math::Angle(e.transform().rotation(), math::Euler(0, 90, 0)), 0.01f);  // root kept
  EXPECT_FLOAT_EQ(r.model.root->transform().localScale().x, SizeAt(4));
  EXPECT_EQ(r.badge->transform().parent(), gameUi);
  EXPECT_EQ(r.badge->target(), r.model.levelUiTarget);
  EXPECT_EQ(r.badge->m_number->m_num, 4);
  EXPECT_EQ(r.model.animController->nextState(), Anim::Idle);

  Frames(1);
  EXPECT_EQ(e.CurrentState(), EState::Move);
  const Color red = PaletteColor(static_cast<int>(game::GameParam::ColorType::Red));
  EXPECT_EQ(e.GetColor(), red);
  // The skin material is the enemy's own and every skin part shares it.
  EXPECT_EQ(r.model.bodyRenderer->sharedMaterial()->color, red);
  EXPECT_EQ(r.model.skin->color, red);
  EXPECT_EQ(StatesOf("Enemy"), (std::vector<std::string>{"Init", "Move"}));
  for (const auto& s : states) {
    if (s.machine == "Enemy") {
      EXPECT_EQ(s.id, "Enemy_1");
    }
  }

  e._Reset(0);  // 0 is a level like any other
  EXPECT_EQ(e.GetLevel(), 0);
  EXPECT_FLOAT_EQ(r.model.root->transform().localScale().x, SizeAt(0));
  EXPECT_EQ(r.badge->m_number->m_num, 0);
}

TEST_F(EnemyTest, TwoEnemiesKeepTheirOwnColours) {
  EnemyRig a = MakeEnemy("Enemy_1", 1, {0, 0, 5});
  EnemyRig b = MakeEnemy("Enemy_2", 1, {2, 0, 5});
  b.enemy->m_EnemyParam.colorType = game::GameParam::ColorType::Blue;
  a.enemy->_Reset(1);
  b.enemy->_Reset(1);
  Frames(1);
  EXPECT_EQ(a.model.bodyRenderer->sharedMaterial()->color, PaletteColor(3));
  EXPECT_EQ(b.model.bodyRenderer->sharedMaterial()->color, PaletteColor(4));
  a.enemy->SetColor(Color(0, 1, 0));
  EXPECT_EQ(a.model.skin->color, Color(0, 1, 0));
  EXPECT_EQ(b.model.skin->color, PaletteColor(4));
}

TEST_F(EnemyTest, ABeatenEnemyDiesAfterMoreThan1_2sOnceThenVanishesWithItsBadge) {
  EnemyRig r = MakeEnemy("Enemy_1", 3, {0, 0, 0});
  Enemy& e = *r.enemy;
  e.transform().SetLocalScale(Vector3(2));
  r.enemy->_Reset(-1);
  Frames(2);
  playerModel->SetRotation(math::Euler(0, 20, 0));
  Fight(e, 5);
  EXPECT_EQ(e.CurrentState(), EState::BattleLose);

  // The death starts on the first frame after 1.2 s of the state: 72 frames of 1/60 s reach
  // 1.2 s, so it comes in frame 72 or 73 depending on the rounding of the sum.
  int frames = FramesUntil([&] { return Played("Punch") > 0; });
  EXPECT_GE(frames, 72);
  EXPECT_LE(frames, 73);
  EXPECT_EQ(r.model.animController->stateCompleteWait(), Anim::Death);
  ASSERT_EQ(Pool(Fx::PlayerAttack).size(), 1u);
  const Transform& hit = Pool(Fx::PlayerAttack)[0]->transform();
  EXPECT_LT(glm::distance(hit.position(), playerModel->position() + playerModel->forward()), 1e-4f);
  EXPECT_LT(math::Angle(hit.rotation(), playerModel->rotation()), 0.01f);
  EXPECT_EQ(hit.localScale(), Vector3(10));  // 5 x the enemy root's x scale

  // Death plays to its end (1.3 s, done at 0.9 of it), then the enemy and its badge go.
  int gone = FramesUntil([&] { return Hidden(r); }, 200);
  EXPECT_GT(gone, 60);
  EXPECT_LT(gone, 80);
  EXPECT_EQ(e.CurrentState(), EState::BattleLose);
  Frames(120);
  EXPECT_EQ(Played("Punch"), 1);
  EXPECT_EQ(StatesOf("Enemy"), (std::vector<std::string>{"Init", "Move", "BattleLose"}));
}

TEST_F(EnemyTest, AWinningEnemyAttacksThenCheersAndStaysInItsAttack) {
  EnemyRig r = MakeEnemy("Enemy_1", 8, {0, 0, 0});
  r.enemy->_Reset(-1);
  Frames(2);
  Fight(*r.enemy, 5);
  Frames(1);
  EXPECT_EQ(r.model.animController->m_eAnimState(), Anim::Attack_1);
  EXPECT_EQ(r.model.animController->stateCompleteWait(), Anim::Attack_1);
  // Attack_1 lasts 0.9 s and completes at 0.9 of it.
  int cheer = FramesUntil([&] { return r.model.animController->m_eAnimState() == Anim::Happy; });
  EXPECT_GT(cheer, 40);
  EXPECT_LT(cheer, 60);
  Frames(180);
  EXPECT_EQ(r.enemy->CurrentState(), EState::BattleAttack);
  EXPECT_EQ(r.model.animController->m_eAnimState(), Anim::Happy);
  EXPECT_TRUE(r.enemy->gameObject().activeSelf());
  EXPECT_EQ(Played("Punch"), 0);
  EXPECT_TRUE(Pool(Fx::PlayerAttack).empty());
}

TEST_F(EnemyTest, ADrawWaitsMoreThan0_4sThenDiesAfterMoreThan0_9sOfItsOwnClock) {
  EnemyRig r = MakeEnemy("Enemy_1", 5, {0, 0, 0});
  r.enemy->_Reset(-1);
  Frames(2);
  Fight(*r.enemy, 5);
  EXPECT_EQ(r.enemy->CurrentState(), EState::BattleDraw);
  Anim before = r.model.animController->m_eAnimState();
  int draw = FramesUntil([&] { return r.enemy->CurrentState() == EState::BattleLose; });
  EXPECT_GE(draw, 24);
  EXPECT_LE(draw, 25);
  EXPECT_EQ(r.model.animController->m_eAnimState(), before);  // a draw plays nothing of its own
  // BattleLose starts its clock at 0 in its first frame, and waits 0.9 s, not 1.2 s.
  int death = FramesUntil([&] { return Played("Punch") > 0; });
  EXPECT_GE(death, 54);
  EXPECT_LE(death, 55);
  EXPECT_GE(FramesUntil([&] { return Hidden(r); }, 200), 0);
  EXPECT_EQ(StatesOf("Enemy"),
            (std::vector<std::string>{"Init", "Move", "BattleDraw", "BattleLose"}));
}

TEST_F(EnemyTest, TheModelSnapsToTheRootsFacingThenTurnsToTheCharacterWithinOneSecond) {
  EnemyRig r = MakeEnemy("Enemy_1", 8, {0, 0, 0});
  Enemy& e = *r.enemy;
  e.transform().SetEulerAngles({0, 90, 0});  // the root faces +x; the reset turns the model to -z
  e._Reset(-1);
  Frames(2);
  // The character stands straight down the course, where the model already looks.
  Transform& model = r.model.root->transform();
  ASSERT_LT(FacingError(model, e.transform().position(), player->transform().position()), 0.01f);
  Fight(e, 1);
  Frames(1);
  // The turn starts from the root's facing: 90 degrees off, less one frame of the turn.
  EXPECT_NEAR(FacingError(model, e.transform().position(), player->transform().position()),
              90.0f * (1.0f - 1.0f / 60.0f), 0.2f);
  Frames(30);
  EXPECT_NEAR(FacingError(model, e.transform().position(), player->transform().position()),
              90.0f * (1.0f - 31.0f / 60.0f), 0.5f);
  Frames(30);
  EXPECT_LT(FacingError(model, e.transform().position(), player->transform().position()), 0.1f);
  // After the turn it keeps facing the character as it moves.
  player->transform().SetPosition({-3, 0, 1});
  Frames(1);
  EXPECT_LT(FacingError(model, e.transform().position(), player->transform().position()), 0.1f);
}

// Runs `act` in its per-frame step, ahead of the enemies made after it (as the character does).
class StepAhead : public Behaviour {
 public:
  std::function<void()> act;
  void Update() override {
    if (act) std::exchange(act, nullptr)();
  }
};

TEST_F(EnemyTest, AnEnemyStandingForLongTurnsToAFightSetEarlierInTheFrameInThatFrame) {
  StepAhead* ahead = &GameObject::Create("Ahead").AddComponent<StepAhead>();
  EnemyRig r = MakeEnemy("Enemy_1", 8, {0, 0, 0});
  Enemy& e = *r.enemy;
  e.transform().SetEulerAngles({0, 90, 0});
  e._Reset(-1);
  Frames(120);  // standing all along
  Transform& model = r.model.root->transform();
  ahead->act = [&] { Fight(e, 1); };
  Frames(1);
  EXPECT_EQ(e.CurrentState(), EState::BattleAttack);
  EXPECT_EQ(r.model.animController->m_eAnimState(), Anim::Attack_1);
  EXPECT_NEAR(FacingError(model, e.transform().position(), player->transform().position()),
              90.0f * (1.0f - 1.0f / 60.0f), 0.2f)
      << "one frame of the turn, in the frame the fight was set";
}

TEST_F(EnemyTest, AResetAfterADrawBringsTheEnemyBackWithTheUsualDeathDelay) {
  EnemyRig r = MakeEnemy("Enemy_1", 5, {0, 0, 0});
  Enemy& e = *r.enemy;
  e._Reset(-1);
  Frames(2);
  Fight(e, 5);
  ASSERT_GE(FramesUntil([&] { return Hidden(r); }, 300), 0);
  r.collider->SetEnabled(false);

  e._Reset(2);
  EXPECT_TRUE(e.gameObject().activeSelf());
  EXPECT_TRUE(r.badge->gameObject().activeSelf());
  EXPECT_TRUE(r.collider->enabled());
  EXPECT_EQ(e.CurrentState(), EState::Init);
  EXPECT_EQ(e.GetLevel(), 2);
  EXPECT_EQ(r.badge->m_number->m_num, 2);
  EXPECT_LT(math::Angle(r.model.root->transform().rotation(), math::LookRotation({0, 0, -1})),
            0.01f);
  Frames(2);
  EXPECT_EQ(e.CurrentState(), EState::Move);

  Audio().Clear();
  Fight(e, 9);  // beaten this time: the death waits 1.2 s again, not the draw's 0.9 s
  int frames = FramesUntil([&] { return Played("Punch") > 0; });
  EXPECT_GE(frames, 72);
  EXPECT_LE(frames, 73);
}

TEST_F(EnemyTest, ValuesThatAreNotStatesAreRefused) {
  EnemyRig r = MakeEnemy("Enemy_1", 1, {0, 0, 0});
  r.enemy->_Reset(-1);
  Frames(1);
  LogCapture log;
  for (EState bad : {EState::none, EState::MAX, static_cast<EState>(-3), static_cast<EState>(40)}) {
    r.enemy->ChangeState(bad);
    EXPECT_EQ(r.enemy->CurrentState(), EState::Move);
  }
  Frames(2);
  EXPECT_EQ(r.enemy->CurrentState(), EState::Move);
  EXPECT_TRUE(log.Contains("not a state"));
}

TEST_F(EnemyTest, AnEnemyWithNothingWiredLogsEachMissingPieceOnceAndNeverCrashes) {
  Enemy* e = nullptr;
  Build([&] { e = &GameObject::Create("Bare").AddComponent<Enemy>(); });
  LogCapture log;
  e->_Reset(3);
  Frames(2);
  e->ChangeState(EState::BattleLose);  // no target either
  Frames(120);
  e->SetColor(Color(1, 0, 0));
  e->_Reset(-1);
  Frames(2);
  e->ChangeState(EState::BattleAttack);
  Frames(10);
  for (const char* what : {"m_collider", "m_modelTransform", "m_levelUi", "m_animController",
                           "m_meshRenderer", "AddScale", "no hit effect"}) {
    int n = 0;
    for (const auto& line : log.lines()) n += line.text.find(what) != std::string::npos;
    EXPECT_EQ(n, 1) << what;
  }
  EXPECT_FALSE(log.Contains("Exception in"));
  EXPECT_EQ(e->GetLevel(), 3);
  EXPECT_EQ(e->CurrentState(), EState::BattleAttack);
}

}  // namespace
