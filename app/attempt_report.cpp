/*
 * Turns the records of many played attempts into a text report and a JSON document, and measures
 * the process's own memory for those records. Small helpers reduce a list of attempts to
 * histograms, time statistics, causes and boss levels; both outputs call the same helpers, so
 * their figures agree apart from rounding. A sweep first filters the attempts by value and then
 * runs the same helpers on each subset. Memory growth comes straight from the attempts in a run of
 * one process, but from the worker entries otherwise, so MeasureWorkers has to fill those before
 * either output is asked for. Number formatting sits at the end, because the values written must
 * read back unchanged.
 */
#include "app/attempt_report.h"

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>

namespace app {

using Outcome = AttemptRecord::Outcome;

namespace {

// From the hundredth attempt on, a run that keeps nothing per attempt keeps its size.
constexpr size_t kSettledAttempt = 100;
// The longest bar, in characters: the largest count of a list gets this many and the others are
// scaled to it.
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

// Rounds the length up, so that a small count still shows one mark beside a large one. With n = 3
// and most = 7 the length is (120 + 6) / 7 = 18; with n = 1 and most = 1000 it is 1039 / 1000 = 1.
// A count of zero gives no bar at all.
std::string Bar(long n, long most) {
  if (n <= 0 || most <= 0) return "";
  long len = std::max(1L, (n * kBarWidth + most - 1) / most);
  return std::string(static_cast<size_t>(len), '#');
}

// A total of zero gives 0 rather than a division by zero, so an empty run still prints its rows.
double Percent(long n, long of) { return of > 0 ? 100.0 * double(n) / double(of) : 0.0; }

// Two parallel lists: counts[i] belongs to labels[i], and both have the same length.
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
  // `top` starts at 0 and not at INT_MIN, since values below 0 are counted in the bin of 0.
  int low = INT_MAX, top = 0;
  for (const AttemptRecord& a : attempts) {
    low = std::min(low, int(a.*field));
    top = std::max(top, int(a.*field));
  }
  // The lowest bin reached becomes row 0, so the rows below it are left out. Levels 12 and 34 with
  // a width of 10 give first = 1 and the rows "10-19", "20-29" and "30-34", the last one cut at
  // the top.
  auto bin = [width](int v) { return std::max(0, v / width); };
  const int first = bin(low);
  for (int lo = first * width; lo <= top; lo += width) {
    // The first bin of levels would start at 0, which no character has, so `lowest` makes its
    // label "1-9". The bin's bounds for counting stay as they were.
    const int from = std::max(lo, lowest), to = std::min(lo + width - 1, top);
    h.labels.push_back(from == to ? std::to_string(from)
                                  : std::to_string(from) + "-" + std::to_string(to));
    h.counts.push_back(0);
  }
  // The same bin function sets the rows and the index, which keeps the index in range: with first
  // = 1, level 34 falls in bin 3 and adds to row 2.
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

// Goes over the rows before printing, to learn the widest label for the column and the largest
// count for the bars. Percentages are of `total`, while bars are relative to the largest row, so
// the longest bar need not mean 100%.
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

// Sorting gives the minimum, the maximum and the median by position. For 10, 20, 30 and 60 seconds
// m is 2, the median (20 + 30) / 2 = 25 and the mean 30. The early return for an empty list keeps
// front() and back() valid.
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

// What ended a failed or abandoned attempt.
std::string CauseOf(const AttemptRecord& a, const std::vector<std::string>& causes) {
  // An index outside the list, -1 included, means that no fight was recorded as the cause; the
  // text then depends on how the attempt ended.
  if (a.cause >= 0 && size_t(a.cause) < causes.size()) return causes[size_t(a.cause)];
  return a.outcome == Outcome::Abandoned ? "no result in ten minutes" : "failed without a fight";
}

// Failures by cause, the most common first (then by name).
std::vector<std::pair<std::string, long>> FailuresByCause(
    const std::vector<AttemptRecord>& attempts, const std::vector<std::string>& causes) {
  // Abandoned attempts count here too, as everything but a clear does. The map puts the names in
  // order, and the stable sort keeps that order among equal counts, so the same attempts give the
  // same list each time.
  std::map<std::string, long> byCause;
  for (const AttemptRecord& a : attempts) {
    if (a.outcome != Outcome::Clear) ++byCause[CauseOf(a, causes)];
  }
  std::vector<std::pair<std::string, long>> list(byCause.begin(), byCause.end());
  std::stable_sort(list.begin(), list.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  return list;
}

int Count(const std::vector<AttemptRecord>& attempts, Outcome o) {
  return static_cast<int>(std::count_if(attempts.begin(), attempts.end(),
                                        [o](const auto& a) { return a.outcome == o; }));
}

// Growth from the settled attempt (the 100th, or the last of fewer) to the last.
template <typename Field>
long long Growth(const std::vector<const AttemptRecord*>& played, Field field) {
  // With 250 attempts `from` is 99, the hundredth; with 30 it is 29, the last itself, and the
  // growth is 0. Without the test for an empty list, the - 1 would wrap around.
  if (played.empty()) return 0;
  const size_t from = std::min(played.size(), kSettledAttempt) - 1;
  // Both sizes are unsigned in the record. They are widened to a signed type before the
  // subtraction, so that a process that shrank gives a negative growth.
  return static_cast<long long>(played.back()->*field) -
         static_cast<long long>(played[from]->*field);
}

// The pointers lead into `attempts` itself, so the result holds only as long as that list is
// neither changed nor destroyed.
std::vector<const AttemptRecord*> All(const std::vector<AttemptRecord>& attempts) {
  std::vector<const AttemptRecord*> out;
  out.reserve(attempts.size());
  for (const AttemptRecord& a : attempts) out.push_back(&a);
  return out;
}

// The integer branch makes a JSON integer, so a whole-number member is written as 45 and not as
// 45.0.
nlohmann::ordered_json ValueJson(double v, bool integer) {
  if (integer) return static_cast<long long>(std::llround(v));
  return v;
}

struct BossLevels {
  long reached = 0;
  int min = 0, max = 0;
  double mean = 0.0;
};

BossLevels LevelsAtBoss(const std::vector<AttemptRecord>& attempts) {
  BossLevels b;
  long long sum = 0;
  for (const AttemptRecord& a : attempts) {
    if (a.levelAtBoss < 0) continue;
    // The first boss fight seen sets both bounds. Comparing it with the initial 0 would leave the
    // minimum at 0 for good. If no attempt reached the boss, `reached` stays 0 and tells that the
    // other zeros are no measurements.
    b.min = b.reached ? std::min<int>(b.min, a.levelAtBoss) : a.levelAtBoss;
    b.max = b.reached ? std::max<int>(b.max, a.levelAtBoss) : a.levelAtBoss;
    sum += a.levelAtBoss;
    ++b.reached;
  }
  if (b.reached) b.mean = double(sum) / double(b.reached);
  return b;
}

double MeanWalls(const std::vector<AttemptRecord>& attempts) {
  if (attempts.empty()) return 0.0;
  long long sum = 0;
  for (const AttemptRecord& a : attempts) sum += a.walls;
  return double(sum) / double(attempts.size());
}

// Copies the matching records in their order, so that the helpers for a whole run can be used
// unchanged for one value of a sweep. It goes through all attempts on each call.
std::vector<AttemptRecord> OfPoint(const std::vector<AttemptRecord>& attempts, size_t point) {
  std::vector<AttemptRecord> out;
  for (const AttemptRecord& a : attempts) {
    if (a.point == point) out.push_back(a);
  }
  return out;
}

nlohmann::ordered_json HistogramJson(const Histogram& h) {
  nlohmann::ordered_json a = nlohmann::ordered_json::array();
  for (size_t i = 0; i < h.labels.size(); ++i) {
    a.push_back({{"range", h.labels[i]}, {"attempts", h.counts[i]}});
  }
  return a;
}

std::string Mib(long kb) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", double(kb) / 1024.0);
  return buf;
}

// "1st", "2nd", "3rd", "4th", "11th", "12th", "13th", "21st", "22nd".
std::string Ordinal(int n) {
  // The last two digits decide first: 111 has tens = 11 and takes "th" although it ends in 1,
  // while 121 has tens = 21 and goes on to "st".
  const int tens = n % 100, ones = n % 10;
  const char* suffix = tens >= 11 && tens <= 13 ? "th"
                       : ones == 1              ? "st"
                       : ones == 2              ? "nd"
                       : ones == 3              ? "rd"
                                                : "th";
  return std::to_string(n) + suffix;
}

}  // namespace

std::string ValueText(double v, bool integer) {
  if (integer) return std::to_string(static_cast<long long>(std::llround(v)));
  return ShortestDecimal(v);
}

uint32_t HeapBytes() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
  struct mallinfo2 m = ::mallinfo2();
  // Adds blocks in use on the heap to those the allocator mapped separately, since large blocks
  // are found only in the second figure. The sum stops at UINT32_MAX instead of wrapping, so above
  // 4 GiB growth no longer shows.
  return static_cast<uint32_t>(std::min<size_t>(m.uordblks + m.hblkhd, UINT32_MAX));
#else
  return 0;
#endif
}

