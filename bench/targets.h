#pragma once
// The figures a benchmark program holds itself to. Each program records its figures with their
// targets while it runs and prints them, one line each, after its table:
//
//   target  huge_course.play_frame_us   279.957 us   < 2000 us   [held]  mean frame in play
//
// scripts/run-bench gathers these lines from every program into one summary.

#include <cstdio>
#include <string>
#include <vector>

namespace bench {

struct Target {
  std::string name;
  double value = 0.0;
  std::string unit;
  const char* op = "<";  // how the figure must compare with `limit`: "<", "<=" or ">="
  double limit = 0.0;
  std::string note;  // how the figure was made, when the name does not say
};

inline std::vector<Target>& Targets() {
  static std::vector<Target> targets;
  return targets;
}

// Records a figure; a later record under the same name replaces it (a benchmark runs its body
// more than once while it finds its iteration count).
inline void Record(Target t) {
  for (Target& old : Targets()) {
    if (old.name == t.name) {
      old = std::move(t);
      return;
    }
  }
  Targets().push_back(std::move(t));
}

inline bool Holds(const Target& t) {
  const std::string op = t.op;
  if (op == "<=") return t.value <= t.limit;
  if (op == ">=") return t.value >= t.limit;
  return t.value < t.limit;
}

// A figure reported beside no target, for context ("flat" compares two figures).
inline void Report(std::string name, double value, std::string unit, std::string note = {}) {
  Record({std::move(name), value, std::move(unit), "", 0.0, std::move(note)});
}

inline void PrintTargets() {
  for (const Target& t : Targets()) {
    if (!*t.op) {
      std::printf("target  %-56s %10.3f %-6s %-14s %s\n", t.name.c_str(), t.value, t.unit.c_str(),
                  "", t.note.c_str());
      continue;
    }
    char limit[64];
    std::snprintf(limit, sizeof limit, "%s %g %s", t.op, t.limit, t.unit.c_str());
    std::printf("target  %-56s %10.3f %-6s %-14s %s%s%s\n", t.name.c_str(), t.value, t.unit.c_str(),
                limit, Holds(t) ? "[held]" : "[MISSED]", t.note.empty() ? "" : "  ",
                t.note.c_str());
  }
  std::fflush(stdout);
}

}  // namespace bench

// BENCHMARK_MAIN with the targets printed after the table.
#define BENCH_MAIN_WITH_TARGETS()                                       \
  int main(int argc, char** argv) {                                     \
    ::benchmark::Initialize(&argc, argv);                               \
    if (::benchmark::ReportUnrecognizedArguments(argc, argv)) return 1; \
    ::benchmark::RunSpecifiedBenchmarks();                              \
    ::benchmark::Shutdown();                                            \
    ::bench::PrintTargets();                                            \
    return 0;                                                           \
  }
