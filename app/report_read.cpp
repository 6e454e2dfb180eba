/*
 * Rebuilds an AttemptReport from a shard's JSON and refuses it unless the result writes the same
 * JSON again. ReadReport takes the seed, shard and sweep first, because ReadAttempt checks each
 * record against them, and then lays the memory figures over the attempts by position. Last,
 * Difference walks the file and the rebuilt report's JSON side by side, which catches totals and
 * members the single reads let pass. The readers share the AttemptReport being filled, whose list
 * of causes grows as attempts arrive.
 */
#include "app/report_read.h"

#include <climits>
#include <cmath>
#include <set>

#include "app/sweep.h"

namespace app {

using engine::DataError;
using engine::DataReader;
using Json = nlohmann::ordered_json;
using Outcome = AttemptRecord::Outcome;

// Bounds the distinct causes one report can add, and with them the linear search ReadAttempt makes
// for each attempt.
constexpr size_t kMaxCauses = 1000;

long long ReadWhole(const DataReader& r, long long min, long long max) {
  const Json& j = r.json();
  // Found before the conversion: 18446744073709551615 would turn into -1 as a long long and pass a
  // range that allows negatives.
  const bool big = j.is_number_unsigned() && j.get<uint64_t>() > uint64_t(LLONG_MAX);
  // The 0 only stands in where get() would throw the JSON library's own error or wrap. It may lie
  // inside the range, so the test below asks about the type again.
  const long long v = j.is_number_integer() && !big ? j.get<long long>() : 0;
  if (!j.is_number_integer() || big || v < min || v > max) {
    r.Fail("a whole number from " + std::to_string(min) + " to " + std::to_string(max));
  }
  return v;
}

namespace {

// Seeds use all 64 bits, so they can't go through ReadWhole, which stops at LLONG_MAX.
uint64_t Seed(const DataReader& r) {
  const Json& j = r.json();
  if (j.is_number_unsigned()) return j.get<uint64_t>();
  if (j.is_number_integer() && j.get<long long>() >= 0) return uint64_t(j.get<long long>());
  r.Fail("a seed (a whole number of 0 or more)");
}

double Number(const DataReader& r, double min, double max) {
  const Json& j = r.json();
  // NaN stands for "not a number" and fails both comparisons below. Written as `v < min || v >
  // max`, the test would let it through.
  const double v = j.is_number() ? j.get<double>() : std::nan("");
  if (!(v >= min && v <= max)) {
    r.Fail("a number from " + std::to_string(static_cast<long long>(min)) + " to " +
           std::to_string(static_cast<long long>(max)));
  }
  return v;
}

std::string Text(const DataReader& r, size_t most) {
  std::string s = r.String();
  if (s.size() > most) r.Fail("a text of at most " + std::to_string(most) + " characters");
  return s;
}

// The first place where `file` and what its attempts give (`made`) differ, as "/path: why", or
// empty when they agree. `skip` is left out: it depends on a figure the file rounds.
std::string Difference(const Json& file, const Json& made, const std::string& path,
                       const std::string& skip) {
  // Only the value is skipped: the caller has already looked for the member's name on both sides,
  // so it must still be there.
  if (path == skip) return "";
  auto shown = [](const Json& j) {
    // dump() throws on invalid UTF-8 by default; replacing the bad bytes keeps the message coming.
    // 37 characters and the dots make the 40.
    std::string s = j.dump(-1, ' ', false, Json::error_handler_t::replace);
    return s.size() > 40 ? s.substr(0, 37) + "..." : s;
  };
  const std::string at = path.empty() ? "/" : path;
  if (file.is_object() && made.is_object()) {
    // Members are matched by name, so their order in the file doesn't matter, although
    // ordered_json's own comparison would mind it.
    for (auto it = file.begin(); it != file.end(); ++it) {
      if (made.find(it.key()) == made.end()) return at + ": unknown member \"" + it.key() + "\"";
    }
    for (auto it = made.begin(); it != made.end(); ++it) {
      auto there = file.find(it.key());
      if (there == file.end()) return at + ": missing the member \"" + it.key() + "\"";
      std::string d = Difference(*there, it.value(), path + "/" + it.key(), skip);
      if (!d.empty()) return d;
    }
    return "";
  }
  if (file.is_array() && made.is_array()) {
    if (file.size() != made.size()) {
      return at + ": " + std::to_string(file.size()) + " elements where its attempts give " +
             std::to_string(made.size());
    }
    for (size_t i = 0; i < file.size(); ++i) {
      std::string d = Difference(file[i], made[i], path + "/" + std::to_string(i), skip);
      if (!d.empty()) return d;
    }
    return "";
  }
  // Reached by plain values and by two values of different kinds. Numbers compare by value, so 3
  // and 3.0 agree.
  if (file == made) return "";
  return at + ": " + shown(file) + " where its attempts give " + shown(made);
}

}  // namespace

// The report's seed, swept members and points must be filled before this is called. The record
// keeps no seed, only its distance from the report's.
AttemptRecord ReadAttempt(const DataReader& entry, AttemptReport& report, int attempts) {
  AttemptRecord a;
  const DataReader seed = entry["seed"];
  const uint64_t s = Seed(seed);
  // The first test keeps the subtraction from wrapping below zero. With a report seed of 100 and
  // 50 attempts, 100 to 149 pass, and 120 becomes index 20.
  if (s < report.seed || s - report.seed >= uint64_t(attempts)) {
    seed.Fail("the seed of one of the run's attempts (" + std::to_string(report.seed) + " to " +
              std::to_string(report.seed + uint64_t(attempts) - 1) + ")");
  }
  a.index = static_cast<int32_t>(s - report.seed);
  const DataReader outcome = entry["outcome"];
  const std::string o = outcome.String();
  if (o == "clear") {
    a.outcome = Outcome::Clear;
  } else if (o == "failed") {
    a.outcome = Outcome::Failed;
  } else if (o == "abandoned") {
    a.outcome = Outcome::Abandoned;
  } else {
    outcome.Fail("\"clear\", \"failed\" or \"abandoned\"");
  }
  if (entry.Has("cause")) {
    const DataReader cause = entry["cause"];
    const std::string c = Text(cause, 200);
    if (c.empty()) cause.Fail("a cause");
    // A full list still takes causes it already holds; only a new one is refused, before
    // CauseIndex is asked for it.
    if (report.causes.size() >= kMaxCauses &&
        std::find(report.causes.begin(), report.causes.end(), c) == report.causes.end()) {
      cause.Fail("one of at most " + std::to_string(kMaxCauses) + " causes");
    }
    a.cause = report.CauseIndex(c);
  }
  // 9999 fits an int16_t, so the casts lose nothing.
  a.level = static_cast<int16_t>(entry["level"].IntIn(0, 9999));
  a.walls = static_cast<int16_t>(entry["walls"].IntIn(0, 9999));
  a.frames = entry["frames"].IntIn(0, INT_MAX);
  a.seconds = entry["game_seconds"].FloatIn(0.0f, 1e9f);
  // `placed` tells an attempt that ended at 0, 0 from one without a position.
  if (entry.Has("position")) {
    const DataReader at = entry.Section("position");
    a.x = at["x"].FloatIn(-1e5f, 1e5f);
    a.z = at["z"].FloatIn(-1e5f, 1e5f);
    a.placed = true;
  }
  if (entry.Has("level_at_boss")) {
    a.levelAtBoss = static_cast<int16_t>(entry["level_at_boss"].IntIn(0, 9999));
  }
  if (!report.swept.empty()) {
    a.point =
        static_cast<uint16_t>(entry["point"].IntIn(0, static_cast<int>(report.points.size()) - 1));
  }
  // Comes after the optional members have been asked for. A "point" in a report without a sweep is
  // not read above.
  entry.RejectUnknownKeys();
  return a;
}

AttemptReport ReadReport(const std::string& path) {
  // The file read and the parser get the same limit, so that a size the first accepts is not too
  // much for the second.
  const std::string text = engine::ReadDataFile(path, kMaxReportBytes, path);
  engine::DataLimits limits;
  limits.maxBytes = kMaxReportBytes;
  const DataReader r = DataReader::Parse(text, path, limits);
  if (!r.json().is_object()) r.Fail("a report of attempts (an object)");
  AttemptReport rep;
  const DataReader player = r["player"];
  rep.player = player.String();
  if (rep.player != "the bot" && rep.player != "random input") {
    player.Fail("\"the bot\" or \"random input\"");
  }
  rep.seed = Seed(r["seed"]);
  rep.requested = static_cast<int>(ReadWhole(r["requested"], 0, INT_MAX));
  rep.warnings = static_cast<long>(ReadWhole(r["warnings"], 0, LONG_MAX));
  rep.errors = static_cast<long>(ReadWhole(r["errors"], 0, LONG_MAX));
  rep.frames = ReadWhole(r["frames"], 0, LLONG_MAX);
  rep.wallSeconds = Number(r["wall_seconds"], 0.0, 1e9);
  // Checked for its range but not kept, and left out of the comparison at the end.
  Number(r["frames_per_second"], 0.0, 1e15);
  rep.started = Text(r["started"], 40);
  const DataReader data = r.Section("data");
  for (const std::string& name : data.Keys()) {
    const DataReader f = data.Section(name);
    rep.data.push_back({name, Text(f["file"], 4096), Text(f["hash"], 100)});
  }
  if (r.Has("shard")) {
    const DataReader shard = r.Section("shard");
    // "of" is read first because it bounds the other two: with 4 shards the index is 1 to 4 and
    // the run has at least 4 attempts.
    rep.shards = shard["of"].IntIn(1, INT_MAX);
    rep.shard = shard["index"].IntIn(1, rep.shards);
    rep.runAttempts = shard["run_attempts"].IntIn(rep.shards, INT_MAX);
  } else {
    // Other reports round their times, which a merge could not add up as one process would.
    throw DataError(path + ": not a shard's report (a run with --shard K/N writes one)");
  }
  // The sweep's members, and their values at each point.
  if (r.Has("swept")) {
    const DataReader swept = r["swept"];
    for (size_t m = 0; m < swept.size(); ++m) {
      std::string error;
      // The same parser as for the command line, so a report can't hold a sweep text the game
      // would not take.
      std::optional<SweepSpec> spec = ParseSweep(Text(swept[m], 1000), error);
      if (!spec) swept[m].Fail("a sweep as --sweep takes it");
      rep.swept.push_back({spec->text, spec->file + ":" + spec->path, true, {}});
    }
    const DataReader entries = r["sweep"];
    // An empty list is refused here, which keeps `points.size() - 1` a valid upper bound further
    // down.
    if (entries.size() == 0 || entries.size() > kMaxSweepPoints) entries.Fail("one entry a value");
    for (size_t p = 0; p < entries.size(); ++p) {
      const DataReader values = entries[p].Section("values");
      entries[p].Keys();  // its figures are checked against its attempts below
      std::vector<double> point;
      // Values are looked up by member name, so each point follows the order of `swept` whatever
      // order the file has.
      for (SweptMember& m : rep.swept) {
        const DataReader v = values[m.member];
        point.push_back(Number(v, -1e12, 1e12));
        // Starts true and stays so only while every point writes a whole number: 20 and 25 keep
        // it, a single 2.5 clears it for good.
        m.integer = m.integer && v.json().is_number_integer();
        // Collects each value once, in order of appearance: points (1, 10), (1, 20), (2, 10) give
        // 1, 2 and 10, 20.
        if (std::find(m.values.begin(), m.values.end(), point.back()) == m.values.end()) {
          m.values.push_back(point.back());
        }
      }
      values.RejectUnknownKeys();
      rep.points.push_back(std::move(point));
    }
  }
  if (r.Has("sweep") && rep.swept.empty()) r["sweep"].Fail("a sweep with its members (\"swept\")");
  // A run without a sweep gets one empty point for now, so that the division and the point bounds
  // below work for both kinds. It is taken out again before the comparison.
  if (rep.points.empty()) rep.points.push_back({});
  // The bound is the whole run's attempts, not the shard's share, since a shard's attempts are
  // spread over the run's numbers.
  const int attempts =
      rep.shards > 0 ? rep.runAttempts : rep.requested / static_cast<int>(rep.points.size());
  if (r.Has("unfinished")) {
    const DataReader list = r["unfinished"];
    for (size_t i = 0; i < list.size(); ++i) {
      Unfinished u;
      if (list[i].Has("point")) {
        u.point = list[i]["point"].IntIn(0, static_cast<int>(rep.points.size()) - 1);
      }
      const DataReader ranges = list[i]["attempts"];
      for (size_t k = 0; k < ranges.size(); ++k) {
        if (ranges[k].size() != 2) ranges[k].Fail("[first, last]");
        // Both ends count from 0 and are included: [3, 3] is one attempt. The first bounds the
        // second, so a range can't run backwards.
        const int from = ranges[k][size_t(0)].IntIn(0, attempts - 1);
        const int to = ranges[k][size_t(1)].IntIn(from, attempts - 1);
        u.attempts.emplace_back(from, to);
      }
      u.why = Text(list[i]["why"], 400);
      rep.unfinished.push_back(std::move(u));
    }
  }
  const DataReader list = r["per_attempt"];
  // An attempt is known by point and index together, as each point of a sweep may use the same
  // indexes.
  std::set<std::pair<int, int>> seen;
  for (size_t i = 0; i < list.size(); ++i) {
    AttemptRecord a = ReadAttempt(list[i], rep, attempts);
    if (!seen.emplace(a.point, a.index).second) list[i]["seed"].Fail("an attempt given once");
    // Attempts are dealt out in turn, and shards count from 1: of 3 shards, index 4 belongs to 4 %
    // 3 + 1 = 2.
    if (rep.shards > 0 && a.index % rep.shards + 1 != rep.shard) {
      list[i]["seed"].Fail("an attempt of shard " + std::to_string(rep.shard) + " of " +
                           std::to_string(rep.shards));
    }
    rep.attempts.push_back(a);
  }
  const DataReader memory = r.Section("memory");
  rep.peakResidentKb = static_cast<long>(ReadWhole(memory["peak_resident_kb"], 0, LONG_MAX));
  const DataReader resident = memory["resident_kb_per_attempt"];
  const DataReader heap = memory["heap_bytes_per_attempt"];
  // These lists carry no seeds and match the attempts by position alone, so they can be read only
  // after the attempts and must be as long.
  if (resident.size() != rep.attempts.size()) resident.Fail("one figure an attempt");
  if (heap.size() != rep.attempts.size()) heap.Fail("one figure an attempt");
  for (size_t i = 0; i < rep.attempts.size(); ++i) {
    rep.attempts[i].residentKb = static_cast<uint32_t>(ReadWhole(resident[i], 0, UINT32_MAX));
    rep.attempts[i].heapBytes = static_cast<uint32_t>(ReadWhole(heap[i], 0, UINT32_MAX));
  }
  if (memory.Has("workers")) {
    const DataReader workers = memory["workers"];
    for (size_t w = 0; w < workers.size(); ++w) {
      const DataReader e = workers[w];
      WorkerInfo info;
      if (e.Has("shard")) info.shard = e["shard"].IntIn(1, INT_MAX);
      if (e.Has("point")) info.point = e["point"].IntIn(0, static_cast<int>(rep.points.size()) - 1);
      info.attempts = static_cast<long>(ReadWhole(e["attempts"], 0, INT_MAX));
      info.peakResidentKb = static_cast<long>(ReadWhole(e["peak_resident_kb"], 0, LONG_MAX));
      // Growth may be negative, as a worker can end with less memory than it had settled at.
      info.growthKb =
          static_cast<long>(ReadWhole(e["growth_since_settled_kb"], LONG_MIN, LONG_MAX));
      info.heapGrowthBytes = ReadWhole(e["heap_growth_since_settled_bytes"], LLONG_MIN, LLONG_MAX);
      info.ended = Text(e["ended"], 200);
      e.Keys();
      rep.workers.push_back(std::move(info));
    }
  }
  // Drops the empty point again, so that Json() sees a report without a sweep.
  if (rep.swept.empty()) rep.points.clear();
  // Shard reports hold their times and positions exactly, so that a merge adds up as one
  // process would have.
  rep.exact = true;
  // Checks what was read without being kept, or not read at all, such as the figures of each sweep
  // entry.
  const std::string d = Difference(r.json(), rep.Json(), "", "/frames_per_second");
  if (!d.empty()) {
    throw DataError(path + ": " + d + " (not a report as the game writes it, or changed since)");
  }
  return rep;
}

}  // namespace app