uint32_t ResidentKb() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  unsigned long size = 0, resident = 0;
  // The first two numbers are the total and the resident size, both in pages. With pages of 4096
  // bytes, 2560 resident pages are 2560 * 4096 / 1024 = 10240 KiB.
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

// The namespace is needed: inside the class the plain name would find this method and not the
// helper.
int AttemptReport::Count(Outcome o) const { return app::Count(attempts, o); }

long AttemptReport::ResidentGrowthKb() const {
  if (workers.empty()) return static_cast<long>(Growth(All(attempts), &AttemptRecord::residentKb));
  // Starting from 0 means that a run whose workers all shrank reports 0, whereas the
  // single-process branch above can return a negative number. The values read here are those
  // MeasureWorkers stores.
  long most = 0;
  for (const WorkerInfo& w : workers) most = std::max(most, w.growthKb);
  return most;
}

long long AttemptReport::HeapGrowthBytes() const {
  if (workers.empty()) return Growth(All(attempts), &AttemptRecord::heapBytes);
  long long most = 0;
  for (const WorkerInfo& w : workers) most = std::max(most, w.heapGrowthBytes);
  return most;
}

// Groups the attempts by worker and compares within a group only, since sizes of different
// processes say nothing about each other's growth. A record with a worker number beyond the list
// is passed over, and a worker without attempts gets zeros.
void AttemptReport::MeasureWorkers() {
  std::vector<std::vector<const AttemptRecord*>> played(workers.size());
  for (const AttemptRecord& a : attempts) {
    if (a.worker < played.size()) played[a.worker].push_back(&a);
  }
  for (size_t w = 0; w < workers.size(); ++w) {
    // A worker plays its attempts in the order of their numbers.
    std::sort(played[w].begin(), played[w].end(),
              [](const AttemptRecord* a, const AttemptRecord* b) { return a->index < b->index; });
    workers[w].attempts = static_cast<long>(played[w].size());
    workers[w].growthKb = static_cast<long>(Growth(played[w], &AttemptRecord::residentKb));
    workers[w].heapGrowthBytes = Growth(played[w], &AttemptRecord::heapBytes);
  }
}

