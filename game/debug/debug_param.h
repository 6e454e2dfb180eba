#pragma once
// The debug panel's look: one widget template for each kind of element the panel makes.

#include <cstdint>
#include <vector>

#include "engine/engine.h"

namespace game {

class DebugParam {
 public:
  // The kinds of element; the template of each must carry the component named beside it.
  enum class UIType : int32_t {
    None = 0,
    Space = 1,                  // engine::LayoutElement (an empty spacer)
    Button = 2,                 // DebugButton
    Toggle = 3,                 // DebugToggle
    IntSlider = 4,              // DebugIntSlider
    FloatSlider = 5,            // DebugFloatSlider
    HorizontalLayoutGroup = 6,  // engine::HorizontalLayoutGroup
    VerticalLayoutGroup = 7,    // engine::VerticalLayoutGroup
    GridLayoutGroup = 8,        // engine::GridLayoutGroup
  };
  // "Toggle"; a value outside the kinds reads as its number.
  static std::string UITypeName(UIType type);

  struct UIData {
    UIType m_Key = UIType::None;
    engine::Template m_Template;

    UIType Key() const { return m_Key; }
    const engine::Template& Template() const { return m_Template; }
  };

  // Design time.
  std::vector<UIData> m_UIDatas;

  const std::vector<UIData>& UIDatas() const { return m_UIDatas; }
  // The first entry for `key`. None: the error "UI[<kind>]が登録されていません。" and nullptr.
  const UIData* GetUIData(UIType key) const;
};

}  // namespace game
