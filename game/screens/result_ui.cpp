#include "game/screens/result_ui.h"

namespace game {

void ResultUi::StartClearAct(std::function<void()> finishCallback) {
  m_finishCallback = std::move(finishCallback);
  m_actState = ActState::Clear_Init;
  ++clearStarts_;
}

void ResultUi::StartFailedAct(std::function<void()> finishCallback) {
  m_finishCallback = std::move(finishCallback);
  m_actState = ActState::Failed_Init;
  ++failedStarts_;
}

void ResultUi::_Reset() {
  m_actState = ActState::none;
  ++resets_;
}

}  // namespace game
