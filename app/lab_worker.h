#pragma once
// A worker's side of a run shared among processes (lab.h): the first process starts it with a
// private command line (`--lab-worker HASH`, the player, the seed, the data files, a sweep's
// value) and its end of a socket on fd 3. At each load of the main scene the worker asks for
// the next attempt; the answer is the attempt's number, or the end. When an attempt has ended
// it sends how it ended, and when its run is over, its totals:
//
//   worker:  {"next": true}                 first process:  {"attempt": 17}  or  {"end": true}
//   worker:  {"ended": {...as the report's per_attempt entries, exactly...}}
//   worker:  {"done": {"frames": 90211, "warnings": 0, "errors": 0}}
//
// A worker whose first process has gone (its socket closes) plays no more.

#include <memory>
#include <string>

#include "app/attempts.h"
#include "app/lab_link.h"

namespace app {

class WorkerPlan : public AttemptPlan {
 public:
  // Whether this process has the socket on fd 3 that a first process gives its workers; false,
  // with `error`, when it has none (someone typed --lab-worker).
  static bool HasLink(std::string& error);
  // The plan that asks the first process for attempts over that socket.
  static std::shared_ptr<WorkerPlan> Connect(int capacity, std::string& error);
  explicit WorkerPlan(LabLink link, int capacity) : link_(std::move(link)), capacity_(capacity) {}

  int Capacity() const override { return capacity_; }
  // Sends how an attempt ended (`report` for its seed and its causes).
  void Ended(const AttemptRecord& a, const AttemptReport& report);
  // Sends the run's totals. False when the first process did not hear them.
  bool Done(const AttemptReport& report);

 protected:
  PlannedAttempt Plan() override;

 private:
  LabLink link_;
  int capacity_;
  int last_ = -1;
  bool ended_ = false;
};

}  // namespace app
