#pragma once
// The data a run plays: the data files read and checked before anything runs, with what
// identifies them in a report (a hash of each one's bytes) and the sweep checked against them.

#include <string>
#include <vector>

#include "app/attempt_report.h"
#include "app/options.h"
#include "app/sweep.h"
#include "content/data.h"

namespace app {

struct RunData {
  content::DataFiles files;  // as read: the base of a sweep
  Sweep sweep;
  std::vector<AttemptReport::DataFile> ids;
  std::string hash;  // of every file together, so that a worker can tell it reads the same
};

// Reads the data files, checks the sweep against them and sets the data the scenes are built
// from (a worker's with its sweep's value in place). False with a one-line `error`.
bool LoadRunData(const Options& o, RunData& out, std::string& error);

}  // namespace app