void AttemptReport::GatherUnfinished() {
  // The map's key gives the final order: by point, with -1 (no value) first, then by reason.
  std::map<std::pair<int, std::string>, std::vector<int>> byReason;
  for (const Unfinished& u : unfinished) {
    std::vector<int>& list = byReason[{u.point, u.why}];
    for (const auto& [from, to] : u.attempts) {
      // Ranges are spelled out number by number so that Ranges can join pieces from different
      // workers. The entries 1-3 and 4-5 with the same point and reason become 1-5.
      for (int i = from; i <= to; ++i) list.push_back(i);
    }
  }
  unfinished.clear();
  for (auto& [key, list] : byReason) unfinished.push_back({key.first, Ranges(list), key.second});
}

int16_t AttemptReport::CauseIndex(const std::string& cause) {
  auto it = std::find(causes.begin(), causes.end(), cause);
  // New causes go at the end, so indices already stored in records keep their meaning. An existing
  // cause must not be removed or moved for the same reason.
  if (it == causes.end()) it = causes.insert(causes.end(), cause);
  return static_cast<int16_t>(it - causes.begin());
}

std::string AttemptReport::PointName(size_t point) const {
  std::string out;
  if (point >= points.size()) return out;
  // Stops at the shorter of the two lists, so a point with fewer values than members names just
  // those it has.
  for (size_t m = 0; m < swept.size() && m < points[point].size(); ++m) {
    if (!out.empty()) out += ", ";
    out += swept[m].member + " = " + ValueText(points[point][m], swept[m].integer);
  }
  return out;
}

