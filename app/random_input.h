#pragma once
// A player that knows nothing of the course: it taps the title, then puts a finger down and
// slides it in a random direction for a random time, lifts it for a moment, and does it again,
// until the attempt ends; on the result screen it presses Next or Retry as the bot does. It
// draws from a generator of its own, seeded per attempt from the run's seed (attempt i from
// seed + i, as the game's generator is), so the game's own draws do not depend on it and any
// attempt can be played again alone.

#include <cstdint>

#include "app/pointer_player.h"
#include "engine/core/random.h"

namespace app {

class RandomInput : public PointerPlayer {
 public:
  explicit RandomInput(uint64_t seed) : seed_(seed) {}

 protected:
  void NewAttempt(int index) override;
  void Play(engine::Runtime& rt, game::GameMain& gm, int frame) override;

 private:
  // Uniform in [lo, hi].
  float Between(float lo, float hi);
  int FramesBetween(float loSeconds, float hiSeconds);

  uint64_t seed_;
  engine::Pcg32 gen_;
  int until_ = -1;  // the frame the current slide or pause ends
  engine::Vector2 anchor_{0.0f};
  engine::Vector2 slideTo_{0.0f};
};

}  // namespace app
