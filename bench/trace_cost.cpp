// What the trace costs: the bot's attempts at the default stage, headless, one traced (every
// event written to a file, as `--trace` does) and the next untraced, turn about in one process,
// so that both see the same machine. Printed beside its target:
//
//   trace_cost.traced_vs_untraced   the CPU time of a traced frame against an untraced one
//                                   (median of the pairs' ratios)
//   trace_cost.extra_allocs_per_traced_frame   heap allocations the trace adds to a frame
//
// The trace file is written under the system's temporary folder and removed afterwards.

#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/attempts.h"
#include "app/autoplay.h"
#include "app/trace.h"
#include "bench/counting_allocator.h"
#include "bench/targets.h"
#include "content/scenes.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/engine.h"
#include "engine/platform/headless/headless.h"

namespace {

using namespace engine;

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Attempt {
  long long frames = 0;
  double seconds = 0.0;  // CPU time of this thread, the kernel's share (the writes) included
  long long allocations = 0;
};

// Plays frames until the bot has pressed the result's button once more.
Attempt PlayAttempt(Runtime& rt, app::Autoplay& bot) {
  Attempt a;
  const int ended = bot.attemptsEnded();
  const long long allocations = bench::Allocations();
  const double t0 = ThreadSeconds();
  while (bot.attemptsEnded() == ended && a.frames < app::AttemptRunner::kMaxAttemptFrames) {
    bot.Step(rt);
    rt.Frame(HeadlessPlatform::kFrameTime);
    ++a.frames;
  }
  a.seconds = ThreadSeconds() - t0;
  a.allocations = bench::Allocations() - allocations;
  return a;
}

double PerFrame(const Attempt& a) { return a.frames ? a.seconds / double(a.frames) : 0.0; }

void BM_TracedAttempt(benchmark::State& state) {
  Log::SetConsole(false);
  Random::InitState(1);
  Runtime rt;
  HeadlessPlatform::SetUpScreen(rt);
  content::RegisterScenes(rt);
  rt.LoadSceneNow(content::kMainScene);
  app::Autoplay bot;
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("bench_trace_cost_" + std::to_string(::getpid()) + ".jsonl"))
                               .string();
  app::Trace trace;
  if (!trace.Open(path)) {
    state.SkipWithError(("cannot write " + path).c_str());
    return;
  }
  // Warm-up: one attempt each way (pools, buffers and the page cache reach their sizes).
  trace.Attach(rt);
  PlayAttempt(rt, bot);
  trace.Detach();
  PlayAttempt(rt, bot);

  std::vector<double> ratios;
  long long tracedFrames = 0, tracedAllocations = 0, untracedAllocations = 0, untracedFrames = 0;
  for (auto _ : state) {
    trace.Attach(rt);
    const Attempt traced = PlayAttempt(rt, bot);
    trace.Detach();
    const Attempt untraced = PlayAttempt(rt, bot);
    state.SetIterationTime(traced.seconds + untraced.seconds);
    if (PerFrame(untraced) > 0.0) ratios.push_back(PerFrame(traced) / PerFrame(untraced));
    tracedFrames += traced.frames;
    tracedAllocations += traced.allocations;
    untracedFrames += untraced.frames;
    untracedAllocations += untraced.allocations;
  }
  const bool written = trace.Close();
  std::filesystem::remove(path);
  if (!written) {
    state.SkipWithError(("writing the trace failed: " + trace.error()).c_str());
    return;
  }
  std::sort(ratios.begin(), ratios.end());
  const double ratio = ratios.empty() ? 0.0 : ratios[ratios.size() / 2];
  state.counters["traced_vs_untraced"] = ratio;
  bench::Record({"trace_cost.traced_vs_untraced", ratio, "x", "<=", 1.03,
                 "CPU per frame of the bot's attempt, traced to a file against untraced"});
  const double extra = double(tracedAllocations) / double(std::max(tracedFrames, 1LL)) -
                       double(untracedAllocations) / double(std::max(untracedFrames, 1LL));
  bench::Report("trace_cost.extra_allocs_per_traced_frame", extra, "",
                "heap allocations the trace adds to a frame, its lines included");
}
BENCHMARK(BM_TracedAttempt)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

}  // namespace

BENCH_MAIN_WITH_TARGETS()
