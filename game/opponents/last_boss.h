#pragma once
// The last boss at the end of the course, and the trigger zone in front of it. Entering the zone
// hands the boss to the player, who walks to the boss's marked spot, turns and calls EnterBattle
// with its level. A stronger player knocks the boss back along the course through the numbered
// walls, and the landing clears the stage; a stronger boss attacks and cheers; equal levels: the
// boss attacks and dies, and the player dies too.
//
// The flight: the boss moves along +z at m_blowVelo until it passes the wall row's stop position,
// stops there, and lands once the row has broken every wall that breaks (the row breaks one a
// frame, so a fast flight may wait a frame or two at the stop). The landing puts the time scale
// back to 1; more than 2 s of game time later the boss clears the stage (GameMain's Success).

#include <array>
#include <functional>
#include <memory>

#include "engine/engine.h"
#include "game/player/anim_controller.h"
#include "game/player/player_param.h"

namespace game {

class BreakWalls;
class LevelUi;

class LastBoss : public engine::Behaviour {
 public:
  enum class State : int32_t {
    none = 0,
    Init = 1,
    Wait = 2,
    Battle = 3,
    BattleWait = 4,
    BattleAttack = 5,
    BattleLose = 6,
    BattleBlow = 7,
    BattleBlowStop = 8,
    BattleAfter = 9,
    BattleDraw = 10,
    SuccessAct = 11,
    Goal = 12,
    MAX = 13,
  };
  using UPDATE_FUNC = State (LastBoss::*)();

  static const char* StateName(State s);

  // Design time.
  std::shared_ptr<game::PlayerParam> m_playerParam;  // for the size-by-level curve
  engine::Ref<AnimController> m_animController;
  engine::Ref<engine::Transform> m_modelTransform;
  // Knock-back speed along +z, units per second. A speed of 0 or less would never end the
  // flight: it is logged once and the boss is put at its stop position at once.
  float m_blowVelo = 10.0f;
  engine::Ref<engine::Transform> m_moveTarget;  // where the player stands for the fight
  engine::Ref<game::BreakWalls> m_breakWalls;
  int m_level = 10;
  engine::Ref<engine::Transform> m_levelUiTarget;
  engine::Ref<LevelUi> m_levelUi;

  // Shows the boss with `level` (0 or below keeps the present level), its badge and its size.
  // The state, the animation and the position stay as they are.
  void _Reset(int level);
  // The player has arrived and turned: hide the badge, then wait for its blow (player higher),
  // draw (equal) or attack (boss higher).
  void EnterBattle(int playerLevel);
  // The state alone; its entry actions run in its first frame.
  void ChangeState(State state);
  int GetLevel() const { return m_level; }
  State CurrentState() const { return m_state; }
  // The spot's world position; the boss's own without a spot (logged once).
  engine::Vector3 MovePos() const;
  game::BreakWalls* BreakWalls() const { return m_breakWalls.get(); }
  void _Update();

  void Awake() override;
  void Update() override;

 private:
  State Init();
  State Wait();
  State Battle();
  State BattleWait();
  State BattleAttack();
  State BattleLose();
  State BattleBlow();
  State BattleBlowStop();
  State BattleAfter();
  State BattleDraw();
  State SuccessAct();
  State Goal();

  void BattleAttackAfter();
  void BattleLoseAfter();

  void SetState(State next);  // every change of m_state goes here (it is reported)
  bool FirstFrame(State s) const { return m_beforeState != s; }
  void FlightStart();
  void Landing();
  void RequestAnimation(AnimController::AnimState state, bool lock, bool force,
                        std::function<void()> callback, float delay = 0.0f);
  void Missing(const char* what, unsigned bit) const;

  engine::Quaternion m_blowstartQuat{1.0f, 0.0f, 0.0f, 0.0f};
  float m_deathAnimDelay = 1.2f;
  engine::Vector3 m_blowTargetPos{0.0f};
  State m_state = State::Init;
  State m_beforeState = State::none;
  std::array<UPDATE_FUNC, static_cast<size_t>(State::MAX)> m_func{};
  float m_count = 0.0f;
  mutable unsigned reportedMissing_ = 0;  // each missing reference is logged once
};

// The trigger zone on the course in front of the boss, beside a trigger collider: the player
// entering it starts the boss fight (game state BossBattle, camera mode Boss) when the player
// takes it up; a player whose boss fight has begun, or whose lost or drawn fight is ending the
// run, refuses it and nothing switches.
class LastBossTrigger : public engine::Behaviour {
 public:
  engine::Ref<LastBoss> m_lastBoss;  // design time

  void OnTriggerEnter(engine::Collider& other) override;

 private:
  void Missing(const char* what, unsigned bit);
  unsigned reportedMissing_ = 0;
};

}  // namespace game
