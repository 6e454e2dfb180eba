#pragma once
// A bot that plays as a person would, through the pointer alone. It taps the title, puts a finger
// down and slides it toward the nearest dumbbell or enemy it can beat, steering around the
// enemies it cannot beat, and once nothing worth taking is left it walks into the boss's zone.
// On the result screen it presses Next or Retry. It reads the scene to decide, but acts only by
// queueing pointer events, before each frame.

#include <vector>

#include "app/pointer_player.h"
#include "engine/core/game_object.h"

namespace app {

class Autoplay : public PointerPlayer {
 protected:
  void NewAttempt(int index) override;
  void Play(engine::Runtime& rt, game::GameMain& gm, int frame) override;

 private:
  // Targets are known by reference, never by address: an address freed during the attempt may
  // come back as another object, and whether it does is the allocator's business, not the game's.
  struct Target {
    engine::Ref<engine::GameObject> object;  // the dumbbell's or the enemy's
    engine::Vector3 position{0.0f};
  };
  bool ChooseTarget(game::GameMain& gm, const engine::Vector3& from, int level, Target& out);
  engine::Vector3 Avoid(game::GameMain& gm, const engine::Vector3& from, engine::Vector3 dir,
                        int level, float radius) const;

  engine::Vector2 anchor_{0.0f};
  Target target_;
  int targetSince_ = 0;
  std::vector<engine::Ref<engine::GameObject>> givenUp_;  // could not be reached this attempt
};

}  // namespace app