void AttemptReport::Print(std::FILE* out) const {
  const long n = static_cast<long>(attempts.size());
  const long clears = Count(Outcome::Clear);
  const long failures = Count(Outcome::Failed);
  const long abandoned = Count(Outcome::Abandoned);
  // The attempts are in order of value before number, so the first and last entries need not hold
  // the extreme indices; they are searched for. For an empty run both stay 0 and the line shows
  // the bare seed twice.
  int lowest = 0, highest = 0;
  for (size_t i = 0; i < attempts.size(); ++i) {
    lowest = i ? std::min(lowest, attempts[i].index) : attempts[i].index;
    highest = i ? std::max(highest, attempts[i].index) : attempts[i].index;
  }
  std::string share;
  if (shards > 0) {
    share = ", shard " + std::to_string(shard) + " of " + std::to_string(shards) + " (every " +
            Ordinal(shards) + " attempt of " + std::to_string(runAttempts) + ")";
  }
  // `requested` covers all values together: 300 attempts over 3 values are shown as 100 for each.
  if (points.size() > 1) {
    share += ", " + std::to_string(requested / int(points.size())) + " for each of " +
             std::to_string(points.size()) + " values";
  }
  std::fprintf(out, "%ld attempts by %s%s, seeds %" PRIu64 " to %" PRIu64 "%s\n", n, player.c_str(),
               share.c_str(), seed + uint64_t(lowest), seed + uint64_t(highest),
               n < requested ? " (the run was cut short)" : "");
  std::fprintf(out, "  clears     %7ld %5.1f%%\n", clears, Percent(clears, n));
  std::fprintf(out, "  failures   %7ld %5.1f%%\n", failures, Percent(failures, n));
  if (abandoned) {
    std::fprintf(out, "  no result  %7ld %5.1f%%  (given up after ten minutes)\n", abandoned,
                 Percent(abandoned, n));
  }
  // The local name hides the member from here on, even within its own initialiser, hence the
  // `this`.
  const auto causes = FailuresByCause(attempts, this->causes);
  if (!causes.empty()) {
    std::fprintf(out, "Failures by cause\n");
    size_t width = 0;
    for (const auto& [c, k] : causes) width = std::max(width, c.size());
    // The list comes sorted by count, so its first entry is the longest bar.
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
  PrintSweep(out);
  // Real time counts 60 frames as one second: 36000 frames in 10 s are 3600 frames per second and
  // 60 x real time. A wall time of 0 prints zeros.
  std::fprintf(
      out, "Speed: %lld frames in %.1f s of wall time, %.0f frames per second (%.0f x real time)\n",
      frames, wallSeconds, wallSeconds > 0 ? double(frames) / wallSeconds : 0.0,
      wallSeconds > 0 ? double(frames) / 60.0 / wallSeconds : 0.0);
  std::fprintf(out, "Log: %ld warnings, %ld errors\n", warnings, errors);
  if (!workers.empty()) {
    long low = 0, high = 0;
    for (size_t w = 0; w < workers.size(); ++w) {
      low = w ? std::min(low, workers[w].peakResidentKb) : workers[w].peakResidentKb;
      high = w ? std::max(high, workers[w].peakResidentKb) : workers[w].peakResidentKb;
    }
    std::fprintf(out,
                 "Memory: %zu workers, peak %s to %s MiB each (ru_maxrss); since each one's "
                 "attempt %zu (or its last) resident at most %+ld KiB, heap in use at most "
                 "%+lld bytes\n",
                 workers.size(), Mib(low).c_str(), Mib(high).c_str(), kSettledAttempt,
                 ResidentGrowthKb(), HeapGrowthBytes());
  } else if (!attempts.empty()) {
    // Counted from 1 for the reader, hence the - 1 in the index below. The surrounding test for
    // attempts keeps front(), back() and that index valid.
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
  for (const Unfinished& u : unfinished) {
    // The singular is used for a single range with equal ends. One range such as 4-9 already takes
    // the plural.
    std::fprintf(out, "Not finished: attempt%s %s%s%s (%s)\n",
                 u.attempts.size() == 1 && u.attempts[0].first == u.attempts[0].second ? "" : "s",
                 AttemptList(u.attempts).c_str(), u.point >= 0 ? " at " : "",
                 u.point >= 0 ? PointName(size_t(u.point)).c_str() : "", u.why.c_str());
  }
}

void AttemptReport::PrintSweep(std::FILE* out) const {
  if (swept.empty()) return;
  std::fprintf(out, "Sweep of %s\n", swept.size() == 1 ? swept[0].member.c_str() : "a grid:");
  std::vector<std::string> heads;
  for (size_t m = 0; m < swept.size(); ++m) {
    const std::string& member = swept[m].member;
    // The member's own name ("level"), the whole of it above the table for a grid.
    size_t cut = member.find_last_of(".:");
    // "course.json:slots[2].enemy.level" gives "level". If neither separator occurs, the whole
    // name is taken.
    std::string head = cut == std::string::npos ? member : member.substr(cut + 1);
    // Drops an index from the heading, so "speeds[3]" becomes "speeds". A heading that begins with
    // the bracket is kept, as nothing would be left of it.
    if (size_t bracket = head.find('['); bracket != std::string::npos && bracket > 0) {
      head = head.substr(0, bracket);
    }
    // Cut to the 14 characters of a column, so that the table stays aligned.
    heads.push_back(head.size() > 14 ? head.substr(0, 14) : head);
    if (swept.size() > 1) std::fprintf(out, "  %s: %s\n", heads.back().c_str(), member.c_str());
  }
  std::string line = " ";
  for (const std::string& h : heads) {
    char cell[32];
    std::snprintf(cell, sizeof cell, " %14s", h.c_str());
    line += cell;
  }
  std::fprintf(out, "%s  %8s  %14s  %8s  %9s  %-16s  %s\n", line.c_str(), "attempts", "clears",
               "failures", "no result", "level at boss", "walls");
  // The second heading line puts min, mean and max under their groups. Its widths must match those
  // of the row format below: 7 + 1 + 5 + 1 = 14 for clears, and 5 + 1 + 5 + 1 + 4 = 16 for the
  // boss levels.
  std::fprintf(out, "%*s  %8s  %14s  %8s  %9s  %5s %5s %4s  %5s %3s\n", int(line.size()), "", "",
               "", "", "", "min", "mean", "max", "mean", "max");
  for (size_t p = 0; p < points.size(); ++p) {
    const std::vector<AttemptRecord> of = OfPoint(attempts, p);
    const long n = static_cast<long>(of.size());
    const long clears = app::Count(of, Outcome::Clear);
    const BossLevels boss = LevelsAtBoss(of);
    std::string row = " ";
    for (size_t m = 0; m < swept.size() && m < points[p].size(); ++m) {
      char cell[32];
      std::snprintf(cell, sizeof cell, " %14s", ValueText(points[p][m], swept[m].integer).c_str());
      row += cell;
    }
    // Sixteen characters, as wide as the numbers that replace it, so the walls columns stay in
    // place.
    char boss_[48] = "    -     -    -";  // never reached
    if (boss.reached) {
      std::snprintf(boss_, sizeof boss_, "%5d %5.1f %4d", boss.min, boss.mean, boss.max);
    }
    long mostWalls = 0;
    for (const AttemptRecord& a : of) mostWalls = std::max<long>(mostWalls, a.walls);
    std::fprintf(out, "%s  %8ld  %7ld %5.1f%%  %8ld  %9ld  %s  %5.1f %3ld\n", row.c_str(), n,
                 clears, Percent(clears, n), long(app::Count(of, Outcome::Failed)),
                 long(app::Count(of, Outcome::Abandoned)), boss_, MeanWalls(of), mostWalls);
  }
}

nlohmann::ordered_json AttemptReport::Json() const {
  using json = nlohmann::ordered_json;
  const long n = static_cast<long>(attempts.size());
  // The ordered type writes keys in the order they are set here, which also keeps the causes below
  // with the most common first.
  json j;
  j["player"] = player;
  j["seed"] = seed;
  j["attempts"] = n;
  j["requested"] = requested;
  j["clears"] = Count(Outcome::Clear);
  j["failures"] = Count(Outcome::Failed);
  j["abandoned"] = Count(Outcome::Abandoned);
  json byCause = json::object();
  for (const auto& [c, k] : FailuresByCause(attempts, causes)) byCause[c] = k;
  j["failures_by_cause"] = byCause;
  j["level_reached"] = HistogramJson(LevelHistogram(attempts));
  j["walls_broken"] = HistogramJson(WallHistogram(attempts));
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
  // The attempt from which the two growth figures count in a run of one process: 100, or the
  // number of attempts when there are fewer.
  memory["settled_attempt"] = std::min<long>(n, long(kSettledAttempt));
  memory["growth_since_settled_kb"] = ResidentGrowthKb();
  memory["heap_growth_since_settled_bytes"] = HeapGrowthBytes();
  json samples = json::array(), heap = json::array();
  // Both lists follow the order of `attempts`, so entry i belongs to entry i of "per_attempt".
  for (const AttemptRecord& a : attempts) {
    samples.push_back(a.residentKb);
    heap.push_back(a.heapBytes);
  }
  memory["resident_kb_per_attempt"] = samples;
  memory["heap_bytes_per_attempt"] = heap;
  if (!workers.empty()) {
    json list = json::array();
    for (size_t w = 0; w < workers.size(); ++w) {
      const WorkerInfo& info = workers[w];
      json e;
      // Numbered from 1, unlike the worker index in the records. The shard and the point are left
      // out when unset, so their absence has a meaning for the reader.
      e["worker"] = w + 1;
      if (info.shard > 0) e["shard"] = info.shard;
      if (info.point >= 0) e["point"] = info.point;
      e["attempts"] = info.attempts;
      e["peak_resident_kb"] = info.peakResidentKb;
      e["growth_since_settled_kb"] = info.growthKb;
      e["heap_growth_since_settled_bytes"] = info.heapGrowthBytes;
      e["ended"] = info.ended;
      list.push_back(std::move(e));
    }
    memory["workers"] = list;
  }
  j["memory"] = memory;
  json list = json::array();
  for (const AttemptRecord& a : attempts) list.push_back(AttemptJson(a, exact));
  j["per_attempt"] = list;
  // What the report is of: merging shard reports checks that they agree.
  j["started"] = started;
  json files = json::object();
  for (const DataFile& f : data) files[f.name] = {{"file", f.file}, {"hash", f.hash}};
  j["data"] = files;
  if (shards > 0) {
    j["shard"] = {{"index", shard}, {"of", shards}, {"run_attempts", runAttempts}};
  }
  if (!swept.empty()) {
    json members = json::array();
    for (const SweptMember& m : swept) members.push_back(m.spec);
    j["swept"] = members;
    json entries = json::array();
    for (size_t p = 0; p < points.size(); ++p) {
      const std::vector<AttemptRecord> of = OfPoint(attempts, p);
      const long k = static_cast<long>(of.size());
      json e, values = json::object();
      for (size_t m = 0; m < swept.size() && m < points[p].size(); ++m) {
        values[swept[m].member] = ValueJson(points[p][m], swept[m].integer);
      }
      e["values"] = values;
      e["attempts"] = k;
      e["clears"] = app::Count(of, Outcome::Clear);
      // A fraction and not a percentage: 1 clear in 3 attempts is written as 0.3333. A value with
      // no attempts gets 0.
      e["clear_rate"] = k ? Round(double(app::Count(of, Outcome::Clear)) / double(k), 4) : 0.0;
      e["failures"] = app::Count(of, Outcome::Failed);
      e["abandoned"] = app::Count(of, Outcome::Abandoned);
      json causesOf = json::object();
      for (const auto& [c, count] : FailuresByCause(of, causes)) causesOf[c] = count;
      e["failures_by_cause"] = causesOf;
      const BossLevels boss = LevelsAtBoss(of);
      e["level_at_boss"] = {{"reached", boss.reached},
                            {"min", boss.min},
                            {"mean", Round(boss.mean, 2)},
                            {"max", boss.max}};
      e["walls_broken"] = HistogramJson(WallHistogram(of));
      e["walls_mean"] = Round(MeanWalls(of), 3);
      entries.push_back(std::move(e));
    }
    j["sweep"] = entries;
  }
  if (!unfinished.empty()) {
    json list = json::array();
    for (const Unfinished& u : unfinished) {
      json e, ranges = json::array();
      if (u.point >= 0) e["point"] = u.point;
      // Becomes an array of two numbers, such as [4, 9]. The braces would stand for a key and a
      // value only if the first were a string.
      for (const auto& [from, to] : u.attempts) ranges.push_back({from, to});
      e["attempts"] = ranges;
      e["why"] = u.why;
      list.push_back(std::move(e));
    }
    j["unfinished"] = list;
  }
  return j;
}

// Fields that are unknown or do not apply are left out instead of being written as -1 or 0: the
// cause, the position, the level at the boss and, without a sweep, the point. With `exactly` the
// floats are written so that they can be recovered; otherwise they are rounded.
nlohmann::ordered_json AttemptReport::AttemptJson(const AttemptRecord& a, bool exactly) const {
  nlohmann::ordered_json e;
  e["seed"] = seed + uint64_t(a.index);
  e["outcome"] = OutcomeName(a.outcome);
  if (a.cause >= 0 && size_t(a.cause) < causes.size()) e["cause"] = causes[size_t(a.cause)];
  e["level"] = a.level;
  e["walls"] = a.walls;
  e["frames"] = a.frames;
  e["game_seconds"] = exactly ? ExactFloat(a.seconds) : Round(a.seconds, 3);
  if (a.placed) {
    e["position"] = {{"x", exactly ? ExactFloat(a.x) : Round(a.x, 2)},
                     {"z", exactly ? ExactFloat(a.z) : Round(a.z, 2)}};
  }
  if (a.levelAtBoss >= 0) e["level_at_boss"] = a.levelAtBoss;
  if (!swept.empty()) e["point"] = a.point;
  return e;
}

std::string UtcNow() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  char buf[32] = "";
  // If the conversion fails the buffer is still the empty string it started as, and that is
  // returned.
  if (gmtime_r(&now, &tm)) std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

std::string ShortestDecimal(double v) {
  // 17 significant digits always read back; no value swept or reported is beyond 10^12.
  char buf[400];
  for (int decimals = 0; decimals < 17; ++decimals) {
    // Tries one decimal more each time until the text reads back as `v`: 45 stops at "45", while
    // 0.3 fails as "0" and stops at "0.3". The buffer has room for the 309 digits that the largest
    // double has before its point.
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    if (std::strtod(buf, nullptr) == v) return buf;
  }
  std::snprintf(buf, sizeof buf, "%.17f", v);
  return buf;
}

double ExactFloat(float v) {
  // The fewest decimals that come back as the same float when read as a double, as a reader
  // does (45.21667); the double's own value where none does (a float very near 0).
  char buf[64];
  for (int decimals = 0; decimals <= 9; ++decimals) {
    std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(v));
    const double shortest = std::strtod(buf, nullptr);
    // The comparison is made as a float, which is what lets the short form win: 0.1f held as a
    // double is 0.10000000149..., but 0.1 converts back to the same float and is returned.
    if (static_cast<float>(shortest) == v) return shortest;
  }
  return static_cast<double>(v);
}

// Takes its argument by value because it sorts it. The first test for joining accepts a repeated
// number, so 5, 3, 4, 4, 9 gives 3-5 and 9-9 instead of a second range for the extra 4.
std::vector<std::pair<int, int>> Ranges(std::vector<int> numbers) {
  std::sort(numbers.begin(), numbers.end());
  std::vector<std::pair<int, int>> out;
  for (int n : numbers) {
    if (!out.empty() && (n == out.back().second || n == out.back().second + 1)) {
      out.back().second = n;
    } else {
      out.emplace_back(n, n);
    }
  }
  return out;
}

std::string AttemptList(const std::vector<std::pair<int, int>>& ranges) {
  std::string out;
  for (size_t i = 0; i < ranges.size(); ++i) {
    // "and" goes before the last range and not before the last number. Two neighbours are written
    // with a comma, so 3-4 and 9-9 read "3, 4 and 9".
    if (i > 0) out += i + 1 == ranges.size() ? " and " : ", ";
    const auto& [from, to] = ranges[i];
    out += std::to_string(from);
    if (to > from) out += (to == from + 1 ? ", " : "-") + std::to_string(to);
  }
  return out;
}

}  // namespace app
