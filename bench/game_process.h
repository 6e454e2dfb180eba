#pragma once
// The game run as a process by a benchmark: the `game` beside the benchmark's folder
// (build/release/app/game), or GAME_BIN.

#include <chrono>
#include <string>
#include <vector>

#include "bench/process_timer.h"

namespace bench {

inline double Seconds(std::chrono::steady_clock::time_point a,
                      std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

inline std::string GameBinary() { return BuiltProgram("app/game", "GAME_BIN"); }

// Runs the game with `args` to its exit, its output thrown away; the wall time in seconds, or a
// negative number when it could not run or failed.
inline double TimeRun(const std::vector<std::string>& args) { return TimeRun(GameBinary(), args); }

}  // namespace bench
