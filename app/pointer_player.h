#pragma once
// What the stand-ins for a person (the bot, the random player) share. They act through the
// pointer alone, queueing events before each frame; around play they do what a person does:
// look at the title for a moment and tap it, look at the result for a moment and press Next or
// Retry, and lift a finger that is down when play stops. Play itself is theirs (Play()).

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/runtime.h"
#include "engine/math/math.h"

namespace game {
class GameMain;
}

namespace app {

// Shown and not on its way out: what a person could still see and touch.
inline bool Alive(const engine::GameObject& go) {
  return go.activeInHierarchy() && !go.destroyRequested();
}

class PointerPlayer {
 public:
  virtual ~PointerPlayer() = default;

  // Queues this frame's pointer events. Call before each frame.
  void Step(engine::Runtime& rt);
  // Attempts ended by pressing Next or Retry.
  int attemptsEnded() const { return attemptsEnded_; }
  // It has ended an attempt, and the next one shows its title.
  bool OnNextTitle() const;
  // The attempt the next load begins is the run's attempt `index` (without this, the attempts
  // it sees are numbered from 0): a process that plays a share of a run passes the number on.
  void NumberNextAttempt(int index) { nextIndex_ = index; }

 protected:
  // A new attempt has begun: the run's attempt `index` (NumberNextAttempt), else the count of
  // the attempts this player has seen, from 0.
  virtual void NewAttempt(int index) { (void)index; }
  // One frame of play (the game flow is in its Game state, no tap under way).
  virtual void Play(engine::Runtime& rt, game::GameMain& gm, int frame) = 0;

  // The finger: put down (a no-op while it is down), moved while down, lifted (a no-op while up).
  void Press(engine::Runtime& rt, engine::Vector2 at);
  void MoveTo(engine::Runtime& rt, engine::Vector2 at);
  void Release(engine::Runtime& rt);
  bool held() const { return held_; }

 private:
  // Down now, up on the next frame.
  void Tap(engine::Runtime& rt, engine::Vector2 at, int frame);
  void BeginAttempt(game::GameMain* gm);
  void OnResult(engine::Runtime& rt, game::GameMain& gm, int frame);

  // The attempt's game flow (a new one per load; the old one reads empty once it has gone).
  engine::Ref<game::GameMain> attempt_;
  int tapUpFrame_ = -1;  // the frame of a tap's release
  engine::Vector2 tapAt_{0.0f};
  int titleSeen_ = -1;
  int resultSeen_ = -1;
  bool resultPressed_ = false;
  bool held_ = false;
  int attemptsEnded_ = 0;
  int attemptsStarted_ = 0;
  int nextIndex_ = -1;
};

}  // namespace app
