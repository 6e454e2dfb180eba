#pragma once
// A bot that plays as a person would, through the pointer alone. It taps the title, puts a finger
// down and slides it toward the nearest dumbbell or enemy it can beat, steering around the
// enemies it cannot beat, and once nothing worth taking is left it walks into the boss's zone.
// On the result screen it presses Next or Retry. It reads the scene to decide, but acts only by
// queueing pointer events, before each frame.

#include <vector>

#include "engine/core/object.h"
#include "engine/core/runtime.h"
#include "engine/math/math.h"

namespace game {
class GameMain;
}

namespace app {

class Autoplay {
 public:
  // Queues this frame's pointer events.
  void Step(engine::Runtime& rt);
  // Attempts that the bot ended by pressing Next or Retry.
  int attemptsEnded() const { return attemptsEnded_; }
  // Attempts it has seen begin (a load of the main scene each).
  int attemptsStarted() const { return attemptsStarted_; }
  // It has ended an attempt, and the next one shows its title.
  bool OnNextTitle() const;

 private:
  struct Target {
    const void* id = nullptr;  // the dumbbell's or the enemy's object
    engine::Vector3 position{0.0f};
  };
  void NewAttempt(game::GameMain* gm, int frame);
  void Tap(engine::Runtime& rt, engine::Vector2 at, int frame);
  void Steer(engine::Runtime& rt, game::GameMain& gm, int frame);
  void Release(engine::Runtime& rt);
  bool ChooseTarget(game::GameMain& gm, const engine::Vector3& from, int level, Target& out);
  engine::Vector3 Avoid(game::GameMain& gm, const engine::Vector3& from, engine::Vector3 dir,
                        int level, float radius) const;

  // The attempt's GameMain (a new one per load; the old one reads empty once it has gone).
  engine::Ref<game::GameMain> attempt_;
  int attemptStart_ = 0;
  int tapUpFrame_ = -1;  // the frame of a tap's release
  engine::Vector2 tapAt_{0.0f};
  int titleSeen_ = -1;
  int resultSeen_ = -1;
  bool resultPressed_ = false;
  bool held_ = false;
  engine::Vector2 anchor_{0.0f};
  Target target_;
  int targetSince_ = 0;
  float targetStartDistance_ = 0.0f;
  std::vector<const void*> givenUp_;  // targets it could not reach this attempt
  int attemptsEnded_ = 0;
  int attemptsStarted_ = 0;
};

}  // namespace app
