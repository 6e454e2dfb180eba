#pragma once
// Timed routines: functions that wait in scaled game time between their steps.
//
//   Routine Blink(Image* img) {
//     co_await WaitForSeconds{0.5f};
//     img->SetEnabled(false);
//   }
//   Coroutine c = behaviour.StartCoroutine(Blink(img));
//
// A routine runs up to its first wait at once, inside StartCoroutine. The runtime advances
// waiting routines once per frame after the per-frame steps; a wait of d seconds ends in the
// first frame whose scaled game time is at least d later than when it began.

#include <coroutine>
#include <exception>
#include <memory>

#include "engine/core/object.h"

namespace engine {

class Behaviour;

class Routine {
 public:
  struct promise_type {
    double waitUntil = 0.0;     // scaled game time at which the current wait ends
    int resumeAfterFrame = -1;  // never resumes in the frame in which it began to wait
    std::exception_ptr error;

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = nullptr; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  Handle Release() {
    Handle h = handle_;
    handle_ = nullptr;
    return h;
  }

 private:
  Handle handle_ = nullptr;
};

// co_await WaitForSeconds{s}: wait s seconds of scaled game time.
struct WaitForSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// co_await NextFrame{}: continue in the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// The state of one started routine, shared between the runtime and its handles.
struct RoutineState {
  Routine::Handle handle = nullptr;
  Behaviour* owner = nullptr;
  Object::Life ownerLife;
  bool finished = false;
  bool executing = false;
  bool stopRequested = false;
  ~RoutineState();
  void Destroy();
};

// A handle to a started routine. Stopping a finished routine does nothing.
class Coroutine {
 public:
  Coroutine() = default;
  explicit Coroutine(std::shared_ptr<RoutineState> s) : state_(std::move(s)) {}
  bool running() const { return state_ && !state_->finished; }
  void Stop();
  explicit operator bool() const { return state_ != nullptr; }
  void reset() { state_.reset(); }

 private:
  friend class Runtime;
  std::shared_ptr<RoutineState> state_;
};

}  // namespace engine
