/*
 * Notes on a suspended routine's promise when it may resume, and settles who destroys its
 * coroutine frame: the Routine until Release, then the RoutineState.
 */
#include "engine/core/routine.h"

#include "engine/core/runtime.h"

namespace engine {

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (handle_) handle_.destroy();
    handle_ = o.handle_;
    o.handle_ = nullptr;
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

void WaitForSeconds::await_suspend(Routine::Handle h) const noexcept {
  const TimeState& t = Runtime::Current().time();
  h.promise().waitUntil = t.time + static_cast<double>(seconds);
  h.promise().resumeAfterFrame = t.frameCount;
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
  const TimeState& t = Runtime::Current().time();
  // This time is already reached, so only the frame count holds the routine back.
  h.promise().waitUntil = t.time;
  h.promise().resumeAfterFrame = t.frameCount;
}

RoutineState::~RoutineState() { Destroy(); }

void RoutineState::Destroy() {
  finished = true;
  // A running coroutine must not be destroyed, so the runtime does it after resume returns.
  if (executing) {
    stopRequested = true;
    return;
  }
  if (handle) {
    handle.destroy();
    handle = nullptr;
  }
}

void Coroutine::Stop() {
  if (state_) state_->Destroy();
}

}  // namespace engine
