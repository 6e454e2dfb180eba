#include "app/attempt_report.h"

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>

#include "engine/core/atomic_file.h"

namespace app {

using Outcome = AttemptRecord::Outcome;

namespace {

// From the hundredth attempt on, a run that keeps nothing per attempt keeps its size.
constexpr size_t kSettledAttempt = 100;
constexpr int kBarWidth = 40;

const char* OutcomeName(Outcome o) {
  switch (o) {
    case Outcome::Clear:
      return "clear";
    case Outcome::Failed:
      return "failed";
    case Outcome::Abandoned:
      break;
  }
  return "abandoned";
}

std::string Bar(long n, long most) {
  if (n <= 0 || most <= 0) return "";
  long len = std::max(1L, (n * kBarWidth + most - 1) / most);
  return std::string(static_cast<size_t>(len), '#');
}

double Percent(long n, long of) { return of > 0 ? 100.0 * double(n) / double(of) : 0.0; }

struct Histogram {
  std::vector<std::string> labels;
  std::vector<long> counts;
};

// The attempts by `field` in bins `width` wide, from the lowest bin reached to the highest
// (values below 0 count as 0), each labelled with the values it holds, none below `lowest` nor
// above the highest reached ("1-9", "10-19", ..., "30-34"; "7" for a bin of one).
Histogram Binned(const std::vector<AttemptRecord>& attempts, int16_t AttemptRecord::*field,
                 int width, int lowest) {
  Histogram h;
  if (attempts.empty()) return h;
  int low = INT_MAX, top = 0;
  for (const AttemptRecord& a : attempts) {
    low = std::min(low, int(a.*field));
    top = std::max(top, int(a.*field));
  }
  auto bin = [width](int v) { return std::max(0, v / width); };
  const int first = bin(low);
  for (int lo = first * width; lo <= top; lo += width) {
    const int from = std::max(lo, lowest), to = std::min(lo + width - 1, top);
    h.labels.push_back(from == to ? std::to_string(from)
                                  : std::to_string(from) + "-" + std::to_string(to));
    h.counts.push_back(0);
  }
  for (const AttemptRecord& a : attempts) ++h.counts[static_cast<size_t>(bin(a.*field) - first)];
  return h;
}

// The levels reached, in tens (1-9, 10-19, ...), from the lowest to the highest reached.
Histogram LevelHistogram(const std::vector<AttemptRecord>& attempts) {
  return Binned(attempts, &AttemptRecord::level, 10, 1);
}

// The walls broken, one row a count, from the fewest to the most.
Histogram WallHistogram(const std::vector<AttemptRecord>& attempts) {
  return Binned(attempts, &AttemptRecord::walls, 1, 0);
}

void PrintHistogram(std::FILE* out, const char* title, const Histogram& h, long total) {
  std::fprintf(out, "%s\n", title);
  size_t width = 0;
  for (const std::string& l : h.labels) width = std::max(width, l.size());
  long most = 0;
  for (long c : h.counts) most = std::max(most, c);
  for (size_t i = 0; i < h.labels.size(); ++i) {
    std::fprintf(out, "  %*s  %7ld %5.1f%%  %s\n", int(width), h.labels[i].c_str(), h.counts[i],
                 Percent(h.counts[i], total), Bar(h.counts[i], most).c_str());
  }
}

struct TimeStats {
  double min = 0, median = 0, mean = 0, max = 0, total = 0;
};

TimeStats Times(const std::vector<AttemptRecord>& attempts) {
  TimeStats t;
  if (attempts.empty()) return t;
  std::vector<double> s;
  s.reserve(attempts.size());
  for (const AttemptRecord& a : attempts) s.push_back(a.seconds);
  std::sort(s.begin(), s.end());
  for (double v : s) t.total += v;
  t.min = s.front();
  t.max = s.back();
  t.mean = t.total / double(s.size());
  const size_t m = s.size() / 2;
  t.median = s.size() % 2 ? s[m] : (s[m - 1] + s[m]) * 0.5;
  return t;
}

// To `decimals` places, as a reader wants it (273.65, not 273.65000000000003).
double Round(double v, int decimals) {
  const double k = std::pow(10.0, decimals);
  return std::round(v * k) / k;
}

// Failures by cause, the most common first (then by name).
std::vector<std::pair<std::string, long>> FailuresByCause(const AttemptReport& r) {
  std::map<std::string, long> byCause;
  for (const AttemptRecord& a : r.attempts) {
    if (a.outcome == Outcome::Clear) continue;
    std::string cause = a.cause >= 0 && size_t(a.cause) < r.causes.size()
                            ? r.causes[size_t(a.cause)]
                            : (a.outcome == Outcome::Abandoned ? "no result in ten minutes"
                                                               : "failed without a fight");
    ++byCause[cause];
  }
  std::vector<std::pair<std::string, long>> list(byCause.begin(), byCause.end());
  std::stable_sort(list.begin(), list.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  return list;
}

}  // namespace

bool WriteReport(AttemptReport& report, const std::string& path, std::string& error) {
  auto text = [](const nlohmann::ordered_json& j) {
    return j.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  };
  nlohmann::ordered_json json = report.Json();
  std::string written = text(json);
  // For many attempts the report is the largest thing the run makes: the peak counts it.
  report.peakResidentKb = PeakResidentKb();
  json["memory"]["peak_resident_kb"] = report.peakResidentKb;
  written.clear();
  written.shrink_to_fit();
  written = text(json);
  // Whole or not at all: a full disk leaves an earlier report as it was.
  return engine::WriteWholeFile(path, written, &error);
}

uint32_t HeapBytes() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
  struct mallinfo2 m = ::mallinfo2();
  return static_cast<uint32_t>(std::min<size_t>(m.uordblks + m.hblkhd, UINT32_MAX));
#else
  return 0;
#endif
}

uint32_t ResidentKb() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  unsigned long size = 0, resident = 0;
  int got = std::fscanf(f, "%lu %lu", &size, &resident);
  std::fclose(f);
  if (got != 2) return 0;
  long page = ::sysconf(_SC_PAGESIZE);
  return static_cast<uint32_t>(resident * static_cast<unsigned long>(page > 0 ? page : 4096) /
                               1024);
}

