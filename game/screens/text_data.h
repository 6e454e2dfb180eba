#pragma once
// Text constants of the screens.

#include "engine/engine.h"

namespace game {

class TextData : public engine::Behaviour {
 public:
  // The caption of a level; {0} is the level number.
  static constexpr const char* LEVEL_TEXT = "Lv.{0}";
};

}  // namespace game
