#include "app/random_input.h"

#include <cmath>

namespace app {

namespace {

constexpr float kTwoPi = 6.28318530718f;
// Its own stream: the same seed as the game's generator still gives other numbers.
constexpr uint64_t kIncrement = 0x5851f42d4c957f2dULL | 1u;

// Scrambles the seed so that neighbouring seeds start far apart.
uint64_t Mix(uint64_t z) {
  z += 0x9e3779b97f4a7c15ULL;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

}  // namespace

float RandomInput::Between(float lo, float hi) {
  return lo + (hi - lo) * static_cast<float>(gen_.Next() >> 8) * (1.0f / 16777215.0f);
}

int RandomInput::FramesBetween(float loSeconds, float hiSeconds) {
  return 1 + static_cast<int>(Between(loSeconds, hiSeconds) * 60.0f);
}

void RandomInput::NewAttempt(int index) {
  gen_.state = Mix(seed_ + static_cast<uint64_t>(index));
  gen_.inc = kIncrement;
  until_ = -1;
}

void RandomInput::Play(engine::Runtime& rt, game::GameMain&, int frame) {
  if (until_ >= 0 && frame < until_) {
    MoveTo(rt, slideTo_);
    return;
  }
  if (held()) {
    // Lift for a moment, as a thumb does between strokes.
    Release(rt);
    until_ = frame + FramesBetween(0.05f, 0.6f);
    return;
  }
  // Down somewhere in the lower middle of the screen, then a slide of up to half an inch in any
  // direction, held for up to three seconds.
  const engine::Screen& screen = rt.screen();
  const float w = static_cast<float>(screen.width()), h = static_cast<float>(screen.height());
  anchor_ = {Between(0.25f, 0.75f) * w, Between(0.2f, 0.5f) * h};
  const float angle = Between(0.0f, kTwoPi);
  const float reach = Between(0.15f, 0.5f) * screen.dpi();
  slideTo_ = anchor_ + engine::Vector2(std::cos(angle), std::sin(angle)) * reach;
  Press(rt, anchor_);
  until_ = frame + FramesBetween(0.3f, 3.0f);
}

}  // namespace app