long PeakResidentKb() {
  struct rusage ru {};
  if (::getrusage(RUSAGE_SELF, &ru) != 0) return 0;
  return ru.ru_maxrss;  // KiB on Linux
}

int AttemptReport::Count(Outcome o) const {
  return static_cast<int>(std::count_if(attempts.begin(), attempts.end(),
                                        [o](const auto& a) { return a.outcome == o; }));
}

long AttemptReport::ResidentGrowthKb() const {
  if (attempts.empty()) return 0;
  const size_t from = std::min(attempts.size(), kSettledAttempt) - 1;
  return long(attempts.back().residentKb) - long(attempts[from].residentKb);
}

long long AttemptReport::HeapGrowthBytes() const {
  if (attempts.empty()) return 0;
  const size_t from = std::min(attempts.size(), kSettledAttempt) - 1;
  return static_cast<long long>(attempts.back().heapBytes) -
         static_cast<long long>(attempts[from].heapBytes);
}

void AttemptReport::Print(std::FILE* out) const {
  const long n = static_cast<long>(attempts.size());
  const long clears = Count(Outcome::Clear);
  const long failures = Count(Outcome::Failed);
  const long abandoned = Count(Outcome::Abandoned);
  std::fprintf(out, "%ld attempts by %s, seeds %" PRIu64 " to %" PRIu64 "%s\n", n, player.c_str(),
               seed, seed + uint64_t(n > 0 ? n - 1 : 0),
               n < requested ? " (the run was cut short)" : "");
  std::fprintf(out, "  clears     %7ld %5.1f%%\n", clears, Percent(clears, n));
  std::fprintf(out, "  failures   %7ld %5.1f%%\n", failures, Percent(failures, n));
  if (abandoned) {
    std::fprintf(out, "  no result  %7ld %5.1f%%  (given up after ten minutes)\n", abandoned,
                 Percent(abandoned, n));
  }
  const auto causes = FailuresByCause(*this);
  if (!causes.empty()) {
    std::fprintf(out, "Failures by cause\n");
    size_t width = 0;
    for (const auto& [c, k] : causes) width = std::max(width, c.size());
    const long most = causes.front().second;
    for (const auto& [c, k] : causes) {
      std::fprintf(out, "  %-*s  %7ld %5.1f%%  %s\n", int(width), c.c_str(), k, Percent(k, n),
                   Bar(k, most).c_str());
    }
  }
  PrintHistogram(out, "Level reached", LevelHistogram(attempts), n);
  PrintHistogram(out, "Walls broken", WallHistogram(attempts), n);
  const TimeStats t = Times(attempts);
  std::fprintf(out,
               "Game time per attempt: min %.1f s, median %.1f s, mean %.1f s, max %.1f s "
               "(%.1f h in all)\n",
               t.min, t.median, t.mean, t.max, t.total / 3600.0);
  std::fprintf(
      out, "Speed: %lld frames in %.1f s of wall time, %.0f frames per second (%.0f x real time)\n",
      frames, wallSeconds, wallSeconds > 0 ? double(frames) / wallSeconds : 0.0,
      wallSeconds > 0 ? double(frames) / 60.0 / wallSeconds : 0.0);
  std::fprintf(out, "Log: %ld warnings, %ld errors\n", warnings, errors);
  if (!attempts.empty()) {
    const size_t settled = std::min(attempts.size(), kSettledAttempt);
    std::fprintf(out,
                 "Memory: peak %.1f MiB (ru_maxrss); resident %.1f MiB after attempt 1, %.1f MiB "
                 "after attempt %zu, %.1f MiB after the last (%+ld KiB since attempt %zu); heap "
                 "in use %.1f MiB after the last (%+lld bytes since attempt %zu)\n",
                 double(peakResidentKb) / 1024.0, attempts.front().residentKb / 1024.0,
                 attempts[settled - 1].residentKb / 1024.0, settled,
                 attempts.back().residentKb / 1024.0, ResidentGrowthKb(), settled,
                 attempts.back().heapBytes / 1048576.0, HeapGrowthBytes(), settled);
  }
}

