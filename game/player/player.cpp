/*
 * Runs the player's side of the game: steering, pickups, fights with enemies and the fight with
 * the boss. Update steps one state handler, and the handlers leave m_isMove and m_moveVector for
 * FixedUpdate, which moves the body. Contacts compare levels and set the states of both fighters;
 * animation callbacks then finish an attack or a death. m_timeCount serves as turn progress and as
 * a timer, so it goes back to 0 before each use. Outside a reset, level changes go through
 * SetLevel, which also updates body, colour, size, effect and badge.
 */
#include "game/player/player.h"

#include <string>

#include "game/effects/particle_main.h"
#include "game/effects/sound_player.h"
#include "game/flow/game_events.h"
#include "game/flow/game_input.h"
#include "game/flow/game_main.h"
#include "game/flow/log_once.h"
#include "game/flow/state_table.h"
#include "game/opponents/break_walls.h"
#include "game/opponents/enemy.h"
#include "game/opponents/last_boss.h"
#include "game/screens/level_ui.h"
#include "game/stage/dumbbell.h"
#include "game/stage/stage.h"

namespace game {

using engine::Quaternion;
using engine::Vector3;
using Anim = AnimController::AnimState;

namespace {

constexpr float kTransition = 0.1f;
constexpr float kLoseDelay = 0.75f;      // a beaten character stands this long before it dies
constexpr float kDrawLoseDelay = 0.55f;  // the same after a draw
constexpr float kDrawLength = 0.8f;      // a draw's attack before the character gives in
constexpr float kArrival = 0.5f;         // close enough to the spot in front of the boss
constexpr float kBossTurnRate = 2.0f;    // the turn to the boss takes half a second
// At half speed the wind-up of 1.2 s of game time below takes 2.4 s on the clock.
constexpr float kStrikeTimeScale = 0.5f;
constexpr float kStrikeWindUp = 1.2f;  // game time from the strike's start to the blow
constexpr float kStrikeEffectScale = 5.0f;
constexpr float kDeathEffectScale = 3.0f;
constexpr float kColorActDuration = 1.0f;
const Vector3 kDeathEffectOffset{0.0f, 1.0f, 0.0f};
const Vector3 kUp{0.0f, 1.0f, 0.0f};

// Each missing piece is logged once.
enum MissingBit : unsigned {
  kNoRigidbody = 1u << 0,
  kNoModel = 1u << 1,
  kNoParam = 1u << 2,
  kNoBadge = 1u << 3,
  kNoController = 1u << 4,
  kNoGame = 1u << 5,
  kNoStage = 1u << 6,
  kNoMaterial = 1u << 7,
  kNoCollider = 1u << 8,
  kNoSizeCurve = 1u << 9,
  kNoColors = 1u << 10,
  kNoModelEntry = 1u << 11,
  kNoEnemyComponent = 1u << 12,
  kNoDumbbellComponent = 1u << 13,
  kNoBoss = 1u << 14,
  kNoWalls = 1u << 15,
  kNoInput = 1u << 16,
};

const char* OutcomeName(Player::Game g) {
  switch (g) {
    case Player::Game::win:
      return "win";
    case Player::Game::draw:
      return "draw";
    case Player::Game::lose:
      return "lose";
  }
  return "?";
}

// Seen from the player: 5 against 4 is a win, 5 against 5 a draw and 4 against 5 a loss.
Player::Game Outcome(int playerLevel, int opponentLevel) {
  if (playerLevel > opponentLevel) return Player::Game::win;
  if (playerLevel == opponentLevel) return Player::Game::draw;
  return Player::Game::lose;
}

}  // namespace

const char* Player::StateName(State s) {
  // Indexed by the state's number, so names must stay in the order of the enum.
  static const char* const kNames[] = {"none",
                                       "Init",
                                       "Move",
                                       "Battle",
                                       "BattleAttack",
                                       "BattleLose",
                                       "BattleDraw",
                                       "BossBattleMove",
                                       "BossBattleRot",
                                       "BossBattleAttack",
                                       "BossBattleLose",
                                       "BossBattleDraw",
                                       "BossBattleAfter",
                                       "Success",
                                       "Goal",
                                       "MAX"};
  int v = static_cast<int>(s);
  return (v >= 0 && v <= static_cast<int>(State::MAX)) ? kNames[v] : "?";
}

// ---------------------------------------------------------------- lifecycle

void Player::Awake() {
  m_level = 1;
  // Entry i handles the state with number i, so the order here must match the enum too; none has
  // no handler.
  m_func = {nullptr,
            &Player::Init,
            &Player::Move,
            &Player::Battle,
            &Player::BattleAttack,
            &Player::BattleLose,
            &Player::BattleDraw,
            &Player::BossBattleMove,
            &Player::BossBattleRot,
            &Player::BossBattleAttack,
            &Player::BossBattleLose,
            &Player::BossBattleDraw,
            &Player::BossBattleAfter,
            &Player::Success,
            &Player::Goal};
  m_state = State::Init;
  // The state is assigned directly above, without SetState, so the start is reported by hand as a
  // change from none.
  ReportStateChange("Player", gameObject().name(), StateName(State::none), StateName(m_state));
}

void Player::Update() {
  if (GameMain* game = Flow()) {
    // Tested before the handler runs, so a cleared stage takes the player to Goal from whatever
    // state it is in. Later frames repeat the call, which then changes nothing.
    if (game->IsSuccess()) SetState(State::Goal);
  }
  _Update();
}

void Player::_Update() {
  const State next = StepStateTable(*this, m_func, m_state, m_beforeState);
  if (next != State::none) SetState(next);  // the same state again changes nothing
}

void Player::FixedUpdate() {
  engine::Rigidbody* body = m_rigidbody.get();
  if (!body) {
    Missing("the rigid body (m_rigidbody)", kNoRigidbody);
    return;
  }
  if (m_isMove) {
    // Without the tuning the speed stays 0 and the body remains where it is.
    float speed = 0.0f;
    if (m_playerParam) {
      speed = m_playerParam->MoveSpeedRate();
    } else {
      Missing("the tuning (m_playerParam)", kNoParam);
    }
    // m_moveVector has length 1, or 0 without a direction, so the tuning alone sets the pace and a
    // diagonal is no faster than a straight line.
    body->SetPosition(body->position() + m_moveVector * speed * engine::Time::deltaTime());
    // A slide back at its exact start has no direction: the model keeps its facing.
    if (m_moveVector != Vector3(0.0f)) {
      if (engine::Transform* model = m_modelTransform.get()) {
        model->SetRotation(engine::math::LookRotation(m_moveVector, kUp));
      } else {
        Missing("the shown model (m_modelTransform)", kNoModel);
      }
    }
  }
  // Done while standing as well: the root is kept unrotated, and facing belongs to the model
  // alone. This is why turns are applied to m_modelTransform and not to the root.
  body->SetRotation(Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
}

void Player::OnTriggerEnter(engine::Collider& other) {
  engine::GameObject& go = other.gameObject();
  // Anything with another tag is ignored here; the boss's zone reaches the player through
  // TriggerLastBoss instead.
  if (go.CompareTag(GameMain::ENEMY_TAG)) {
    if (Enemy* enemy = go.GetComponent<Enemy>()) {
      TriggerEnemy(enemy);
    } else {
      Missing("the Enemy component of an object tagged \"Enemy\"", kNoEnemyComponent);
    }
  } else if (go.CompareTag(GameMain::DUMBBELL_TAG)) {
    if (Dumbbell* dumbbell = go.GetComponent<Dumbbell>()) {
      TriggerDumbbell(dumbbell);
    } else {
      Missing("the Dumbbell component of an object tagged \"Dumbbell\"", kNoDumbbellComponent);
    }
  }
}

void Player::OnDestroy() {
  // Nobody else would end the slow motion: the blow never comes.
  if (m_state == State::BossBattleAttack && engine::Runtime::HasCurrent()) {
    engine::Time::SetTimeScale(1.0f);
  }
}

// ---------------------------------------------------------------- operations

void Player::_Reset() {
  if (engine::Collider* c = m_collider.get()) {
    c->SetEnabled(true);
  } else {
    Missing("the collider (m_collider)", kNoCollider);
  }
  // A strike cut short would leave the game in slow motion.
  if (m_state == State::BossBattleAttack) engine::Time::SetTimeScale(1.0f);
  // Must follow the slow-motion test above, which still needs the old state.
  SetState(State::Init);
  m_isLose = false;
  m_isDraw = false;
  // A draw lowers this to 0.55 s; the next run starts with the normal delay again.
  m_animDelay = kLoseDelay;
  m_isMove = false;
  m_timeCount = 0.0f;
  m_moveVector = Vector3(0.0f);
  // Set directly, since SetLevel would also play the pickup effect. It has to be set before
  // ChangeColor, which picks the colour by level.
  m_level = 1;
  // Every body's badge target can take the badge's watch without allocating in play.
  if (LevelUi* badge = m_levelUi.get()) {
    for (const auto& entry : m_modelParam) badge->MakeRoomToFollow(entry.levelUiTarget.get());
  }
  // Back in the first body; after a death the character and its badge show again.
  ModelChange(0);
  gameObject().SetActive(true);
  // With false the dumbbells take the colour at once instead of over time.
  ChangeColor(false);
  if (LevelUi* badge = m_levelUi.get()) {
    badge->gameObject().SetActive(true);
    // Comes after ModelChange, which has pointed the badge at the first body.
    badge->Init(m_levelTarget.get(), m_level);
  } else {
    Missing("the level badge (m_levelUi)", kNoBadge);
  }
  // Has to come last: the controller drops requests while its character is hidden, and ModelChange
  // decides which controller is asked.
  RequestAnimation(Anim::Idle);
}

void Player::SetLevel(int level) {
  const std::shared_ptr<game::PlayerParam>& param = m_playerParam;
  if (!param) {
    Missing("the tuning (m_playerParam)", kNoParam);
    // The limits and thresholds come from the tuning, so without it the level stays unchanged.
    return;
  }
  const int before = m_level;
  // The inner max keeps the range valid if LevelMax is below 1. With a maximum of 50, a request
  // for 53 gives 50 and one for 0 gives 1.
  m_level = engine::math::Clamp(level, 1, std::max(1, param->LevelMax()));
  // Reported on a real change only, while the effect and the badge update below run in either
  // case.
  if (m_level != before) ReportEvent("level", {{"from", before}, {"to", m_level}});

  // Entry i is the lowest level of model i; the search stops at the first entry above the level.
  const std::vector<int>& thresholds = param->CharaModelParam();
  // The thresholds must ascend. With {1, 5, 10} and level 7, entry 5 selects model 1 and entry 10
  // ends the search. Entry 0 is not tested: model 0 is the fallback for low levels and for an
  // empty list.
  int model = 0;
  for (size_t i = 1; i < thresholds.size(); ++i) {
    if (thresholds[i] > m_level) break;
    model = static_cast<int>(i);
  }
  ModelChange(model);
  ChangeColor(true);

  // Read after ModelChange, which may have replaced the shown body; reading it earlier would size
  // the hidden one.
  engine::Transform* shown = m_modelTransform.get();
  if (shown) {
    if (const auto& curve = param->AddScale()) {
      SizeForLevel(*shown, *curve, m_level);
    } else {
      Missing("the size-by-level curve of the tuning", kNoSizeCurve);
    }
  } else {
    Missing("the shown model (m_modelTransform)", kNoModel);
  }
  if (ParticleMain* effects = ParticleMain::Instance()) {
    // Uses the scale the body has after resizing, so the effect grows with it.
    effects->StartParticle(ParticleMain::ParticleType::GetDumbbell, transform().position(),
                           shown ? shown->localScale() : Vector3(1.0f));
  }
  if (LevelUi* badge = m_levelUi.get()) {
    badge->ChangeLevel(m_level);
  } else {
    Missing("the level badge (m_levelUi)", kNoBadge);
  }
}

void Player::ChangeState(State state) {
  if (!IsStateValue(state)) {
    engine::Log::Error(
        engine::Format("Player.ChangeState: {0} is not a state", static_cast<int>(state)));
    return;
  }
  SetState(state);
}

// The return value tells the zone whether to switch the game state and the camera; it is true only
// when the player has entered BossBattleMove.
bool Player::TriggerLastBoss(game::LastBoss* boss) {
  if (!boss) {
    Missing("the boss handed over by its zone", kNoBoss);
    return false;
  }
  switch (m_state) {
    // The fight with the boss has begun already.
    case State::BossBattleMove:
    case State::BossBattleRot:
    case State::BossBattleAttack:
    case State::BossBattleLose:
    case State::BossBattleDraw:
    case State::BossBattleAfter:
    // A lost or drawn fight ends the run; the zone is no way out of it.
    case State::BattleLose:
    case State::BattleDraw:
      return false;
    // An attack on a beaten enemy does not stand in the way: the boss fight may start during it.
    default:
      break;
  }
  m_lastBoss = boss;
  m_lastMoveTarget = boss->MovePos();
  // The outcome is settled on entering the zone and kept through the walk; BossBattleRot picks the
  // player's next state from it.
  m_Game = Outcome(m_level, boss->GetLevel());
  ReportEvent("boss", {{"player_level", m_level},
                       {"boss_level", boss->GetLevel()},
                       {"outcome", std::string_view(OutcomeName(m_Game))}});
  SetState(State::BossBattleMove);
  return true;
}

// ---------------------------------------------------------------- touching things

void Player::TriggerEnemy(game::Enemy* enemy) {
  // A player that is already in a fight ignores further enemies, so m_battleTarget keeps naming
  // the present opponent until that fight is over.
  if (m_state != State::Move) return;
  switch (enemy->CurrentState()) {
    // Already fighting or dying: it has nothing more to give.
    case Enemy::State::BattleAttack:
    case Enemy::State::BattleLose:
    case Enemy::State::BattleDraw:
      return;
    default:
      break;
  }
  m_battleTarget = enemy;
  // The enemy learns its opponent before its battle state is set.
  enemy->BattleTarget(this);
  const int enemyLevel = enemy->GetLevel();
  const Game outcome = Outcome(m_level, enemyLevel);
  ReportEvent("fight", {{"enemy", std::string_view(enemy->gameObject().name())},
                        {"player_level", m_level},
                        {"enemy_level", enemyLevel},
                        {"outcome", std::string_view(OutcomeName(outcome))}});
  // The two sides get mirrored states: a player at 5 meeting an enemy at 3 goes to BattleAttack
  // and the enemy to BattleLose. Only the states are set here; the entry actions follow when each
  // side's handler runs.
  switch (outcome) {
    case Game::win:
      SetState(State::BattleAttack);
      enemy->ChangeState(Enemy::State::BattleLose);
      break;
    case Game::draw:
      enemy->ChangeState(Enemy::State::BattleDraw);
      SetState(State::BattleDraw);
      break;
    case Game::lose:
      enemy->ChangeState(Enemy::State::BattleAttack);
      SetState(State::BattleLose);
      break;
  }
}

void Player::TriggerDumbbell(game::Dumbbell* dumbbell) {
  // A dumbbell counts once, even if a second contact reaches it before it has gone.
  if (!dumbbell->IsActive()) return;
  ReportEvent("pickup", {{"id", std::string_view(dumbbell->gameObject().name())}});
  int gain = 0;
  if (m_playerParam) {
    gain = m_playerParam->DumbbellAddLevel();
  } else {
    Missing("the tuning (m_playerParam)", kNoParam);
  }
  // SetLevel limits the sum, so a pickup at the highest level still shows its effect but adds
  // nothing.
  SetLevel(m_level + gain);
  dumbbell->StartGetAct();
}

// ---------------------------------------------------------------- body

void Player::ModelChange(int modelType) {
  // Makes repeated calls cheap: SetLevel asks on each level change, and most thresholds are not
  // crossed.
  if (modelType == m_currentModeType) return;
  const int count = static_cast<int>(m_modelParam.size());
  if (modelType < 0 || modelType >= count) {
    Missing("a body model for every model threshold (m_modelParam)", kNoModelEntry);
    // The present body stays in use and m_currentModeType is unchanged, so a later call tries
    // again.
    return;
  }
  ChangeModelParam& next = m_modelParam[static_cast<size_t>(modelType)];
  engine::GameObject* nextModel = next.model.get();
  if (!nextModel) {
    Missing("a body model for every model threshold (m_modelParam)", kNoModelEntry);
    return;
  }
  // The new body's own rotation serves when no body was shown before; otherwise the old body's
  // facing replaces it, and the character does not jump round when it grows.
  Quaternion facing = nextModel->transform().rotation();
  // Guards the lookup, as the index may not name a body before the first change.
  if (m_currentModeType >= 0 && m_currentModeType < count) {
    if (engine::GameObject* old =
            m_modelParam[static_cast<size_t>(m_currentModeType)].model.get()) {
      facing = old->transform().rotation();
      old->SetActive(false);
    }
  }
  m_currentModeType = modelType;
  nextModel->SetActive(true);
  nextModel->transform().SetRotation(facing);
  // Turning and sizing work through this pointer, so from here on they act on the new body.
  m_modelTransform = &nextModel->transform();
  if (LevelUi* badge = m_levelUi.get()) {
    badge->SetTarget(next.levelUiTarget.get());
  } else {
    Missing("the level badge (m_levelUi)", kNoBadge);
  }
  // Later requests go to the new body's controller. A lock or callback pending in another
  // controller is not carried over.
  m_animController = next.animController;
}

void Player::ChangeColor(bool isAct) {
  if (!m_playerParam) {
    Missing("the tuning (m_playerParam)", kNoParam);
    return;
  }
  if (m_playerParam->m_colorData.empty()) {
    Missing("the colour table of the tuning", kNoColors);
    return;
  }
  const engine::Color color = m_playerParam->GetColor(m_level);
  // Levels that share a colour end here, leaving material and dumbbells alone.
  if (color == m_currentColor) return;
  m_currentColor = color;
  if (m_playerMaterial) {
    m_playerMaterial->color = color;
  } else {
    Missing("the body material (m_playerMaterial)", kNoMaterial);
  }
  GameMain* game = Flow();
  game::Stage* stage = game ? game->Stage() : nullptr;
  if (!stage) {
    // A missing game has already been logged by Flow, so only a game without a stage is reported
    // here.
    if (game) Missing("the stage (GameMain's m_stage)", kNoStage);
    return;
  }
  // SetLevel passes true and the dumbbells are given a duration of 1 s; a reset passes false.
  if (isAct) {
    stage->DumbbellSetColor(color, kColorActDuration);
  } else {
    stage->DumbbellSetColorImmediate(color);
  }
}

// ---------------------------------------------------------------- states

Player::State Player::Init() {
  GameMain* game = Flow();
  if (!game) return State::none;  // waits for the game, whose input steers
  // Points into the GameMain object. m_inputOwner is kept beside it so that Move can drop the
  // pointer once that object is gone.
  m_input = &game->GetGameInput();
  m_inputOwner = game;
  return State::Move;
}

Player::State Player::Move() {
  if (!m_inputOwner) m_input = nullptr;
  if (m_input) {
    // Fills m_moveVector with the raw screen slide, which is turned into a direction below: a
    // slide of (3, 4) becomes (0.6, 0, 0.8).
    m_isMove = m_input->GetSlide(m_moveVector);
  } else {
    Missing("the game's input", kNoInput);
    // Without input the character stops instead of walking on in its last direction.
    m_isMove = false;
  }
  // Screen x runs across the course, screen y along it; only the direction counts.
  if (m_isMove) m_moveVector = engine::math::Normalized({m_moveVector.x, 0.0f, m_moveVector.y});
  RequestAnimation(m_isMove ? Anim::Move : Anim::Idle);
  return State::none;
}

Player::State Player::Battle() { return State::none; }

Player::State Player::BattleAttack() {
  if (FirstFrame(State::BattleAttack)) {
    // Move no longer runs in this state, so the flag would otherwise keep its last value and
    // FixedUpdate would go on walking.
    m_isMove = false;
    engine::Ref<Player> self(this);
    // Locked, so BattleAttackAfter runs when the attack has played out, and that call is what
    // leads back to Move. Forced, so the attack starts over whatever is playing.
    RequestAnimation(Anim::Attack_1, true, true, [self] {
      if (Player* p = self.get()) p->BattleAttackAfter();
    });
    // The root never turns: the model faces +z for a moment, then turns to the enemy.
    m_battlestart = transform().rotation();
    m_timeCount = 0.0f;
  }
  Turn(EnemyRoot());
  return State::none;
}

// A lost fight, with an enemy or the boss: the character turns to `opponent` and, once the delay
// has passed, dies (once), the effect sized by `effectScaleX`.
Player::State Player::Lose(State self, engine::Transform* opponent, float effectScaleX) {
  if (FirstFrame(self)) {
    // After a draw the attack is still playing and is left to run; Idle would cut it off.
    if (!m_isDraw) RequestAnimation(Anim::Idle);
    m_isMove = false;
    // The turn blends from here, so the model starts from the way it faces now.
    if (engine::Transform* model = m_modelTransform.get()) m_battlestart = model->rotation();
    m_timeCount = 0.0f;
    m_isLose = false;
  }
  Turn(opponent);
  // The time test stays true once passed, so m_isLose is what keeps the death from starting again
  // in later frames.
  if (m_timeCount > m_animDelay && !m_isLose) StartDeath(effectScaleX);
  return State::none;
}

// A draw: the character attacks while it turns to `opponent`, then gives in to `lose`.
Player::State Player::Draw(State self, engine::Transform* opponent, State lose) {
  if (FirstFrame(self)) {
    RequestAnimation(Anim::Attack_1);
    // Tells Lose, which follows, that the attack is still running.
    m_isDraw = true;
    m_isMove = false;
    if (engine::Transform* model = m_modelTransform.get()) m_battlestart = model->rotation();
    m_timeCount = 0.0f;
    // Counts from the entry into the losing state, where m_timeCount starts again. The death
    // therefore begins about 0.8 + 0.55 = 1.35 s after the draw.
    m_animDelay = kDrawLoseDelay;
  }
  Turn(opponent);
  return m_timeCount > kDrawLength ? lose : State::none;
}

Player::State Player::BattleLose() {
  return Lose(State::BattleLose, EnemyRoot(), transform().localScale().x);
}

Player::State Player::BattleDraw() {
  return Draw(State::BattleDraw, EnemyRoot(), State::BattleLose);
}

Player::State Player::BossBattleMove() {
  Vector3 d = m_lastMoveTarget - transform().position();
  d.y = 0.0f;  // the walk is flat, so is the arrival: a spot above or below is still reached
  // A remaining offset of (0.3, 0.3) is about 0.42 long and counts as arrived. The margin matters
  // because a physics step can carry the body past the exact point.
  m_isMove = glm::length(d) > kArrival;
  if (m_isMove) {
    // FixedUpdate does the walking; the direction is computed anew here, so the path corrects
    // itself.
    m_moveVector = engine::math::Normalized(d);
    RequestAnimation(Anim::Move);
    return State::none;
  }
  RequestAnimation(Anim::Idle);
  // BossBattleRot has no first-frame step of its own, so its progress and starting rotation are
  // prepared here.
  m_timeCount = 0.0f;
  if (engine::Transform* model = m_modelTransform.get()) m_battlestart = model->rotation();
  return State::BossBattleRot;
}

Player::State Player::BossBattleRot() {
  engine::Transform* boss = BossRoot();
  if (!boss) {
    Missing("the boss (its zone's m_lastBoss)", kNoBoss);
    // Stays in this state and looks for the boss again in the next frame.
    return State::none;
  }
  // Here the count is progress from 0 to 1, not seconds: after 0.25 s it stands at 0.5, halfway
  // through the turn.
  m_timeCount += kBossTurnRate * engine::Time::deltaTime();
  engine::Transform* model = m_modelTransform.get();
  if (!model) Missing("the shown model (m_modelTransform)", kNoModel);
  Quaternion look =
      engine::math::LookRotation(boss->position() - (model ? model->position() : Vector3(0)), kUp);
  if (m_timeCount > 1.0f) {
    m_timeCount = 1.0f;
    // Sets the exact final facing, since the last blended step may stop short of it.
    if (model) model->SetRotation(look);
    // The boss picks its own branch in this call, before the player moves to the matching state
    // below.
    m_lastBoss->EnterBattle(m_level);
    switch (m_Game) {
      case Game::win:
        return State::BossBattleAttack;
      case Game::draw:
        return State::BossBattleDraw;
      case Game::lose:
        return State::BossBattleLose;
    }
    return State::none;
  }
  if (model) model->SetRotation(engine::math::Slerp(m_battlestart, look, m_timeCount));
  return State::none;
}

Player::State Player::BossBattleAttack() {
  if (FirstFrame(State::BossBattleAttack)) {
    engine::Time::SetTimeScale(kStrikeTimeScale);
    m_timeCount = 0.0f;
    RequestAnimation(Anim::Attack_1);
  }
  m_timeCount += engine::Time::deltaTime();
  // Counted in slowed game time; until it has passed, the state does nothing more.
  if (m_timeCount <= kStrikeWindUp) return State::none;

  // Ends the wind-up's slow motion before the boss takes off.
  engine::Time::SetTimeScale(1.0f);
  const float rootScale = transform().localScale().x;
  if (ParticleMain* effects = ParticleMain::Instance()) {
    engine::Transform* model = m_modelTransform.get();
    // Without a model the effect faces +z, the direction of an unrotated character.
    Quaternion facing = model ? model->rotation() : Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
    // Placed one unit in front of the character, in the direction the model faces.
    effects->StartParticle(ParticleMain::ParticleType::PlayerAttack,
                           transform().position() + engine::math::Forward(facing), facing,
                           Vector3(kStrikeEffectScale * rootScale));
  }
  if (SoundPlayer* sound = SoundPlayer::Instance())
    sound->Play(SoundPlayer::SoundType::PlayerAttack2);
  if (BreakWalls* walls = m_breakWalls.get()) {
    // Must come before BattleBlow is set: the boss's flight asks the row for its stop position on
    // its first frame.
    walls->PlayerLevel(m_level);
  } else {
    Missing("the boss's wall row (m_breakWalls)", kNoWalls);
  }
  if (game::LastBoss* boss = m_lastBoss.get()) {
    boss->ChangeState(LastBoss::State::BattleBlow);
  } else {
    Missing("the boss (its zone's m_lastBoss)", kNoBoss);
  }
  // The player's part is done. The boss's landing clears the stage, and Update then moves the
  // player to Goal.
  return State::BossBattleAfter;
}

Player::State Player::BossBattleLose() {
  engine::Transform* boss = BossRoot();
  // The effect is sized by the boss, who strikes the blow.
  return Lose(State::BossBattleLose, boss,
              boss ? boss->localScale().x : transform().localScale().x);
}

Player::State Player::BossBattleDraw() {
  return Draw(State::BossBattleDraw, BossRoot(), State::BossBattleLose);
}

Player::State Player::BossBattleAfter() { return State::none; }
Player::State Player::Success() { return State::none; }
Player::State Player::Goal() { return State::none; }

// ---------------------------------------------------------------- fights

void Player::BattleAttackAfter() {
  int bonus = 0;
  // A beaten enemy that is already gone gives no bonus, but SetLevel still runs with the present
  // level.
  if (Enemy* enemy = m_battleTarget.get()) bonus = enemy->GetAddLevel();
  SetLevel(m_level + bonus);
  // The boss's zone may have been entered during the attack: that fight goes on.
  if (m_state == State::BattleAttack) SetState(State::Move);
}

// The end of a lost or drawn fight, with an enemy or the boss alike, called when the death
// animation has played out.
void Player::BattleLoseAfter() {
  if (GameMain* game = Flow()) game->ChangeState(GameMain::GameState::Failed);
  gameObject().SetActive(false);
  if (LevelUi* badge = m_levelUi.get()) {
    // The badge is a separate object and is hidden on its own; _Reset shows both again.
    badge->gameObject().SetActive(false);
  } else {
    Missing("the level badge (m_levelUi)", kNoBadge);
  }
}

void Player::StartDeath(float effectScaleX) {
  engine::Ref<Player> self(this);
  // Forced and locked, so later unforced requests cannot replace the death before BattleLoseAfter
  // has been called.
  RequestAnimation(Anim::Death, true, true, [self] {
    if (Player* p = self.get()) p->BattleLoseAfter();
  });
  if (ParticleMain* effects = ParticleMain::Instance()) {
    effects->StartParticle(ParticleMain::ParticleType::EnemyAttack,
                           transform().position() + kDeathEffectOffset, transform().rotation(),
                           Vector3(kDeathEffectScale * effectScaleX));
  }
  // Stops Lose from calling this again while the death plays.
  m_isLose = true;
}

void Player::Turn(const engine::Transform* target) {
  // Advanced before the early return, because Lose and Draw use the count as their timer even when
  // there is nothing to turn to.
  m_timeCount += engine::Time::deltaTime();
  engine::Transform* model = m_modelTransform.get();
  if (!target || !model) return;
  Quaternion look = engine::math::LookRotation(target->position() - transform().position(), kUp);
  // The blend factor is the time in seconds: after 0.25 s the model has covered a quarter of the
  // turn, which is complete at 1 s.
  model->SetRotation(engine::math::Slerp(m_battlestart, look, m_timeCount));
}

// Null once the enemy is gone; Turn accepts that and leaves the model as it faces.
engine::Transform* Player::EnemyRoot() const {
  Enemy* enemy = m_battleTarget.get();
  return enemy ? &enemy->transform() : nullptr;
}

// Null without a boss. BossBattleRot checks for it, and BossBattleLose then sizes its effect by
// the player.
engine::Transform* Player::BossRoot() const {
  game::LastBoss* boss = m_lastBoss.get();
  return boss ? &boss->transform() : nullptr;
}

// ---------------------------------------------------------------- helpers

void Player::RequestAnimation(AnimController::AnimState state, bool lock, bool force,
                              std::function<void()> callback) {
  // Looked up for each request, since a model change swaps the controller.
  AnimController* controller = m_animController.get();
  if (!controller) {
    Missing("the shown model's animation controller (m_animController)", kNoController);
    return;
  }
  controller->SetAnimation(state, lock, force, kTransition, std::move(callback));
}

void Player::SetState(State next) {
  // Lets Update ask for Goal in every frame of a cleared stage without a new report each time.
  if (next == m_state) return;
  ReportStateChange("Player", gameObject().name(), StateName(m_state), StateName(next));
  m_state = next;
}

// Callers must handle null: the missing game is logged once, and they skip whatever needs it.
GameMain* Player::Flow() {
  GameMain* game = GameMain::Instance();
  if (!game) Missing("the game (GameMain)", kNoGame);
  return game;
}

void Player::Missing(const char* what, unsigned bit) {
  if (!FirstTime(reportedMissing_, bit)) return;
  // The text completes a sentence, so callers pass a noun phrase such as "the collider
  // (m_collider)".
  engine::Log::Error(std::string("Player: ") + what + " is not set");
}

}  // namespace game
