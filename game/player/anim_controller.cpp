/*
 * Filters animation requests and turns the accepted ones into cross-fades on the animator's layer
 * 0. SetAnimation records the request, may set a lock with a callback, and starts the fade at once
 * or through a coroutine. Update then polls the animator until the locked state has played out,
 * releases the lock, runs the callback and fades to the request recorded last.
 */
#include "game/player/anim_controller.h"

namespace game {

using engine::Animator;
using engine::Log;

Animator* AnimController::AnimatorOrLog(const char* what) {
  if (Animator* a = m_animCompanion.get()) {
    // Cleared when an animator is found, so losing it later is logged again.
    missingAnimatorLogged_ = false;
    return a;
  }
  // Requests can come every frame; one line says enough until an animator is set.
  if (!missingAnimatorLogged_) {
    missingAnimatorLogged_ = true;
    Log::Error(engine::Format("AnimController on '{0}': {1}: no animator is set",
                              gameObject().name(), what));
  }
  return nullptr;
}

void AnimController::Start() {
  if (Animator* a = AnimatorOrLog("Start")) a->applyRootMotion(false);
}

void AnimController::Update() {
  // Checked before resting: a lock released here lets the updates stop in the same frame, while a
  // new lock set by the callback keeps them going.
  AnimStateComplateCheck();
  // Without a locked state to wait for the check does nothing: it rests until a lock is set.
  if (m_eStateCompleteWait == AnimState::None) RestUpdate();
}

void AnimController::SetAnimation(AnimState _animState, bool _isAnimCompleteStateLock, bool isForce,
                                  float _fixedTransitionDuration, std::function<void()> _callback,
                                  float _delay, bool randomStart, bool rootMotion) {
  const int index = static_cast<int>(_animState);
  if (index < 0 || index >= static_cast<int>(STATE_NAMES.size())) {
    Log::Error(engine::Format("AnimController on '{0}': SetAnimation with an unknown state {1}",
                              gameObject().name(), index));
    return;
  }
  Animator* animator = AnimatorOrLog("SetAnimation");
  if (!animator) return;
  // Comes before the filters, so a repeated or held request still changes the flag.
  animator->applyRootMotion(rootMotion);

  if (!gameObject().activeInHierarchy()) return;
  if (_animState == m_nextState && !isForce) return;
  // Recorded before the lock test, which is how a held request is remembered: Move and then Idle
  // during an attack leave Idle to play afterwards.
  m_nextState = _animState;
  if (m_eStateCompleteWait != AnimState::None && !isForce) return;

  // An accepted request cancels a delayed one; otherwise the old fade would start later on top of
  // the new animation.
  if (waitRoutine) {
    waitRoutine.Stop();
    waitRoutine.reset();
  }

  if (_isAnimCompleteStateLock) {
    m_eStateCompleteWait = _animState;
    // Update may be resting, and without it the lock would not be checked.
    Wake();
    m_nextStateTransitionDuration = _fixedTransitionDuration;
    // The lock this callback belonged to is being replaced: it is called now, and only once.
    std::function<void()> replaced = std::move(callback_anim);
    // A moved-from std::function has an unspecified content, so it is emptied explicitly.
    callback_anim = nullptr;
    if (replaced) replaced();
    callback_anim = std::move(_callback);
  }

  if (_delay == 0.0f) {
    Play(_animState, _fixedTransitionDuration, randomStart);
  } else {
    waitRoutine =
        StartCoroutine(AnimDelayWait(_animState, _fixedTransitionDuration, _delay, randomStart));
  }
}

void AnimController::Play(AnimState state, float duration, bool randomStart) {
  m_eAnimState_ = state;
  Animator* animator = AnimatorOrLog("cross-fade");
  if (!animator) return;
  float offset = randomStart ? engine::Random::Range(0.0f, RANDOM_START_MAX) : 0.0f;
  animator->CrossFadeInFixedTime(STATE_NAMES[static_cast<size_t>(state)], duration, 0, offset);
}

engine::Routine AnimController::AnimDelayWait(AnimState state, float fixedTransitionDuration,
                                              float delay, bool randomStart) {
  co_await engine::WaitForSeconds{delay};
  Play(state, fixedTransitionDuration, randomStart);
}

void AnimController::AnimStateComplateCheck() {
  if (m_eStateCompleteWait == AnimState::None) return;
  Animator* animator = AnimatorOrLog("completion check");
  if (!animator) return;
  engine::AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
  // During a delay or the start of a fade the animator still reports the previous state, whose
  // progress must not count.
  if (!info.IsName(STATE_NAMES[static_cast<size_t>(m_eStateCompleteWait)])) return;
  // With a transition of 0.1 the lock ends at 0.9, which is 1.8 s into a clip of 2 s.
  if (info.normalizedTime < 1.0f - m_nextStateTransitionDuration) return;

  std::function<void()> callback = std::move(callback_anim);
  callback_anim = nullptr;
  m_eStateCompleteWait = AnimState::None;
  // The lock is already released, so requests made by the callback are not queued. A locking
  // request made there keeps the callback it stored.
  if (callback) callback();

  // Read after the callback, so a request made there is the one that plays. With no newer request
  // this is still the locked state.
  AnimState next = m_nextState;
  if (next != AnimState::None) {
    m_eAnimState_ = next;
    // The callback may have hidden the character, as the end of a death does.
    if (gameObject().activeInHierarchy()) {
      if (Animator* a = AnimatorOrLog("cross-fade")) {
        a->CrossFadeInFixedTime(STATE_NAMES[static_cast<size_t>(next)],
                                m_nextStateTransitionDuration, 0, 0.0f);
      }
    }
  }
}

void AnimController::SetAnimationSpeed(float _speed) {
  if (Animator* a = AnimatorOrLog("SetAnimationSpeed")) a->speed(_speed);
}

void AnimController::SetAnimationRandSpeed() {
  if (Animator* a = AnimatorOrLog("SetAnimationRandSpeed")) {
    a->speed(engine::Random::Range(ANIM_SPEED_RAND_RANGE_MIN, ANIM_SPEED_RAND_RANGE_MAX));
  }
}

}  // namespace game
