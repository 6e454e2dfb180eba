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
//
// Which of the run's attempts a process plays is its `AttemptPlan`: all of them in order, a
// shard's share (every N-th), or those the first process hands a worker one at a time
// (lab_worker.h). Wherever it is played, attempt i is seeded with the seed + i.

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

// One load of the main scene: the run's number of the attempt it begins, and whether it is one of
// this process's attempts (the load after the last is followed to its title, not counted).
struct PlannedAttempt {
  int index = 0;
  bool counted = false;
};

class AttemptPlan {
 public:
  virtual ~AttemptPlan() = default;
  // At each load of the main scene (its builder calls it).
  PlannedAttempt Begin() { return current_ = Plan(); }
  // What the last load began.
  const PlannedAttempt& current() const { return current_; }
  // How many attempts this process plays at most.
  virtual int Capacity() const = 0;

 protected:
  virtual PlannedAttempt Plan() = 0;

 private:
  PlannedAttempt current_;
};

// Attempts first, first + stride, first + 2 stride, ... below `total`: the whole run (0 and 1)
// or one shard's share of it (attempt i belongs to shard i mod N + 1: first K - 1, stride N).
class EveryNthAttempt : public AttemptPlan {
 public:
  EveryNthAttempt(int first, int stride, int total);
  int Capacity() const override { return count_; }

 protected:
  PlannedAttempt Plan() override;

 private:
  int first_, stride_, count_;
  int begun_ = 0;
};

// Registers the main scene again so that each load first seeds the attempt (see above), then
// calls `onAttempt(index, seed)`, then builds the scene. Without a plan, the loads are attempts
// 0, 1, 2, ... in order.
void SeedEachAttempt(engine::Runtime& rt, uint64_t seed,
                     std::function<void(int index, uint64_t seed)> onAttempt = nullptr,
                     std::shared_ptr<AttemptPlan> plan = nullptr);

class AttemptRunner {
 public:
  // An attempt with no result after this much game time is given up: the scene is loaded again,
  // as a person would restart the game.
  static constexpr int kMaxAttemptFrames = 36000;  // ten minutes
  static constexpr int kResultGraceFrames = 900;   // for a fight lost in the last moments

  // Instead of keeping each attempt's record for the report, a runner given a sink hands it the
  // record when the attempt has ended (a worker sends it on to the first process), with the
  // causes it indexes.
  using RecordSink = std::function<void(const AttemptRecord&, const std::vector<std::string>&)>;

  // Plays `plan`'s attempts; `heading` says what the report is of (the player, the seed, the
  // attempts asked for, the data, the shard).
  AttemptRunner(std::shared_ptr<AttemptPlan> plan, AttemptReport heading,
                RecordSink sink = nullptr);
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
  // Stops listening and hands the report to `publish` (PublishReport prints it and writes it
  // out). False when `publish` says it failed.
  bool Finish(engine::Runtime& rt, const std::function<bool(AttemptReport&)>& publish);
  // What the attempts came to (the run so far when it was cut short).
  AttemptReport Report(engine::Runtime& rt) const;

 private:
  void BeginAttempt(engine::Runtime& rt);
  void EndAttempt(engine::Runtime& rt);
  // Where the character stands now, as where the attempt ended.
  void MarkWhereItEnds();

  std::shared_ptr<AttemptPlan> plan_;
  AttemptReport heading_;
  RecordSink sink_;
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
  bool over_ = false;  // this process's attempts are played
  AttemptRecord current_;
  int startFrame_ = 0;
  double startTime_ = 0.0;
  std::chrono::steady_clock::time_point wallStart_;
};

}  // namespace app
