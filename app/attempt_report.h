#pragma once
// What many attempts came to, for a level designer: clears, failures by cause, the level
// reached and the walls broken as histograms, game time per attempt, the speed of the run and
// its memory. Printed as text (`Print`) and written as JSON (`Json`, `--report FILE`).

#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace app {

struct AttemptRecord {
  enum class Outcome : uint8_t { Clear, Failed, Abandoned };
  Outcome outcome = Outcome::Abandoned;
  int16_t cause = -1;  // failures: an index into AttemptReport::causes
  int16_t level = 1;   // the character's level when the attempt ended
  int16_t walls = 0;   // walls the boss broke
  int32_t frames = 0;
  float seconds = 0.0f;     // game time, from the scene's load to the next
  uint32_t residentKb = 0;  // the process's resident size when it ended (0: unknown)
  uint32_t heapBytes = 0;   // heap memory in use then, to the byte (0: unknown)
};

struct AttemptReport {
  std::string player;  // "the bot" or "random input"
  uint64_t seed = 0;   // attempt i was seeded with seed + i
  int requested = 0;
  std::vector<AttemptRecord> attempts;  // those that ended, in order
  std::vector<std::string> causes;      // "lost to Enemy3", "draw with the boss", ...
  long long frames = 0;                 // every frame of the run
  double wallSeconds = 0.0;
  long peakResidentKb = 0;  // getrusage's ru_maxrss
  long warnings = 0;        // log lines of the run
  long errors = 0;

  int Count(AttemptRecord::Outcome o) const;
  // Growth of the resident size from the 100th attempt (or the last, in a shorter run) to the
  // last, in KiB; and of the heap in use, in bytes. The resident size moves in whole pages and
  // hides growth that fits in memory freed earlier; the heap in use shows every byte kept.
  long ResidentGrowthKb() const;
  long long HeapGrowthBytes() const;
  void Print(std::FILE* out) const;
  nlohmann::ordered_json Json() const;
};

// Writes `report.Json()` to `path`, whole or not at all. The peak memory is read again once the
// JSON has been made, so that the figure (in `report` too) counts it. False with the reason in
// `error` when the file could not be written: it is then as it was.
bool WriteReport(AttemptReport& report, const std::string& path, std::string& error);

// The process's resident size now, in KiB (0 where the system does not say).
uint32_t ResidentKb();
// Heap memory in use now, in bytes (0 where the allocator does not say).
uint32_t HeapBytes();
// Its peak so far (ru_maxrss), in KiB.
long PeakResidentKb();

}  // namespace app
