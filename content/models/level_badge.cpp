/*
 * Assembles the level badge as a small tree of UI objects: the badge, a row beneath it, and one
 * image per digit place. The parts are wired from the inside out, each image to its
 * SpriteListDisplay, the displays to the NumberUi, and that to the LevelUi which is returned.
 */
#include "content/models/level_badge.h"

#include "content/models/digit_sprites.h"
#include "engine/ui/ui.h"

namespace content {

using engine::GameObject;
using engine::RectTransform;

game::LevelUi& BuildLevelBadge(engine::Transform* uiParent, const std::string& name) {
  GameObject& badge = engine::CreateUIObject(name, uiParent);
  auto& badgeRect = static_cast<RectTransform&>(badge.transform());
  // Room for the full number: 3 places of 40 make it 120 wide.
  badgeRect.sizeDelta = {kBadgeDigitWidth * kBadgePlaces, kBadgeDigitHeight};

  GameObject& row = engine::CreateUIObject("Digits", &badge.transform());
  static_cast<RectTransform&>(row.transform()).sizeDelta = {0, 0};
  auto& number = badge.AddComponent<game::NumberUi>();
  number.m_align = game::NumberUi::Alignment::Center;
  number.m_Transform = &row.transform();
  number.m_width = kBadgeDigitWidth;
  number.m_num = 1;
  auto digits = DigitSpriteList();
  // The places are made without positions of their own; the NumberUi gets the row, the spacing and
  // the displays in index order.
  for (int i = 0; i < kBadgePlaces; ++i) {
    GameObject& place = engine::CreateUIObject("Place" + std::to_string(i), &row.transform());
    static_cast<RectTransform&>(place.transform()).sizeDelta = {kBadgeDigitHeight * 0.75f,
                                                                kBadgeDigitHeight};
    auto& image = place.AddComponent<engine::Image>();
    image.preserveAspect = true;
    image.raycastTarget = false;
    auto& display = place.AddComponent<game::SpriteListDisplay>();
    display.m_image = &image;
    display.m_spriteList = digits;
    // Places start out blank, so no digit shows before a number is set.
    display.m_index = game::NumberUi::BLANK_INDEX;
    number.m_spd.emplace_back(&display);
  }

  auto& level = badge.AddComponent<game::LevelUi>();
  level.m_number = &number;
  level.m_scaleAnimDuration = 0.3f;
  // Swells quickly to 1.4 and settles back with a little overshoot.
  level.m_scaleAnimCurve = engine::AnimationCurve({{0.0f, 1.0f, 0.0f, 5.0f},
                                                   {0.3f, 1.4f, 0.0f, 0.0f},
                                                   {0.75f, 0.94f, 0.0f, 0.0f},
                                                   {1.0f, 1.0f, 0.0f, 0.0f}});
  return level;
}

}  // namespace content
