/*
 * Copies the player section of the data into a PlayerParam, field by field, and keeps one such
 * asset for the whole run.
 */
#include "content/models/player_param_asset.h"

namespace content {

std::shared_ptr<game::PlayerParam> MakePlayerParam(const PlayerParamData& data) {
  auto p = std::make_shared<game::PlayerParam>();
  p->m_moveSpeedRate = data.moveSpeedRate;
  p->m_DumbbellAddLevel = data.dumbbellAddLevel;
  p->m_addScale = std::make_shared<engine::AnimationCurve>(data.addScale);
  p->m_levelMax = data.levelMax;
  p->m_addScaleMax = data.addScaleMax;
  p->m_charaModel = data.charaModel;
  for (const auto& c : data.colorData) p->m_colorData.push_back({c.level, c.color});
  // Called last, once the fields above are filled in.
  p->OnLoad();
  return p;
}

std::shared_ptr<game::PlayerParam> PlayerParamAsset() {
  static std::shared_ptr<game::PlayerParam> asset = MakePlayerParam(Data().player);
  return asset;
}

}  // namespace content
