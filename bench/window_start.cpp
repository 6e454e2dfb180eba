// The desktop window's first frame, held against the least a program does to show one: the
// trivial program of bench/trivial_window (a GLFW window with the game's hints, cleared and
// swapped once), built with the benchmarks. The two run turn about, so that both see the same
// machine at the same moments, each with a small library preloaded that notes when its first
// frame is shown (its first swap of buffers):
//
//   window_start.first_frame_vs_trivial   from the start of `game --frames 1` to its first frame
//                                         shown, against the same for the trivial program:
//                                         median of the pairs' ratios
//   window_start.to_exit_vs_trivial       the same to each program's exit (the window closed)
//   window_start.game_ms, .trivial_ms     the medians of the first frames
//
// Needs a display: scripts/run-bench runs this program under a virtual one when there is none.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/process_timer.h"
#include "bench/targets.h"

namespace {

void BM_WindowFirstFrame(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    state.SkipWithError("no display (run under xvfb-run)");
    return;
  }
  const std::string game = bench::BuiltProgram("app/game", "GAME_BIN");
  const std::string trivial = bench::BuiltProgram("bench/trivial_window", "TRIVIAL_WINDOW_BIN");
  const std::string firstSwap = bench::BuiltProgram("bench/first_swap.so", "FIRST_SWAP_LIB");
  for (const std::string& p : {game, trivial, firstSwap}) {
    if (!std::filesystem::exists(p)) {
      state.SkipWithError(("nothing at " + p).c_str());
      return;
    }
  }
  const std::vector<std::string> gameArgs = {"--frames", "1"};
  // Warm-up: the file cache, the driver's cache of compiled shaders.
  if (bench::TimeWindowRun(game, gameArgs, firstSwap).firstFrame < 0.0 ||
      bench::TimeWindowRun(trivial, {}, firstSwap).firstFrame < 0.0) {
    state.SkipWithError("a program did not show a frame and end");
    return;
  }
  std::vector<double> games, trivials, ratios, exitRatios;
  for (auto _ : state) {
    const bench::WindowRun t = bench::TimeWindowRun(trivial, {}, firstSwap);
    const bench::WindowRun g = bench::TimeWindowRun(game, gameArgs, firstSwap);
    if (t.firstFrame <= 0.0 || g.firstFrame < 0.0) {
      state.SkipWithError("a program did not show a frame and end");
      return;
    }
    state.SetIterationTime(g.firstFrame);
    games.push_back(g.firstFrame);
    trivials.push_back(t.firstFrame);
    ratios.push_back(g.firstFrame / t.firstFrame);
    exitRatios.push_back(g.toExit / t.toExit);
  }
  const double ratio = bench::Median(ratios);
  state.counters["vs_trivial"] = ratio;
  bench::Record({"window_start.first_frame_vs_trivial", ratio, "x", "<=", 1.3,
                 "the game's first frame in a window against a trivial GLFW program's"});
  bench::Report("window_start.to_exit_vs_trivial", bench::Median(exitRatios), "x",
                "the same to each program's exit");
  bench::Report("window_start.game_ms", bench::Median(games) * 1e3, "ms",
                "`game --frames 1`: start to the first frame shown");
  bench::Report("window_start.trivial_ms", bench::Median(trivials) * 1e3, "ms",
                "the trivial program: start to its frame shown");
}
BENCHMARK(BM_WindowFirstFrame)
    ->Name("window_first_frame")
    ->UseManualTime()
    ->Iterations(25)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_MAIN_WITH_TARGETS()
