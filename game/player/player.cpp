#include "game/player/player.h"

namespace game {

void Player::_Reset() {
  m_level = 1;
  ++resetCount_;
}

}  // namespace game
