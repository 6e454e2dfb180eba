/*
 * Derives a model's scale and body colour from its level, and fills the working copies behind the
 * getters; until OnLoad runs, those hold defaults and a null size curve.
 */
#include "game/player/player_param.h"

#include <stdexcept>

#include "engine/core/transform.h"

namespace game {

void SizeForLevel(engine::Transform& model, const engine::AnimationCurve& sizeByLevel, int level) {
  model.SetLocalScale(engine::Vector3(sizeByLevel.Evaluate(static_cast<float>(level))));
}

void PlayerParam::OnLoad() {
  _moveSpeedRate = m_moveSpeedRate;
  _getDumbbellAddLevel = m_DumbbellAddLevel;
  _addScale = m_addScale;
  _addScaleMax = m_addScaleMax;
  _levelMax = m_levelMax;
}

engine::Color PlayerParam::GetColor(int level) const {
  if (m_colorData.empty()) {
    throw std::out_of_range("PlayerParam.GetColor: the colour table is empty");
  }
  size_t chosen = 0;
  for (size_t i = 0; i < m_colorData.size(); ++i) {
    // With entries at levels 1, 5 and 10, level 7 stops at the third and keeps index 1.
    if (m_colorData[i].level > level) break;
    chosen = i;
  }
  return m_colorData[chosen].color;
}

}  // namespace game
