/*
 * Reads the shards' reports, checks that they belong to one run and that each share is there
 * exactly once, and only then adds them up into one report. Every check compares with the first
 * report, so `paths` must not be empty. Since each report numbers its causes and workers by
 * itself, these are renumbered on the way in. Attempts that a shard owed but did not report are
 * listed as unfinished.
 */
#include "app/report_merge.h"

#include <algorithm>
#include <set>

#include "app/report_read.h"

namespace app {

namespace {

// What of `b` differs from `a` so that they cannot be one run's, or empty.
std::string Mismatch(const AttemptReport& a, const AttemptReport& b, const std::string& aPath) {
  if (a.player != b.player)
    return "a report of " + b.player + ", but " + aPath + " is of " + a.player;
  if (a.seed != b.seed) {
    return "seeded from " + std::to_string(b.seed) + ", but " + aPath + " from " +
           std::to_string(a.seed);
  }
  for (const AttemptReport::DataFile& fa : a.data) {
    // Files are matched by name, so their order in the two reports does not matter. This loop
    // finds what `b` lacks or has with other bytes; the comparison of sizes after it finds what
    // `b` has in excess.
    auto fb = std::find_if(b.data.begin(), b.data.end(),
                           [&](const AttemptReport::DataFile& f) { return f.name == fa.name; });
    if (fb == b.data.end() || fb->hash != fa.hash) {
      return "played another " + fa.name + " than " + aPath + " (its bytes differ)";
    }
  }
  if (a.data.size() != b.data.size()) return "played other data files than " + aPath;
  if (a.runAttempts != b.runAttempts) {
    return "a share of " + std::to_string(b.runAttempts) + " attempts, but " + aPath + " of " +
           std::to_string(a.runAttempts);
  }
  if (a.shards != b.shards) {
    return "one of " + std::to_string(b.shards) + " shards, but " + aPath + " one of " +
           std::to_string(a.shards);
  }
  auto specs = [](const AttemptReport& r) {
    std::vector<std::string> out;
    for (const SweptMember& m : r.swept) out.push_back(m.spec);
    return out;
  };
  if (specs(a) != specs(b) || a.points != b.points) return "of another sweep than " + aPath;
  return "";
}

}  // namespace

std::optional<AttemptReport> MergeReports(const std::vector<std::string>& paths,
                                          const RunData& here, bool forPage, std::string& error) {
  std::vector<AttemptReport> reports;
  for (const std::string& path : paths) {
    try {
      reports.push_back(ReadReport(path));
    } catch (const engine::DataError& e) {
      error = e.what();
      return std::nullopt;
    }
  }
  const AttemptReport& first = reports.front();
  // Indexed by shard number, which starts at 1, so slot 0 stays empty. A path in a slot marks the
  // share as taken and serves the message about a duplicate.
  std::vector<std::string> byShard(size_t(first.shards) + 1);
  for (size_t i = 0; i < reports.size(); ++i) {
    const AttemptReport& r = reports[i];
    if (std::string why = Mismatch(first, r, paths[0]); !why.empty()) {
      error = paths[i] + ": " + why;
      return std::nullopt;
    }
    std::string& holder = byShard[size_t(r.shard)];
    if (!holder.empty()) {
      error = paths[i] + ": shard " + std::to_string(r.shard) + " of " + std::to_string(r.shards) +
              " again (" + holder + " is that shard)";
      return std::nullopt;
    }
    holder = paths[i];
  }
  for (int k = 1; k <= first.shards; ++k) {
    if (byShard[size_t(k)].empty()) {
      error = "--merge-reports: shard " + std::to_string(k) + " of " +
              std::to_string(first.shards) + " is missing";
      return std::nullopt;
    }
  }
  if (forPage) {
    for (const AttemptReport::DataFile& f : first.data) {
      auto mine = std::find_if(here.ids.begin(), here.ids.end(),
                               [&](const AttemptReport::DataFile& d) { return d.name == f.name; });
      if (mine == here.ids.end() || mine->hash != f.hash) {
        error = paths[0] + ": the shards played another " + f.name + " than this run reads (" +
                (mine == here.ids.end() ? f.name : mine->file) +
                "); the page draws the course they played: give the same --data";
        return std::nullopt;
      }
    }
  }

  AttemptReport out;
  out.player = first.player;
  out.seed = first.seed;
  out.runAttempts = first.runAttempts;
  out.data = first.data;
  out.swept = first.swept;
  out.points = first.points;
  // Each point of a sweep plays the full number of attempts: 100 attempts at 3 points are 300. A
  // run without a sweep has no points and counts as one.
  out.requested = first.runAttempts * static_cast<int>(std::max<size_t>(first.points.size(), 1));
  out.started = first.started;
  for (const AttemptReport& r : reports) {
    out.started = std::min(out.started, r.started);
    out.frames += r.frames;
    // The shards are taken as running side by side: the longest wall time stands for the whole,
    // while the frames are added up.
    out.wallSeconds = std::max(out.wallSeconds, r.wallSeconds);
    out.peakResidentKb = std::max(out.peakResidentKb, r.peakResidentKb);
    out.warnings += r.warnings;
    out.errors += r.errors;
    const uint32_t worker = static_cast<uint32_t>(out.workers.size());
    // A shard played by a single process lists no workers, so one entry is made from the report's
    // own figures.
    if (r.workers.empty()) {
      WorkerInfo w;
      w.shard = r.shard;
      w.attempts = static_cast<long>(r.attempts.size());
      w.peakResidentKb = r.peakResidentKb;
      w.growthKb = r.ResidentGrowthKb();
      w.heapGrowthBytes = r.HeapGrowthBytes();
      w.ended = r.attempts.size() < size_t(r.requested) ? "cut short" : "finished";
      out.workers.push_back(w);
    } else {
      for (WorkerInfo w : r.workers) {
        w.shard = r.shard;
        out.workers.push_back(w);
      }
    }
    for (AttemptRecord a : r.attempts) {
      // A cause is an index into its own report's list, and the same number may mean another text
      // in the next report. It is translated through the text; a negative index, no cause, stays
      // as it is.
      if (a.cause >= 0) a.cause = out.CauseIndex(r.causes[size_t(a.cause)]);
      a.worker = worker;
      out.attempts.push_back(a);
    }
    // What the shard was to play and is neither in its report nor said to be unfinished: its
    // run was cut short.
    std::set<std::pair<int, int>> accounted;
    for (const AttemptRecord& a : r.attempts) accounted.emplace(a.point, a.index);
    for (const Unfinished& u : r.unfinished) {
      out.unfinished.push_back(u);
      for (const auto& [from, to] : u.attempts) {
        // The ranges include both ends. A point of -1, for no sweep, becomes 0, the number the
        // search below uses for the only point.
        for (int i = from; i <= to; ++i) accounted.emplace(std::max(u.point, 0), i);
      }
    }
    const size_t points = std::max<size_t>(r.points.size(), 1);
    for (size_t p = 0; p < points; ++p) {
      std::vector<int> missing;
      // Shard k of N plays every Nth attempt from k - 1 on: shard 2 of 3 in a run of 8 attempts
      // owes 1, 4 and 7.
      for (int i = r.shard - 1; i < r.runAttempts; i += r.shards) {
        if (!accounted.count({static_cast<int>(p), i})) missing.push_back(i);
      }
      if (missing.empty()) continue;
      Unfinished u;
      u.point = r.points.empty() ? -1 : static_cast<int>(p);
      u.attempts = Ranges(missing);
      u.why = "not in the report of shard " + std::to_string(r.shard) + " (its run was cut short)";
      out.unfinished.push_back(std::move(u));
    }
  }
  out.GatherUnfinished();
  // The shards' attempts interleave, so appending them shard by shard leaves them out of order.
  // Point and then index is the order of a run played in one go.
  std::sort(out.attempts.begin(), out.attempts.end(),
            [](const AttemptRecord& a, const AttemptRecord& b) {
              return a.point != b.point ? a.point < b.point : a.index < b.index;
            });
  return out;
}

}  // namespace app
