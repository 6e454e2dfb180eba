#pragma once
// A short vibration where the game is felt in the hand: a won fight (the character's strike, on
// an enemy or on the boss), a beating (a fight lost or drawn, as soon as it is decided) and every
// wall the flying boss breaks. It listens to the game's events; what makes the device vibrate is
// handed in (in the browser, the page: it asks only where the browser offers vibration, while the
// page is shown, and unless its address says ?haptics=0). Each vibration it asked for is written
// to the trace: {"event": "haptic", "cause": "fight_won", "ms": 30}, the cause being
// "fight_won", "beaten" or "wall_break" and "ms" the pattern's length (on and off).

#include <functional>
#include <span>

#include "app/trace.h"

namespace app {

class Haptics {
 public:
  // Asks for a vibration of `pattern` (milliseconds on, off, on, ...); returns whether it asked.
  using Vibrate = std::function<bool(std::span<const int> pattern)>;

  Haptics() = default;
  ~Haptics() { Detach(); }
  Haptics(const Haptics&) = delete;
  Haptics& operator=(const Haptics&) = delete;

  void Attach(Vibrate vibrate, Trace& trace);
  void Detach();

 private:
  void Feel(const char* cause, std::span<const int> pattern);

  Vibrate vibrate_;
  Trace* trace_ = nullptr;
  int sink_ = 0;
};

}  // namespace app
