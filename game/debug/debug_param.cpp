/*
 * Finds the panel's widget template for a kind of element and names kinds for log messages; a
 * lookup scans the design-time list in order and, on a miss, logs the kind and gives nullptr.
 */
#include "game/debug/debug_param.h"

#include <string>

namespace game {

std::string DebugParam::UITypeName(UIType type) {
  switch (type) {
    case UIType::None:
      return "None";
    case UIType::Space:
      return "Space";
    case UIType::Button:
      return "Button";
    case UIType::Toggle:
      return "Toggle";
    case UIType::IntSlider:
      return "IntSlider";
    case UIType::FloatSlider:
      return "FloatSlider";
    case UIType::HorizontalLayoutGroup:
      return "HorizontalLayoutGroup";
    case UIType::VerticalLayoutGroup:
      return "VerticalLayoutGroup";
    case UIType::GridLayoutGroup:
      return "GridLayoutGroup";
  }
  return std::to_string(static_cast<int32_t>(type));
}

const DebugParam::UIData* DebugParam::GetUIData(UIType key) const {
  // The pointer returned goes into m_UIDatas itself, so changing that vector can leave it
  // dangling.
  for (const UIData& data : m_UIDatas) {
    if (data.m_Key == key) return &data;
  }
  engine::Log::Error(engine::FormatRuntime("UI[{0}]が登録されていません。", UITypeName(key)));
  return nullptr;
}

}  // namespace game
