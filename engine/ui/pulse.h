#pragma once
// Makes a graphic breathe: its alpha swings smoothly between a low and a high value, on real
// (unscaled) time, so a prompt keeps pulsing while the game's time is held.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/graphic.h"

namespace engine {

class AlphaPulse : public Behaviour {
 public:
  Ref<Graphic> target;
  float period = 1.4f;  // seconds per swing down and up
  float low = 0.35f;
  float high = 1.0f;

  void Update() override;

 private:
  float phase_ = 0.0f;
};

}  // namespace engine