nlohmann::ordered_json AttemptReport::Json() const {
  using json = nlohmann::ordered_json;
  const long n = static_cast<long>(attempts.size());
  json j;
  j["player"] = player;
  j["seed"] = seed;
  j["attempts"] = n;
  j["requested"] = requested;
  j["clears"] = Count(Outcome::Clear);
  j["failures"] = Count(Outcome::Failed);
  j["abandoned"] = Count(Outcome::Abandoned);
  json byCause = json::object();
  for (const auto& [c, k] : FailuresByCause(*this)) byCause[c] = k;
  j["failures_by_cause"] = byCause;
  auto histogram = [](const Histogram& h) {
    json a = json::array();
    for (size_t i = 0; i < h.labels.size(); ++i) {
      a.push_back({{"range", h.labels[i]}, {"attempts", h.counts[i]}});
    }
    return a;
  };
  j["level_reached"] = histogram(LevelHistogram(attempts));
  j["walls_broken"] = histogram(WallHistogram(attempts));
  const TimeStats t = Times(attempts);
  j["game_seconds"] = {{"min", Round(t.min, 3)},
                       {"median", Round(t.median, 3)},
                       {"mean", Round(t.mean, 3)},
                       {"max", Round(t.max, 3)},
                       {"total", Round(t.total, 3)}};
  j["warnings"] = warnings;
  j["errors"] = errors;
  j["frames"] = frames;
  j["wall_seconds"] = Round(wallSeconds, 3);
  j["frames_per_second"] = wallSeconds > 0 ? Round(double(frames) / wallSeconds, 0) : 0.0;
  json memory;
  memory["peak_resident_kb"] = peakResidentKb;
  memory["settled_attempt"] = std::min<long>(n, long(kSettledAttempt));
  memory["growth_since_settled_kb"] = ResidentGrowthKb();
  memory["heap_growth_since_settled_bytes"] = HeapGrowthBytes();
  json samples = json::array(), heap = json::array();
  for (const AttemptRecord& a : attempts) {
    samples.push_back(a.residentKb);
    heap.push_back(a.heapBytes);
  }
  memory["resident_kb_per_attempt"] = samples;
  memory["heap_bytes_per_attempt"] = heap;
  j["memory"] = memory;
  json list = json::array();
  for (size_t i = 0; i < attempts.size(); ++i) {
    const AttemptRecord& a = attempts[i];
    json e;
    e["seed"] = seed + i;
    e["outcome"] = OutcomeName(a.outcome);
    if (a.cause >= 0 && size_t(a.cause) < causes.size()) e["cause"] = causes[size_t(a.cause)];
    e["level"] = a.level;
    e["walls"] = a.walls;
    e["frames"] = a.frames;
    e["game_seconds"] = Round(a.seconds, 3);
    list.push_back(std::move(e));
  }
  j["per_attempt"] = list;
  return j;
}

}  // namespace app
