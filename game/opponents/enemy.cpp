/*
 * Runs an enemy through a state table: standing, attacking, losing or drawing a fight, and being
 * reset for use again. Outside code picks the fight states through ChangeState and supplies the
 * opponent through BattleTarget, while a draw passes to a loss by itself. The fight states share
 * one timer, m_count, and one starting rotation, both set anew on entry, and Turn advances the
 * timer and swings the model towards the opponent. A loss ends in Death, whose animation callback
 * hides the enemy and its badge until _Reset shows them again.
 */
#include "game/opponents/enemy.h"

#include "game/effects/particle_main.h"
#include "game/effects/sound_player.h"
#include "game/flow/game_events.h"
#include "game/flow/game_main.h"
#include "game/flow/log_once.h"
#include "game/flow/state_table.h"
#include "game/player/player.h"
#include "game/screens/level_ui.h"

namespace game {

using engine::Quaternion;
using engine::Vector3;
using AnimState = AnimController::AnimState;

namespace {

constexpr float kTransition = 0.1f;
constexpr float kLoseDelay = 1.2f;      // from BattleLose to the death
constexpr float kDrawLoseDelay = 0.9f;  // the same after a draw
// A draw therefore takes about 0.4 + 0.9 = 1.3 seconds to reach the death, against 1.2 for a plain
// loss.
constexpr float kDrawLength = 0.4f;     // BattleDraw, before it passes to BattleLose
constexpr float kDeathEffectScale = 5.0f;

// Bits of reportedMissing_.
enum Missing : unsigned {
  kRenderer = 1u << 0,
  kMaterial = 1u << 1,
  kAnimController = 1u << 2,
  kCollider = 1u << 3,
  kLevelUi = 1u << 4,
  kLevelUiTarget = 1u << 5,
  kModel = 1u << 6,
  kScaleCurve = 1u << 7,
  kGameUi = 1u << 8,
  kPalette = 1u << 9,
  kOpponent = 1u << 10,
  kState = 1u << 11,
  kOpponentModel = 1u << 12,
};

}  // namespace

// The names are indexed by the state's value, so their order must follow the enumeration.
const char* Enemy::StateName(State s) {
  static const char* const kNames[] = {"none",         "Init",       "Move",       "Battle",
                                       "BattleAttack", "BattleLose", "BattleDraw", "Success",
                                       "Goal",         "MAX"};
  int v = static_cast<int>(s);
  return (v >= 0 && v <= static_cast<int>(State::MAX)) ? kNames[v] : "?";
}

void Enemy::Missing(const char* what, unsigned bit) const {
  if (!FirstTime(reportedMissing_, bit)) return;
  engine::Log::Error(engine::Format("Enemy '{0}': {1}", gameObject().name(), what));
}

// The position in the table is the state's value: slot 0 stays null for none, and a new state
// needs its function at the matching place.
void Enemy::Awake() {
  m_func = {nullptr,
            &Enemy::Init,
            &Enemy::Move,
            &Enemy::Battle,
            &Enemy::BattleAttack,
            &Enemy::BattleLose,
            &Enemy::BattleDraw,
            &Enemy::Success,
            &Enemy::Goal};
}

void Enemy::Update() {
  _Update();
  // Standing (Move, Battle, Success, Goal, or no state) the state's function only says "stay"
  // and touches nothing: the step rests until the state changes (SetState wakes it).
  switch (m_state) {
    case State::none:
    case State::Move:
    case State::Battle:
    case State::Success:
    case State::Goal:
      // A state entered during this step still differs from m_beforeState, so it gets one more
      // step before resting. None is tested separately because the table step returns early for it
      // and leaves m_beforeState as it was.
      if (m_state == State::none || m_beforeState == m_state) RestUpdate();
      break;
    default:
      break;
  }
}

void Enemy::_Update() {
  const State next = StepStateTable(*this, m_func, m_state, m_beforeState);
  if (next != State::none) SetState(next);  // the same state again changes nothing
}

// Every change passes through here, so each is reported and wakes an enemy whose updates were
// resting. Setting the present state again does not restart it.
void Enemy::SetState(State next) {
  if (next == m_state) return;
  ReportStateChange("Enemy", gameObject().name(), StateName(m_state), StateName(next));
  m_state = next;
  Wake();
}

void Enemy::ChangeState(State state) {
  // A value without a function would stop the enemy for good, or index past the table.
  if (!IsStateValue(state)) {
    Missing("ChangeState with a value that is not a state", kState);
    return;
  }
  SetState(state);
}

// Needed before a fight state is entered: without an opponent the timer runs on, but the model
// does not turn and no hit effect is shown.
void Enemy::BattleTarget(game::Player* player) { m_battleTarget = player; }

// ---------------------------------------------------------------- colour

bool Enemy::PaletteColor(engine::Color& out) const {
  GameParam* param = GameParam::Instance();
  if (!param) return false;  // the singleton has said so
  // A negative type becomes a huge unsigned number and fails the same range test. Testing here
  // avoids the exception GetColor throws, and `out` is left untouched on failure.
  const auto id = static_cast<size_t>(m_EnemyParam.colorType);
  if (id >= param->m_ColorList.size()) {
    Missing("the palette has no colour for the enemy's colour type", kPalette);
    return false;
  }
  out = param->GetColor(m_EnemyParam.colorType);
  return true;
}

engine::Color Enemy::GetColor() const {
  // White remains when the palette gives no colour.
  engine::Color c = engine::Color::White();
  PaletteColor(c);
  return c;
}

void Enemy::SetColor(const engine::Color& color) {
  engine::MeshRenderer* renderer = m_meshRenderer.get();
  if (!renderer) {
    Missing("the body renderer (m_meshRenderer) is not set", kRenderer);
    return;
  }
  // The colour is written into the shared material object, so whatever else uses that same object
  // changes with it.
  const std::shared_ptr<engine::Material>& material = renderer->sharedMaterial();
  if (!material) {
    Missing("the body renderer has no material", kMaterial);
    return;
  }
  material->color = color;
}

// ---------------------------------------------------------------- reset

void Enemy::_Reset(int level) {
  if (level >= 0) m_EnemyParam.level = level;
  // Undoes the shorter delay a draw leaves behind; BattleLose itself does not choose a delay.
  m_animDelay = kLoseDelay;
  m_isLose = false;
  if (engine::Collider* c = m_collider.get()) {
    c->SetEnabled(true);
  } else {
    Missing("the collider (m_collider) is not set", kCollider);
  }
  engine::Transform* model = m_modelTransform.get();
  if (model) {
    model->SetRotation(engine::math::LookRotation(Vector3(0.0f, 0.0f, -1.0f)));
  } else {
    Missing("the model (m_modelTransform) is not set", kModel);
  }
  m_count = 0.0f;
  m_moveVector = Vector3(0.0f);
  // Only marks the state; the colour is applied when the next update runs Init.
  SetState(State::Init);

  // Shown before the idle request: a hidden character drops its requests.
  LevelUi* badge = m_levelUi.get();
  if (badge) {
    badge->gameObject().SetActive(true);
  } else {
    Missing("the level badge (m_levelUi) is not set", kLevelUi);
  }
  gameObject().SetActive(true);
  RequestAnimation(AnimState::Idle, false, true, nullptr);

  // The level that stands after the reset: a negative argument keeps the present one, and the
  // size and the badge follow that, not the argument.
  const int shown = m_EnemyParam.level;
  const PlayerParam* param = m_playerParam.get();
  const engine::AnimationCurve* curve = param ? param->AddScale().get() : nullptr;
  if (!curve) {
    Missing("the size-by-level curve (m_playerParam's AddScale) is not set", kScaleCurve);
  } else if (model) {
    SizeForLevel(*model, *curve, shown);
  }

  if (badge) {
    if (!HangUnderGameUi(badge->transform())) {
      Missing("the game's overlay root (GameMain's GameUi) is missing", kGameUi);
    }
    if (!m_levelUiTarget)
      Missing("the badge's target (m_levelUiTarget) is not set", kLevelUiTarget);
    badge->Init(m_levelUiTarget.get(), shown);
  }
}

// ---------------------------------------------------------------- states

Enemy::State Enemy::Init() {
  // Without a palette colour the material keeps the one it has, and the enemy goes on to Move all
  // the same.
  engine::Color c;
  if (PaletteColor(c)) SetColor(c);
  return State::Move;
}

Enemy::State Enemy::Move() { return State::none; }

Enemy::State Enemy::Battle() { return State::none; }

Enemy::State Enemy::BattleAttack() {
  if (FirstFrame(State::BattleAttack)) {
    // The callback holds a Ref and not a bare pointer, because the enemy may be destroyed before
    // the animation ends.
    engine::Ref<Enemy> self(this);
    RequestAnimation(AnimState::Attack_1, true, true, [self] {
      if (Enemy* e = self.get()) e->BattleAttackAfter();
    });
    TakeBattleStart();
    m_count = 0.0f;
  }
  // Runs every frame, not just on entry; the state itself never ends the attack, so a change must
  // come from outside.
  Turn();
  return State::none;
}

Enemy::State Enemy::BattleLose() {
  if (FirstFrame(State::BattleLose)) {
    TakeBattleStart();
    m_count = 0.0f;
    m_isLose = false;
  }
  Turn();
  // The timer keeps growing after the delay has passed, so m_isLose is what limits Death to one
  // call per loss.
  if (!m_isLose && m_count > m_animDelay) Death();
  return State::none;
}

Enemy::State Enemy::BattleDraw() {
  if (FirstFrame(State::BattleDraw)) {
    m_isMove = false;
    TakeBattleStart();
    m_count = 0.0f;
    // Set here for the BattleLose that follows, which starts its own count from zero.
    m_animDelay = kDrawLoseDelay;
  }
  Turn();
  return m_count > kDrawLength ? State::BattleLose : State::none;
}

Enemy::State Enemy::Success() { return State::none; }

Enemy::State Enemy::Goal() { return State::none; }

// ---------------------------------------------------------------- the fight

void Enemy::TakeBattleStart() {
  // The root's facing, not the model's: the model snaps to it and turns to the player from there.
  m_battlestart = transform().rotation();
}

void Enemy::Turn() {
  // Advanced before the checks below, because BattleLose and BattleDraw time themselves by it even
  // when there is nothing to turn.
  m_count += engine::Time::deltaTime();
  engine::Transform* model = m_modelTransform.get();
  if (!model) {
    Missing("the model (m_modelTransform) is not set", kModel);
    return;
  }
  game::Player* opponent = m_battleTarget.get();
  if (!opponent) {
    Missing("a fight without an opponent (BattleTarget)", kOpponent);
    return;
  }
  Vector3 toward = opponent->transform().position() - transform().position();
  if (engine::math::Normalized(toward) == Vector3(0.0f)) return;  // on top of it: no way to face
  Quaternion look = engine::math::LookRotation(toward);
  // The turn takes one second: at 0.25 the model has covered a quarter of the angle, and from 1 on
  // it faces the opponent fully.
  model->SetRotation(engine::math::Slerp(m_battlestart, look, engine::math::Clamp01(m_count)));
}

void Enemy::Death() {
  if (SoundPlayer* sound = SoundPlayer::Instance()) {
    sound->Play(SoundPlayer::SoundType::PlayerAttack1);
  }
  m_isLose = true;
  engine::Ref<Enemy> self(this);
  RequestAnimation(AnimState::Death, true, true, [self] {
    if (Enemy* e = self.get()) e->BattleLoseAfter();
  });

  game::Player* opponent = m_battleTarget.get();
  engine::Transform* opponentModel = opponent ? opponent->ModelTransfrom() : nullptr;
  // Only the effect depends on the opponent; the death animation has been requested by now and
  // still runs its course.
  if (!opponentModel) {
    Missing("the opponent has no model: no hit effect", kOpponentModel);
    return;
  }
  if (ParticleMain* particles = ParticleMain::Instance()) {
    // Grows with the enemy: a root scale of 1.2 gives an effect scale of 6.
    const float k = kDeathEffectScale * transform().localScale().x;
    particles->StartParticle(ParticleMain::ParticleType::PlayerAttack,
                             opponentModel->position() + opponentModel->forward(),
                             opponentModel->rotation(), Vector3(k));
  }
}

void Enemy::BattleAttackAfter() { RequestAnimation(AnimState::Happy, false, false, nullptr); }

// The badge is hidden by its own call because it hangs under the overlay root, not under the
// enemy, and would otherwise stay on screen.
void Enemy::BattleLoseAfter() {
  if (LevelUi* badge = m_levelUi.get()) {
    badge->gameObject().SetActive(false);
  } else {
    Missing("the level badge (m_levelUi) is not set", kLevelUi);
  }
  gameObject().SetActive(false);
}

void Enemy::RequestAnimation(AnimState state, bool lock, bool force,
                             std::function<void()> callback) {
  AnimController* anim = m_animController.get();
  // With no controller the callback is dropped as well, so steps that wait on it, such as hiding
  // the enemy after a loss, do not happen.
  if (!anim) {
    Missing("the animation controller (m_animController) is not set", kAnimController);
    return;
  }
  anim->SetAnimation(state, lock, force, kTransition, std::move(callback), 0.0f, false, false);
}

}  // namespace game
