// How soon the game shows its first frame and how quickly Retry and Next bring the next attempt,
// each printed at the end beside its target:
//
//   process_headless the game as a process started for one frame and ended
//                    (`game --headless --frames 1`): the median, and the best run beside it
//   start_headless   the game as a process, from its start to the end of the first frame of
//                    "MainScene" (`game --headless --frames 2`; the boot scene's frame comes
//                    first), exit included
//   start_window     the same in the desktop window, drawn and shown (needs a display: the
//                    bench script runs this program under a virtual display when there is none)
//   reload_retry     the hitch of Retry or Next after an attempt the bot played: the frame that
//                    ends the old attempt and builds "MainScene" again, and the new scene's first
//                    frame
//   reload_title     the same reload straight from the title, for a steadier figure
//
// The process figures are the median of a series of runs; the game is the `game` beside this
// program's folder (build/release/app/game), or GAME_BIN.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "bench/game_process.h"
#include "bench/targets.h"
#include "content/scenes.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/engine.h"
#include "engine/platform/headless/headless.h"

namespace {

using namespace engine;
using bench::GameBinary;
using bench::Seconds;
using bench::TimeRun;
using Clock = std::chrono::steady_clock;
using bench::Median;

// Keeps the median of a benchmark's runs, in milliseconds, as its counter and as its figure for
// the table of targets (limitMs 0: reported beside no target).
void RecordMedian(benchmark::State& state, const char* name, const std::vector<double>& runs,
                  double limitMs, const char* what) {
  const double ms = Median(runs) * 1e3;
  state.counters["median_ms"] = ms;
  const std::string figure = std::string("startup.") + name + "_ms";
  if (limitMs > 0.0) {
    bench::Record({figure, ms, "ms", "<", limitMs, what});
  } else {
    bench::Report(figure, ms, "ms", what);
  }
}

// Runs the game with `args` once to warm the file cache, then once an iteration; the runs'
// seconds, or empty after an error (the state says which).
std::vector<double> TimeProcess(benchmark::State& state, const std::vector<std::string>& args) {
  std::vector<double> runs;
  if (!std::filesystem::exists(GameBinary())) {
    state.SkipWithError(("no game at " + GameBinary()).c_str());
    return runs;
  }
  if (TimeRun(args) < 0.0) {
    state.SkipWithError("the game did not run to its end");
    return runs;
  }
  for (auto _ : state) {
    double s = TimeRun(args);
    if (s < 0.0) {
      state.SkipWithError("the game did not run to its end");
      return {};
    }
    state.SetIterationTime(s);
    runs.push_back(s);
  }
  return runs;
}

void BM_ProcessHeadless(benchmark::State& state) {
  const std::vector<double> runs = TimeProcess(state, {"--headless", "--frames", "1"});
  if (runs.empty()) return;
  bench::Record({"startup.process_headless_ms", Median(runs) * 1e3, "ms", "<=", 4.0,
                 "headless: the process started for one frame and ended (median)"});
  bench::Report("startup.process_headless_best_ms",
                *std::min_element(runs.begin(), runs.end()) * 1e3, "ms", "the best of the runs");
}
BENCHMARK(BM_ProcessHeadless)
    ->Name("process_headless")
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);

void BM_StartHeadless(benchmark::State& state) {
  const std::vector<double> runs = TimeProcess(state, {"--headless", "--frames", "2"});
  if (runs.empty()) return;
  RecordMedian(state, "start_headless", runs, 10.0, "headless: process start to the first frame");
}
BENCHMARK(BM_StartHeadless)
    ->Name("start_headless")
    ->UseManualTime()
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);

void BM_StartWindow(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    state.SkipWithError("no display (run under xvfb-run)");
    return;
  }
  const std::vector<double> runs = TimeProcess(state, {"--frames", "2"});
  if (runs.empty()) return;
  RecordMedian(state, "start_window", runs, 0.0, "window: process start to the first frame shown");
}
BENCHMARK(BM_StartWindow)
    ->Name("start_window")
    ->UseManualTime()
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);

struct Game {
  Runtime rt;
  app::Autoplay bot;
  bool loaded = false;
  Game() {
    Log::SetConsole(false);
    Random::InitState(1);
    HeadlessPlatform::SetUpScreen(rt);
    content::RegisterScenes(rt);
    rt.AddSceneLoadedListener([this](const std::string&) { loaded = true; });
    rt.LoadSceneNow(content::kMainScene);
  }
  // Plays until the next load of the scene; the seconds of the frame that loads it and of the
  // new scene's first frame, or a negative number when no load came. The bot's look at the game
  // before each frame is no part of the reload.
  double PlayToReload() {
    loaded = false;
    for (int frame = 0; frame < 60 * 600; ++frame) {
      bot.Step(rt);
      const auto t0 = Clock::now();
      rt.Frame(HeadlessPlatform::kFrameTime);
      const auto t1 = Clock::now();
      if (!loaded) continue;
      bot.Step(rt);
      const auto t2 = Clock::now();
      rt.Frame(HeadlessPlatform::kFrameTime);
      return Seconds(t0, t1) + Seconds(t2, Clock::now());
    }
    return -1.0;
  }
};

void BM_ReloadAfterAttempt(benchmark::State& state) {
  Game g;
  g.PlayToReload();  // the first attempt warms up
  std::vector<double> runs;
  for (auto _ : state) {
    double s = g.PlayToReload();
    if (s < 0.0) {
      state.SkipWithError("the bot's attempt did not end in a reload");
      return;
    }
    state.SetIterationTime(s);
    runs.push_back(s);
  }
  RecordMedian(state, "reload_retry", runs, 2.0, "Retry or Next: reload of \"MainScene\"");
}
BENCHMARK(BM_ReloadAfterAttempt)
    ->Name("reload_retry")
    ->UseManualTime()
    ->Iterations(12)
    ->Unit(benchmark::kMillisecond);

void BM_ReloadFromTitle(benchmark::State& state) {
  Game g;
  for (int i = 0; i < 30; ++i) g.rt.Frame(HeadlessPlatform::kFrameTime);
  std::vector<double> runs;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    g.rt.LoadScene(content::kMainScene);
    g.rt.Frame(HeadlessPlatform::kFrameTime);
    g.rt.Frame(HeadlessPlatform::kFrameTime);
    const double s = Seconds(t0, Clock::now());
    state.SetIterationTime(s);
    runs.push_back(s);
  }
  RecordMedian(state, "reload_title", runs, 2.0, "reload of \"MainScene\" from the title");
}
BENCHMARK(BM_ReloadFromTitle)
    ->Name("reload_title")
    ->UseManualTime()
    ->Iterations(2000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_MAIN_WITH_TARGETS()
