/*
 * Runs the boss through a table of state handlers: _Update steps the table and passes the returned
 * state to SetState, with none meaning "stay". EnterBattle picks the branch by comparing levels. A
 * draw or a boss win then runs on by itself, ended by animation callbacks, while a boss that is to
 * be knocked back rests until ChangeState puts it into BattleBlow. From there flight, landing and
 * the request to clear the stage follow in order. The states share one timer, m_count, so a state
 * that waits on it starts it from 0. The trigger zone asks the player first and switches game
 * state and camera after a yes.
 */
#include "game/opponents/last_boss.h"

#include "game/effects/particle_main.h"
#include "game/flow/game_events.h"
#include "game/flow/game_main.h"
#include "game/flow/log_once.h"
#include "game/flow/state_table.h"
#include "game/opponents/break_walls.h"
#include "game/player/player.h"
#include "game/screens/camera_main.h"
#include "game/screens/level_ui.h"

namespace game {

using engine::Vector3;
using AnimState = AnimController::AnimState;

namespace {

// Passed with every request of the boss. For a locking request the controller also uses it as its
// completion margin, so an attack counts as finished at normalized time 1 - 0.1 = 0.9.
constexpr float kTransition = 0.1f;
constexpr float kDrawDeathDelay = 0.9f;  // the death's start delay once a draw has begun
constexpr float kDrawLength = 0.4f;      // BattleDraw, before it passes to BattleLose
constexpr float kClearDelay = 2.0f;      // from the landing to the cleared stage
constexpr float kLandingEffectScale = 3.0f;

// One bit for each kind of problem, collected in reportedMissing_. Places that lack the same thing
// share a bit: _Reset and Landing both use kModel, so whichever meets the gap first writes the
// line.
enum Missing : unsigned {
  kAnimController = 1u << 0,
  kModel = 1u << 1,
  kWalls = 1u << 2,
  kLevelUi = 1u << 3,
  kLevelUiTarget = 1u << 4,
  kScaleCurve = 1u << 5,
  kGameUi = 1u << 6,
  kCamera = 1u << 7,
  kGameMain = 1u << 8,
  kSpeed = 1u << 9,
  kState = 1u << 10,
  kMoveTarget = 1u << 11,
};

// The zone keeps its own reportedMissing_, so these values may overlap with the boss's bits above.
enum TriggerMissing : unsigned {
  kTriggerBoss = 1u << 0,
  kTriggerPlayer = 1u << 1,
  kTriggerGameMain = 1u << 2,
  kTriggerCamera = 1u << 3,
};

// Null without a GameMain as well as without a camera in it; callers treat both cases alike.
CameraMain* SceneCamera() {
  GameMain* gm = GameMain::Instance();
  return gm ? gm->CameraMain() : nullptr;
}

}  // namespace

const char* LastBoss::StateName(State s) {
  // Indexed by the state's number, so the order must follow the enum: BattleBlow is 7 and finds
  // the eighth entry. A new state needs its name at the same place here and its handler in Awake's
  // table.
  static const char* const kNames[] = {"none",           "Init",         "Wait",       "Battle",
                                       "BattleWait",     "BattleAttack", "BattleLose", "BattleBlow",
                                       "BattleBlowStop", "BattleAfter",  "BattleDraw", "SuccessAct",
                                       "Goal",           "MAX"};
  int v = static_cast<int>(s);
  return (v >= 0 && v <= static_cast<int>(State::MAX)) ? kNames[v] : "?";
}

void LastBoss::Missing(const char* what, unsigned bit) const {
  if (!FirstTime(reportedMissing_, bit)) return;
  engine::Log::Error(engine::Format("LastBoss '{0}': {1}", gameObject().name(), what));
}

void LastBoss::Awake() {
  // The member starts as Init, and SetState ignores a change to the present state. Going through
  // none first makes the start in Init a real, reported change.
  m_state = State::none;
  SetState(State::Init);
  // Entry i handles the state with number i; none has no handler.
  m_func = {nullptr,
            &LastBoss::Init,
            &LastBoss::Wait,
            &LastBoss::Battle,
            &LastBoss::BattleWait,
            &LastBoss::BattleAttack,
            &LastBoss::BattleLose,
            &LastBoss::BattleBlow,
            &LastBoss::BattleBlowStop,
            &LastBoss::BattleAfter,
            &LastBoss::BattleDraw,
            &LastBoss::SuccessAct,
            &LastBoss::Goal};
}

void LastBoss::Update() { _Update(); }

void LastBoss::_Update() {
  const State next = StepStateTable(*this, m_func, m_state, m_beforeState);
  if (next != State::none) SetState(next);  // the same state again changes nothing
}

void LastBoss::SetState(State next) {
  // Asking for the present state neither reports anything nor touches m_beforeState, so a state's
  // entry actions are not run a second time by such a request.
  if (next == m_state) return;
  ReportStateChange("LastBoss", gameObject().name(), StateName(m_state), StateName(next));
  m_state = next;
}

void LastBoss::ChangeState(State state) {
  if (!IsStateValue(state)) {
    Missing("ChangeState with a value that is not a state", kState);
    return;
  }
  SetState(state);
}

// The player reads this once, when it accepts the fight, and walks to that stored point; a spot
// moved later is not followed.
engine::Vector3 LastBoss::MovePos() const {
  if (engine::Transform* t = m_moveTarget.get()) return t->position();
  Missing("the character's spot (m_moveTarget) is not set", kMoveTarget);
  return transform().position();
}

// ---------------------------------------------------------------- set-up and the fight's start

void LastBoss::_Reset(int level) {
  if (level > 0) m_level = level;

  if (LevelUi* badge = m_levelUi.get()) {
    badge->gameObject().SetActive(true);
    // A failure here is only logged: the badge is still given its target and level below.
    if (!HangUnderGameUi(badge->transform())) {
      Missing("the game's overlay root (GameMain's GameUi) is missing", kGameUi);
    }
    if (!m_levelUiTarget)
      Missing("the badge's target (m_levelUiTarget) is not set", kLevelUiTarget);
    badge->Init(m_levelUiTarget.get(), m_level);
  } else {
    Missing("the level badge (m_levelUi) is not set", kLevelUi);
  }

  const PlayerParam* param = m_playerParam.get();
  // A missing tuning object and a tuning object without a curve both end as a null curve and share
  // one message.
  const engine::AnimationCurve* curve = param ? param->AddScale().get() : nullptr;
  engine::Transform* model = m_modelTransform.get();
  if (!curve) {
    Missing("the size-by-level curve (m_playerParam's AddScale) is not set", kScaleCurve);
  } else if (!model) {
    Missing("the model (m_modelTransform) is not set", kModel);
  } else {
    // Sized from m_level, so the new level has to be stored before this point.
    SizeForLevel(*model, *curve, m_level);
  }
  m_count = 0.0f;
  // Brings the boss back after BattleLoseAfter has hidden it at the end of a death.
  gameObject().SetActive(true);
}

// Called by the player's BossBattleRot once its turn is done. With the boss at 10, a player at 12
// leads to BattleWait, one at 10 to BattleDraw and one at 8 to BattleAttack.
void LastBoss::EnterBattle(int playerLevel) {
  if (LevelUi* badge = m_levelUi.get()) {
    badge->gameObject().SetActive(false);
  } else {
    Missing("the level badge (m_levelUi) is not set", kLevelUi);
  }
  if (m_level < playerLevel) {
    SetState(State::BattleWait);
  } else if (m_level == playerLevel) {
    SetState(State::BattleDraw);
  } else {
    SetState(State::BattleAttack);
  }
}

// ---------------------------------------------------------------- states

LastBoss::State LastBoss::Init() { return State::Wait; }

// Stays here until EnterBattle or ChangeState moves the boss on.
LastBoss::State LastBoss::Wait() { return State::none; }

LastBoss::State LastBoss::Battle() { return State::none; }

// Holds the boss still during the player's wind-up; the player's blow ends it with
// ChangeState(BattleBlow).
LastBoss::State LastBoss::BattleWait() { return State::none; }

LastBoss::State LastBoss::BattleAttack() {
  if (FirstFrame(State::BattleAttack)) {
    // The callback runs later, from the controller's update, so it holds a Ref and checks it
    // instead of relying on this.
    engine::Ref<LastBoss> self(this);
    // Forced, so neither a repeat nor a running lock holds the attack back; locked, so that
    // BattleAttackAfter runs when the attack has played out.
    RequestAnimation(AnimState::Attack_1, true, true, [self] {
      if (LastBoss* b = self.get()) b->BattleAttackAfter();
    });
    m_count = 0.0f;
  }
  m_count += engine::Time::deltaTime();
  return State::none;
}

LastBoss::State LastBoss::BattleLose() {
  if (FirstFrame(State::BattleLose)) {
    // The attack has to be requested before the death. The death request sets a lock at once, even
    // though its cross-fade is delayed, and an unforced attack sent after it would be held back.
    RequestAnimation(AnimState::Attack_1, false, false, nullptr);
    engine::Ref<LastBoss> self(this);
    // During the delay the attack stays visible. The controller waits for the Death state itself
    // to play out, so the delay cannot trigger the callback early.
    RequestAnimation(
        AnimState::Death, true, true,
        [self] {
          if (LastBoss* b = self.get()) b->BattleLoseAfter();
        },
        m_deathAnimDelay);
    m_count = 0.0f;
  }
  m_count += engine::Time::deltaTime();
  return State::none;
}

LastBoss::State LastBoss::BattleBlow() {
  // Sets the stop position that the arrival test below reads, so it must run before the first
  // move.
  if (FirstFrame(State::BattleBlow)) FlightStart();

  engine::Transform& root = transform();
  Vector3 pos = root.position();
  bool arrived;
  if (m_blowVelo > 0.0f) {
    // Only z changes; x and y stay as they were. At the default 10 units per second a frame of
    // 0.02 s moves the boss 0.2 units.
    pos.z += m_blowVelo * engine::Time::deltaTime();
    arrived = m_blowTargetPos.z < pos.z;
  } else {
    // A flight that never moves forward would never end.
    Missing("the knock-back speed (m_blowVelo) is not positive: the boss stops at once", kSpeed);
    arrived = true;
  }
  // Takes back the overshoot: with the stop at z 50, a step to 50.1 ends at 50. While the boss
  // waits for the walls it steps over and is put back again in each frame.
  if (arrived) pos.z = m_blowTargetPos.z;
  root.SetPosition(pos);
  if (!arrived) return State::none;
  // The row breaks one wall a frame. A flight fast enough to pass several walls in its last
  // frames waits for them, so the landing (time scale back to 1) comes after the last break's
  // slow motion and never before it.
  game::BreakWalls* walls = m_breakWalls.get();
  if (walls && walls->HasWallToBreak()) return State::none;
  return State::BattleBlowStop;
}

LastBoss::State LastBoss::BattleBlowStop() {
  // Also sets m_count to 0, so the wait below starts at the landing.
  if (FirstFrame(State::BattleBlowStop)) Landing();
  // Tested before this frame's time is added, so the request goes out one frame after the count
  // has passed 2 s.
  if (m_count > kClearDelay) {
    if (GameMain* gm = GameMain::Instance()) {
      gm->ChangeState(GameMain::GameState::Success);
    } else {
      Missing("no GameMain to clear the stage", kGameMain);
    }
    // Left even without a GameMain, so the request is made once per landing.
    return State::BattleAfter;
  }
  m_count += engine::Time::deltaTime();
  return State::none;
}

LastBoss::State LastBoss::BattleAfter() { return State::none; }

LastBoss::State LastBoss::BattleDraw() {
  if (FirstFrame(State::BattleDraw)) {
    m_count = 0.0f;
    // Replaces the default 1.2 s that BattleLose hands to the death request.
    m_deathAnimDelay = kDrawDeathDelay;
  }
  m_count += engine::Time::deltaTime();
  // The death delay starts counting in BattleLose, so the death begins about 0.4 + 0.9 = 1.3 s
  // after the draw.
  return m_count > kDrawLength ? State::BattleLose : State::none;
}

LastBoss::State LastBoss::SuccessAct() { return State::none; }

LastBoss::State LastBoss::Goal() { return State::none; }

// ---------------------------------------------------------------- the flight

void LastBoss::FlightStart() {
  GameMain* gm = GameMain::Instance();
  // Hides the whole overlay, not just the boss's badge, for the flight.
  if (engine::Transform* ui = gm ? gm->GameUi() : nullptr) {
    ui->gameObject().SetActive(false);
  } else {
    Missing("the game's overlay root (GameMain's GameUi) is missing", kGameUi);
  }
  // Requested without a lock, so the BlowEnd of the landing can follow at any moment.
  RequestAnimation(AnimState::BlowStart, false, false, nullptr);
  if (game::BreakWalls* walls = m_breakWalls.get()) {
    // The row gets the boss's level before it is asked where the flight ends. The answer is copied
    // once and holds for the whole flight.
    walls->BossLevel(m_level);
    m_blowTargetPos = walls->BlowTargetPos();
  } else {
    Missing("the wall row (m_breakWalls) is not set: the boss lands where it stands", kWalls);
    // With the stop at its own position, the first step forward already counts as arrival.
    m_blowTargetPos = transform().position();
  }
  if (CameraMain* cam = SceneCamera()) {
    // Follows the root, which is the transform BattleBlow moves.
    cam->SetTarget(&transform());
    cam->CurrentCameraMode(CameraMain::CameraMode::Blow);
  } else {
    Missing("no camera (GameMain's CameraMain) to follow the flight", kCamera);
  }
}

void LastBoss::Landing() {
  RequestAnimation(AnimState::BlowEnd, false, false, nullptr);
  m_blowstartQuat = transform().rotation();
  m_count = 0.0f;
  engine::Transform* model = m_modelTransform.get();
  if (!model) Missing("the model (m_modelTransform) is not set", kModel);
  // Two units above and one unit further along the course than the model: a model at (0, 0, 50)
  // gives (0, 2, 51).
  const Vector3 at = (model ? model->position() : transform().position()) +
                     Vector3(0.0f, 2.0f, 0.0f) + Vector3(0.0f, 0.0f, 1.0f);
  if (ParticleMain* particles = ParticleMain::Instance()) {
    particles->StartParticle(ParticleMain::ParticleType::WallBreak, at,
                             Vector3(kLandingEffectScale));
  }
  if (CameraMain* cam = SceneCamera()) {
    cam->CurrentCameraMode(CameraMain::CameraMode::BlowAfter);
  } else {
    Missing("no camera (GameMain's CameraMain) to follow the flight", kCamera);
  }
  // The wait in BattleBlowStop counts game time; at a time scale of 0.5 its 2 s would last 4 s on
  // the clock.
  engine::Time::SetTimeScale(1.0f);
}

// The controller releases its lock before it calls back, so this unforced request is not held.
void LastBoss::BattleAttackAfter() { RequestAnimation(AnimState::Happy, false, false, nullptr); }

void LastBoss::BattleLoseAfter() { gameObject().SetActive(false); }

void LastBoss::RequestAnimation(AnimState state, bool lock, bool force,
                                std::function<void()> callback, float delay) {
  AnimController* anim = m_animController.get();
  if (!anim) {
    Missing("the animation controller (m_animController) is not set", kAnimController);
    // The callback is dropped with the request, so the step that would follow the animation does
    // not run.
    return;
  }
  // Root motion stays off, leaving the boss's position to the code of the flight.
  anim->SetAnimation(state, lock, force, kTransition, std::move(callback), delay, false, false);
}

// ---------------------------------------------------------------- the trigger zone

void LastBossTrigger::Missing(const char* what, unsigned bit) {
  if (!FirstTime(reportedMissing_, bit)) return;
  engine::Log::Error(engine::Format("LastBossTrigger '{0}': {1}", gameObject().name(), what));
}

void LastBossTrigger::OnTriggerEnter(engine::Collider& other) {
  // Other objects that enter, such as enemies, are ignored.
  if (!other.gameObject().CompareTag(GameMain::PLAYER_TAG)) return;
  LastBoss* boss = m_lastBoss.get();
  if (!boss) {
    Missing("the boss (m_lastBoss) is not set: no boss fight", kTriggerBoss);
    return;
  }
  game::Player* player = other.gameObject().GetComponent<game::Player>();
  if (!player) {
    Missing("an object tagged Player without a Player entered", kTriggerPlayer);
    return;
  }
  // A player that refuses the zone (its boss fight has begun, or a lost or drawn fight is ending
  // the run) keeps the game's state and the camera where they are.
  if (!player->TriggerLastBoss(boss)) return;
  GameMain* gm = GameMain::Instance();
  if (gm) {
    gm->ChangeState(GameMain::GameState::BossBattle);
  } else {
    Missing("no GameMain to start the boss fight", kTriggerGameMain);
  }
  // Also null without a GameMain. The player has accepted by now, so the fight goes on even if
  // game state or camera could not be switched.
  if (CameraMain* cam = gm ? gm->CameraMain() : nullptr) {
    cam->CurrentCameraMode(CameraMain::CameraMode::Boss);
  } else {
    Missing("no camera (GameMain's CameraMain) to frame the fight", kTriggerCamera);
  }
}

}  // namespace game
