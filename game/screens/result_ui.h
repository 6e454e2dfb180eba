#pragma once
// The result overlay at the end of an attempt. For now only what the game flow calls on it; the
// clear and failed sequences come with the overlay itself.

#include <functional>

#include "engine/engine.h"

namespace game {

class ResultUi : public engine::Behaviour {
 public:
  enum class ActState : int { none = 0, Clear_Init = 1, Failed_Init = 6 };

  void StartClearAct(std::function<void()> finishCallback);
  void StartFailedAct(std::function<void()> finishCallback);
  void _Reset();

  ActState actState() const { return m_actState; }
  int clearStarts() const { return clearStarts_; }
  int failedStarts() const { return failedStarts_; }
  int resets() const { return resets_; }

 private:
  ActState m_actState = ActState::none;
  std::function<void()> m_finishCallback;
  int clearStarts_ = 0;
  int failedStarts_ = 0;
  int resets_ = 0;
};

}  // namespace game
