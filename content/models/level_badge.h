#pragma once
// The level badge every character carries: a canvas object with a LevelUi, its NumberUi and
// three digit places (levels up to 999), centred on the point it follows, popping on a level
// change.

#include <string>

#include "game/screens/level_ui.h"

namespace content {

constexpr int kBadgePlaces = 3;
constexpr float kBadgeDigitWidth = 40.0f;  // canvas units between digit places
constexpr float kBadgeDigitHeight = 68.0f;

// Under `uiParent` (a canvas or one of its rectangles). Call LevelUi::Init before it follows.
game::LevelUi& BuildLevelBadge(engine::Transform* uiParent, const std::string& name = "LevelBadge");

}  // namespace content
