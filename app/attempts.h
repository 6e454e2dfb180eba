#pragma once
// Attempts at the stage, one after another in one process.
//
// Every run seeds the game's generator at each load of the main scene: attempt i (from 0) of a
// run seeded with S is seeded with S + i, and its physics steps start afresh, so that a run is a
// pure function of the data files, the seed and the pointer input, and any attempt of a long run
// plays the same alone (`--seed S+i`).
//
// `AttemptRunner` watches the attempts of a headless run played by a stand-in player, ends the
// run when the last one is over and the next shows its title, and gathers what a level designer
// wants to know (attempt_report.h).

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/attempt_report.h"
#include "engine/core/runtime.h"
#include "engine/platform/platform.h"

namespace app {

// Registers the main scene again so that each load first seeds the attempt (see above), then
// calls `onAttempt(index, seed)`, then builds the scene.
void SeedEachAttempt(engine::Runtime& rt, uint64_t seed,
                     std::function<void(int index, uint64_t seed)> onAttempt = nullptr);

class AttemptRunner {
 public:
  // An attempt with no result after this much game time is given up: the scene is loaded again,
  // as a person would restart the game.
  static constexpr int kMaxAttemptFrames = 36000;  // ten minutes
  static constexpr int kResultGraceFrames = 900;   // for a fight lost in the last moments

  AttemptRunner(int attempts, uint64_t seed, std::string player);
  ~AttemptRunner();
  AttemptRunner(const AttemptRunner&) = delete;
  AttemptRunner& operator=(const AttemptRunner&) = delete;

  // Listens to the scene loads, the game's events and the log.
  void Attach(engine::Runtime& rt);
  void Detach();
  // Sets `run` up for the attempts: it ends once the last attempt is over and the next one shows
  // its title (then `*playedOut` is set), or after `frames` frames when that is not -1. The
  // console keeps to warnings and errors from then on (the trace has every line).
  void Drive(engine::RunOptions& run, int frames, std::shared_ptr<bool> playedOut);
  // After each frame: false once the last attempt is over and the next one shows its title.
  bool AfterFrame(engine::Runtime& rt);
  // Frames enough for every attempt to run to its limit.
  int frameLimit() const;
  // Stops listening, prints the report and writes it to `reportPath` as JSON (when not empty).
  // False, with a message on standard error, when either could not be written.
  bool Finish(engine::Runtime& rt, const std::string& reportPath);
  // What the attempts came to (the run so far when it was cut short).
  AttemptReport Report(engine::Runtime& rt) const;

 private:
  void BeginAttempt(engine::Runtime& rt);
  void EndAttempt(engine::Runtime& rt);

  int attempts_;
  uint64_t seed_;
  std::string player_;
  engine::Runtime* rt_ = nullptr;
  int sceneListener_ = 0;
  int eventSink_ = 0;
  int logSink_ = 0;
  long warnings_ = 0;
  long errors_ = 0;

  // Made whole before the first attempt, so that keeping the records adds nothing per attempt.
  std::vector<AttemptRecord> records_;
  std::vector<std::string> causes_;  // AttemptRecord::cause indexes these
  int ended_ = 0;
  bool inAttempt_ = false;
  AttemptRecord current_;
  int startFrame_ = 0;
  double startTime_ = 0.0;
  std::chrono::steady_clock::time_point wallStart_;
};

}  // namespace app
