#pragma once
// What many attempts came to, for a level designer: clears, failures by cause, the level
// reached and the walls broken as histograms, game time per attempt, where each attempt ended,
// the speed of the run and its memory. Printed as text (`Print`) and written as JSON (`Json`,
// `--report FILE`); a sweep adds one entry for each value it played, a run of several processes
// (workers, shards merged) the memory of each and what did not finish.

#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace app {

struct AttemptRecord {
  enum class Outcome : uint8_t { Clear, Failed, Abandoned };
  Outcome outcome = Outcome::Abandoned;
  bool placed = false;       // x and z are known
  int16_t cause = -1;        // failures: an index into AttemptReport::causes
  int16_t level = 1;         // the character's level when the attempt ended
  int16_t walls = 0;         // walls the boss broke
  int16_t levelAtBoss = -1;  // the character's level when the boss fight began (-1: never)
  uint16_t point = 0;        // a sweep's value (an index into AttemptReport::points)
  uint32_t worker = 0;       // which worker played it (an index into AttemptReport::workers)
  int32_t index = 0;         // the attempt's number in the run: seeded with the seed + index
  int32_t frames = 0;
  float seconds = 0.0f;      // game time, from the scene's load to the next
  float x = 0.0f, z = 0.0f;  // where the character stood when the attempt ended
  uint32_t residentKb = 0;   // the process's resident size when it ended (0: unknown)
  uint32_t heapBytes = 0;    // heap memory in use then, to the byte (0: unknown)
};

// One process that played attempts of the run, and what became of it.
struct WorkerInfo {
  int shard = 0;      // the shard it played for (0: the run was not split)
  int point = -1;     // the sweep's value it played (-1: every one, or no sweep)
  long attempts = 0;  // attempts it ended
  long peakResidentKb = 0;
  long growthKb = 0;  // resident growth since its settled attempt (AttemptReport::...)
  long long heapGrowthBytes = 0;
  std::string ended = "finished";  // or "exit status 3", "killed by SIGKILL", ...
};

// Attempts of the run that did not end, and why.
struct Unfinished {
  int point = -1;
  std::vector<std::pair<int, int>> attempts;  // ranges of attempt numbers, both ends included
  std::string why;
};

// One swept member and the value each of its steps gives it.
struct SweptMember {
  std::string spec;      // as given: course.json:slots[2].enemy.level=20:60:5
  std::string member;    // course.json:slots[2].enemy.level
  bool integer = false;  // a whole-number member: its values are written as such
  std::vector<double> values;
};

struct AttemptReport {
  std::string player;  // "the bot" or "random input"
  uint64_t seed = 0;   // attempt i was seeded with seed + i
  int requested =
      0;  // attempts asked of this report (a shard's share; each value's times the values)
  std::vector<AttemptRecord> attempts;  // those that ended, in order of value, then of number
  std::vector<std::string> causes;      // "lost to Enemy3", "draw with the boss", ...
  long long frames = 0;                 // every frame of the run (of every process)
  double wallSeconds = 0.0;
  long peakResidentKb = 0;  // getrusage's ru_maxrss (of the largest process)
  long warnings = 0;        // log lines of the run
  long errors = 0;

  // What the report is of, so that shard reports can be merged: when it began (UTC), a hash of
  // each data file's bytes, the run's attempts in all and, for a shard, which share it holds.
  std::string started;
  struct DataFile {
    std::string name;  // "course.json"
    std::string file;  // as given with --data, or the name for the built-in file
    std::string hash;  // "fnv1a64:0123456789abcdef", of its bytes
  };
  std::vector<DataFile> data;
  int runAttempts = 0;
  int shard = 0;  // 1..shards; 0: the whole run
  int shards = 0;
  std::vector<SweptMember> swept;           // one for each --sweep, in order
  std::vector<std::vector<double>> points;  // each value (grid point) played: one per member
  std::vector<WorkerInfo> workers;          // empty: the run was one process
  std::vector<Unfinished> unfinished;
  // Game times and positions exactly as played (shard reports), rather than rounded for reading.
  bool exact = false;

  int Count(AttemptRecord::Outcome o) const;
  // Growth of the resident size from the 100th attempt (or the last, in a shorter run) to the
  // last, in KiB; and of the heap in use, in bytes. The resident size moves in whole pages and
  // hides growth that fits in memory freed earlier; the heap in use shows every byte kept. With
  // several workers: the most any of them grew, each from its own 100th attempt.
  long ResidentGrowthKb() const;
  long long HeapGrowthBytes() const;
  // Each worker's growth, from the attempts it played (in order).
  void MeasureWorkers();
  // One entry for each value and reason among the unfinished attempts, in order of value.
  void GatherUnfinished();
  void Print(std::FILE* out) const;
  nlohmann::ordered_json Json() const;
  // One attempt as the report and the workers write it.
  nlohmann::ordered_json AttemptJson(const AttemptRecord& a, bool exact) const;
  // The index of `cause` in `causes`, added when new.
  int16_t CauseIndex(const std::string& cause);
  // "course.json:boss.level = 45, tuning.json:player.levelMax = 60".
  std::string PointName(size_t point) const;

 private:
  void PrintSweep(std::FILE* out) const;
};

// The process's resident size now, in KiB (0 where the system does not say).
uint32_t ResidentKb();
// Heap memory in use now, in bytes (0 where the allocator does not say).
uint32_t HeapBytes();
// Its peak so far (ru_maxrss), in KiB.
long PeakResidentKb();
// Now, in UTC: "2024-06-01T09:30:00Z".
std::string UtcNow();
// A short name for a number that reads back as the same float ("45.21667", not "45.2166709").
double ExactFloat(float v);
// The fewest decimals that read back as `v` exactly ("0.3", "45"), without an exponent.
std::string ShortestDecimal(double v);
// A swept value for people, for JSON and for a worker's command line: whole numbers without a
// point, others as short as they read back as the very same number.
std::string ValueText(double v, bool integer);
// "17", "17 and 21", "17, 21 and 25-40": ranges of attempt numbers for people.
std::string AttemptList(const std::vector<std::pair<int, int>>& ranges);
// The numbers as ranges, in order.
std::vector<std::pair<int, int>> Ranges(std::vector<int> numbers);

}  // namespace app
