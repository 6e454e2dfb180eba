/*
 * Swings a graphic's alpha along a cosine whose phase wraps at 1.
 */
#include "engine/ui/pulse.h"

#include <cmath>

#include "engine/core/runtime.h"

namespace engine {

void AlphaPulse::Update() {
  Graphic* g = target.get();
  if (!g || period <= 0.0f) return;
  phase_ = std::fmod(phase_ + Time::unscaledDeltaTime() / period, 1.0f);
  // Phase 0.5 gives wave 0, which is low.
  float wave = 0.5f + 0.5f * std::cos(phase_ * 6.2831853f);  // starts at high
  g->color.a = low + (high - low) * wave;
}

}  // namespace engine
