#pragma once
// The designer's lab: the attempts of a run shared among worker processes (--jobs), played once
// for each value of a sweep (--sweep), or one shard's share of them (--shard).
//
// The first process reads and checks everything, then starts each worker as the same program
// (/proc/self/exe, never a shell) with a private command line and its end of a socket
// (lab_worker.h), and hands out the attempts one at a time as the workers ask, so that a worker
// whose attempts run long takes fewer. A worker plays one value of a sweep; when that value's
// attempts are all handed out it is told to end and a worker for the next value takes its
// place. Attempt i is seeded with the seed + i in whichever worker plays it, so the report's
// attempts and counts are those one process would have found; only the time, the speed and the
// memory (given for each worker) differ. A worker that crashes, is killed or breaks the line is
// reported with its attempts and how it ended, the others go on, and the run exits 1 with what
// did finish. SIGINT and SIGTERM end the workers and write what finished.

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "app/attempt_report.h"
#include "app/attempts.h"
#include "app/lab_worker.h"
#include "app/options.h"
#include "app/report_output.h"
#include "app/run_data.h"
#include "app/sweep.h"
#include "content/data.h"

namespace app {

// What a headless run of attempts in this process needs: which attempts it plays, what its
// report is of, where the report goes, and for a worker its line to the first process.
struct AttemptSetup {
  std::shared_ptr<AttemptPlan> plan;  // nullptr: every load is the next attempt
  AttemptReport heading;
  ReportOutputs outputs;
  std::shared_ptr<WorkerPlan> worker;
  // Hands the attempts' report on: printed and written, or, from a worker, its totals sent.
  bool Publish(AttemptReport& report) const;
};
bool SetUpAttempts(const Options& o, const RunData& data, uint64_t seed, AttemptSetup& out,
                   std::string& error);

// Whether the command line asks for workers: more than one job, or a sweep.
bool WantsWorkers(const Options& o);

// Plays the run in workers as above, prints the report and writes it. Returns the exit status:
// 0, 1 when a worker failed or an output could not be written, 128 + the signal when `stop`
// was set.
int RunWorkers(const Options& o, const RunData& data, uint64_t seed,
               const volatile std::sig_atomic_t* stop);

}  // namespace app
