#pragma once
// Turns a character's named animation requests into cross-fades of its animator.
//
// Beyond plain cross-fading: a request can lock the controller until its animation has played to
// its end (normalized time 1 - the transition), with a callback then; requests made during a lock
// are remembered and the last one plays when the lock ends; a request can start after a delay of
// game time. Repeats of the last request are free, so callers may send looping animations every
// frame. A hidden character drops requests (only the root-motion flag is applied) and does not
// check its lock; a lock pending while it is hidden stays pending.

#include <array>
#include <functional>

#include "engine/animation/animator.h"
#include "engine/engine.h"

namespace game {

class AnimController : public engine::Behaviour {
 public:
  enum class AnimState : int32_t {
    None = 0,
    Idle = 1,
    Move = 2,
    BlowStart = 3,
    BlowLoop = 4,
    BlowEnd = 5,
    Attack_1 = 6,
    Attack_2 = 7,
    Attack_3 = 8,
    Attack_4 = 9,
    Death = 10,
    Happy = 11,
    Max = 12,
  };

  // The animator's state names, indexed by AnimState.
  static constexpr std::array<const char*, 13> STATE_NAMES = {
      "",         "Idle",     "Move",     "BlowStart", "BlowLoop", "BlowEnd", "Attack_1",
      "Attack_2", "Attack_3", "Attack_4", "Death",     "Happy",    "MAX"};

  // Declared for callers; the game passes 0.1 everywhere.
  static constexpr float MOVE_STOP_ANIM_TRANSITION = 0.5f;

  // Design time.
  engine::Ref<engine::Animator> m_animCompanion;

  // Requests `_animState`. With `_isAnimCompleteStateLock`, later unforced requests wait until it
  // has played to its end and `_callback` runs then; `isForce` passes the repeat and lock filters.
  // `_fixedTransitionDuration` is the cross-fade in seconds (and, with a lock, the completion
  // margin); `_delay` seconds of game time pass before the cross-fade (exactly 0 starts at once);
  // `randomStart` begins 0 to 0.25 s into the clip; `rootMotion` sets the animator's flag.
  // A state outside None..Max is logged and dropped.
  void SetAnimation(AnimState _animState, bool _isAnimCompleteStateLock = false,
                    bool isForce = false, float _fixedTransitionDuration = 0.1f,
                    std::function<void()> _callback = nullptr, float _delay = 0.0f,
                    bool randomStart = false, bool rootMotion = false);
  void SetAnimator(engine::Animator* animator) { m_animCompanion = animator; }
  void SetAnimationSpeed(float _speed);
  // A speed drawn from 0.99 to 1.01, both ends possible.
  void SetAnimationRandSpeed();

  // The state most recently cross-faded to.
  AnimState m_eAnimState() const { return m_eAnimState_; }

  // For tools and tests.
  AnimState stateCompleteWait() const { return m_eStateCompleteWait; }
  AnimState nextState() const { return m_nextState; }
  bool delayPending() const { return waitRoutine.running(); }

  void Start() override;
  void Update() override;

 private:
  static constexpr float ANIM_SPEED_RAND_RANGE_MIN = 0.99f;
  static constexpr float ANIM_SPEED_RAND_RANGE_MAX = 1.01f;
  static constexpr float RANDOM_START_MAX = 0.25f;

  void Play(AnimState state, float duration, bool randomStart);
  engine::Routine AnimDelayWait(AnimState state, float fixedTransitionDuration, float delay,
                                bool randomStart);
  void AnimStateComplateCheck();
  engine::Animator* AnimatorOrLog(const char* what);

  engine::Coroutine waitRoutine;
  AnimState m_eAnimState_ = AnimState::None;
  AnimState m_eStateCompleteWait = AnimState::None;
  AnimState m_nextState = AnimState::None;
  float m_nextStateTransitionDuration = 0.0f;
  std::function<void()> callback_anim;
  bool missingAnimatorLogged_ = false;
};

}  // namespace game
