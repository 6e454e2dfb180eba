#pragma once
// A piece missing from the scene is logged the first time it is met, not every frame. Each kind
// of missing piece owns a bit in its component's set of reported pieces.

namespace game {

// True the first time `bit` is asked for; `logged` then remembers it, and later calls are false.
inline bool FirstTime(unsigned& logged, unsigned bit) {
  if (logged & bit) return false;
  logged |= bit;
  return true;
}

}  // namespace game
