// What sharing the attempts among worker processes (--jobs) gains: 60 attempts of random input
// on the built-in course, played by 1, 2, 4 and as many workers as the machine has cores, each
// printed as its wall time and its speed-up on one process. Sixty attempts take one process
// several seconds; four workers are to take well under half of that (a speed-up above 2).
//
// The game is the `game` beside this program's folder (build/release/app/game), or GAME_BIN.
// On a machine shared with other work the figures move with the load.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "bench/game_process.h"
#include "bench/targets.h"

namespace {

constexpr int kAttempts = 60;

std::map<int, double>& Times() {
  static std::map<int, double> times;
  return times;
}

void BM_Jobs(benchmark::State& state) {
  const int jobs = static_cast<int>(state.range(0));
  if (!std::filesystem::exists(bench::GameBinary())) {
    state.SkipWithError(("no game at " + bench::GameBinary()).c_str());
    return;
  }
  const std::vector<std::string> args = {"--headless", "--random-input",
                                         "--attempts", std::to_string(kAttempts),
                                         "--jobs",     std::to_string(jobs)};
  for (auto _ : state) {
    const double s = bench::TimeRun(args);
    if (s < 0.0) {
      state.SkipWithError("the game did not run to its end");
      return;
    }
    state.SetIterationTime(s);
    Times()[jobs] = s;
  }
  const double one = Times().count(1) ? Times()[1] : 0.0;
  const double seconds = Times()[jobs];
  state.counters["seconds"] = seconds;
  const std::string name = "lab.jobs_" + std::to_string(jobs);
  bench::Report(name + "_s", seconds, "s",
                std::to_string(kAttempts) + " random attempts, " + std::to_string(jobs) +
                    (jobs == 1 ? " process" : " workers"));
  if (jobs == 1 || one <= 0.0) return;
  const double speedup = one / seconds;
  state.counters["speedup"] = speedup;
  if (jobs == 4) {
    bench::Record({name + "_speedup", speedup, "x", ">=", 2.0,
                   "four workers: well under half the time of one process"});
  } else {
    bench::Report(name + "_speedup", speedup, "x", "on one process");
  }
}

unsigned Cores() { return std::max(1u, std::thread::hardware_concurrency()); }

}  // namespace

BENCHMARK(BM_Jobs)
    ->Name("jobs")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(static_cast<int>(Cores()))
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

BENCH_MAIN_WITH_TARGETS()
