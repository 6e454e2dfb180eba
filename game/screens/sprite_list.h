#pragma once
// An indexed set of sprites, shared by reference (the digit sprites 0-9 and the blank).

#include <memory>
#include <vector>

#include "engine/render/model.h"

namespace game {

class SpriteList {
 public:
  // Design time.
  std::vector<std::shared_ptr<engine::Sprite>> m_Sprites;

  // The sprite at `index`, or none when the index is negative or not below the list's length.
  std::shared_ptr<engine::Sprite> GetSprite(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_Sprites.size()) return nullptr;
    return m_Sprites[static_cast<size_t>(index)];
  }
};

}  // namespace game
