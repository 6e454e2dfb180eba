#include "game/flow/game_param.h"

#include <stdexcept>

namespace game {

void GameParam::Awake() {
  SingletonBehaviour::Awake();
  m_currentStage = m_startStage;
}

engine::Color GameParam::GetColor(int id) const {
  if (id < 0 || id >= static_cast<int>(m_ColorList.size())) {
    throw std::out_of_range(engine::Format(
        "GameParam.GetColor: no palette entry {0} (the palette has {1})", id, m_ColorList.size()));
  }
  return m_ColorList[static_cast<size_t>(id)];
}

int GameParam::NextStage() {
  if (!m_isStageRandom) {
    int n = m_currentStage + 1;
    if (n <= m_stageMax) {
      m_currentStage = n;
      return n;
    }
    m_isStageRandom = true;
  }
  // Random stages are drawn from 1 to m_stageMax - 2 and shifted past the current one. With fewer
  // than three stages that range is empty: stage 1 is the only sensible answer, and the counter
  // stays in random mode.
  if (m_stageMax - 1 <= 1) {
    m_currentStage = 1;
    return 1;
  }
  int r = engine::Random::Range(1, m_stageMax - 1);
  if (r >= m_currentStage) r += 1;
  m_currentStage = r;
  return r;
}

}  // namespace game
