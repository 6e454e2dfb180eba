/*
 * Asks the first process for attempts over the inherited socket and sends the results back on it.
 * Each Plan is one request and one blocking answer; after the first failure or end, ended_ keeps
 * it from asking again.
 */
#include "app/lab_worker.h"

#include <sys/prctl.h>
#include <sys/stat.h>

#include <csignal>

#include "engine/core/data.h"

namespace app {

bool WorkerPlan::HasLink(std::string& error) {
  struct stat st {};
  if (::fstat(kWorkerLinkFd, &st) != 0 || !S_ISSOCK(st.st_mode)) {
    error = "--lab-worker is for the game's own workers, which it starts itself (see --jobs)";
    return false;
  }
  return true;
}

std::shared_ptr<WorkerPlan> WorkerPlan::Connect(int capacity, std::string& error) {
  if (!HasLink(error)) return nullptr;
  // A worker ends with the process that started it.
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  return std::make_shared<WorkerPlan>(LabLink(kWorkerLinkFd), capacity);
}

PlannedAttempt WorkerPlan::Plan() {
  std::string line;
  if (!ended_ && link_.Send({{"next", true}}) && link_.Receive(line)) {
    try {
      const engine::DataReader order = engine::DataReader::Parse(line, "the first process");
      if (order.Has("attempt")) {
        const int index = order["attempt"].IntIn(0, 2000000000);
        order.RejectUnknownKeys();
        // Set only once the whole order has passed its checks, so a rejected one leaves the last
        // number standing.
        last_ = index;
        return {index, true};
      }
      order["end"].Bool();
      order.RejectUnknownKeys();
    } catch (const engine::DataError&) {
      // An order that is not one ends the worker's share like the end does.
    }
  }
  ended_ = true;
  // After attempt 17 this gives 18, not planned; before any attempt it gives 0.
  return {last_ + 1, false};
}

void WorkerPlan::Ended(const AttemptRecord& a, const AttemptReport& report) {
  // The result is not looked at, since a broken link makes the next Plan end the share.
  link_.Send({{"ended", report.AttemptJson(a, true)}});
}

bool WorkerPlan::Done(const AttemptReport& report) {
  return link_.Send(
      {{"done",
        {{"frames", report.frames}, {"warnings", report.warnings}, {"errors", report.errors}}}});
}

}  // namespace app
