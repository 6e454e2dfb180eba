#pragma once
// The player's character. For now only what the game flow calls on it: the walking, levels and
// fights come with the character itself.

#include "engine/engine.h"

namespace game {

class Player : public engine::Behaviour {
 public:
  // Back to the start of a run: level 1, its colour, its badge, standing idle.
  void _Reset();
  int GetLevel() const { return m_level; }

  // How often the flow reset the character (observed by tests).
  int resetCount() const { return resetCount_; }

 private:
  int m_level = 1;
  int resetCount_ = 0;
};

}  // namespace game
