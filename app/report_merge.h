#pragma once
// Shard reports merged (--merge-reports A B ... --report OUT): N machines, or N jobs of a batch
// scheduler, each play one share of a run (--shard K/N) with nothing in common but the command
// line, and the merge makes of their reports the report one process would have written: the
// same attempts, counts, histograms and times; the speed and the memory are those of the shards
// (frames added up, the longest wall time, each shard's memory).

#include <optional>
#include <string>
#include <vector>

#include "app/attempt_report.h"
#include "app/run_data.h"

namespace app {

// Reads every report strictly (report_read.h) and merges them. nullopt, with a one-line `error`
// naming the file, for a file that is not a shard's report and for reports that are not one
// run's: of different players, seeds, courses or tunings (the data files' bytes), numbers of
// attempts or shards, or sweeps; for a shard given twice, and for a missing one. With `forPage`
// the data of this run (`here`) must be the shards' too: the page draws its course.
std::optional<AttemptReport> MergeReports(const std::vector<std::string>& paths,
                                          const RunData& here, bool forPage, std::string& error);

}  // namespace app
