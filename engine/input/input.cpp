#include "engine/input/input.h"

namespace engine {

void Input::BeginFrame() {
  wentDown_ = false;
  wentUp_ = false;
  for (const PointerEvent& e : queue_) {
    position_ = Vector2(e.x, e.y);
    switch (e.phase) {
      case PointerPhase::Down:
        if (!held_) wentDown_ = true;
        held_ = true;
        break;
      case PointerPhase::Move:
        break;
      case PointerPhase::Up:
        if (held_) wentUp_ = true;
        held_ = false;
        break;
    }
  }
  queue_.clear();

  for (bool& d : keysDown_) d = false;
  for (const KeyEvent& k : keyQueue_) {
    int i = static_cast<int>(k.key);
    if (k.held && !keys_[i]) keysDown_[i] = true;
    keys_[i] = k.held;
  }
  keyQueue_.clear();

  typed_.swap(charQueue_);
  charQueue_.clear();
}

}  // namespace engine
