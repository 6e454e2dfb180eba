#pragma once
// The digit sprites of the level badges and the wall numbers: entries 0 to 9 are the digits and
// entry 10 the blank, all drawn from the game's font (white with a dark outline, readable over
// the course, the sky and the characters).

#include <memory>

#include "game/screens/sprite_list.h"

namespace content {

// Made once and shared; each digit's picture is painted when it is first drawn.
std::shared_ptr<game::SpriteList> DigitSpriteList();

// The same drawing for any text (a caption, a mark), painted when first drawn.
std::shared_ptr<engine::Sprite> OutlinedTextSprite(const std::string& text, float pixelHeight,
                                                   const engine::Color& fill,
                                                   const engine::Color& outline, int outlineWidth);

}  // namespace content
