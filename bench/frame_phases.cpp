// Where a frame of play at the default stage goes, phase by phase: input, physics, updates,
// animation, late steps, particles, the end of the frame, and drawing submission (the renderer's
// CPU work issuing one frame at 1080 x 1920 into an offscreen OpenGL ES 3 context, as the phone
// would draw it; the GPU is then waited for outside the timing, so its work never counts here).
//
// The bot plays whole attempts; only frames in play count (walking, fighting, the boss fight and
// its flight), timed by the runtime's frame profiler. The first attempt warms up. Without an
// offscreen context the drawing is left out and said so.

#include <benchmark/benchmark.h>

#include <string>

#include "app/attempts.h"
#include "app/autoplay.h"
#include "bench/stage.h"
#include "bench/targets.h"
#include "content/scenes.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/engine.h"
#include "engine/platform/headless/headless.h"
#include "engine/render/gl/gl.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/gl/offscreen_context.h"
#include "game/flow/game_main.h"

namespace {

using namespace engine;

constexpr int kWidth = HeadlessPlatform::kWidth;
constexpr int kHeight = HeadlessPlatform::kHeight;
// One frame at 60 frames a second: the step and the drawing submission must fit well inside.
constexpr double kFrameBudgetUs = 1e6 / 60.0;

struct Drawing {
  std::unique_ptr<OffscreenContext> context;
  std::unique_ptr<GlRenderer> renderer;
  std::string error;
  bool Start() {
    context = OffscreenContext::Create(kWidth, kHeight, &error);
    if (!context) return false;
    renderer = std::make_unique<GlRenderer>();
    if (renderer->Init(&error)) return true;
    renderer.reset();
    return false;
  }
};

// Plays frames until the bot has pressed the result's button once more.
void PlayAttempt(Runtime& rt, app::Autoplay& bot, Drawing* drawing, FrameProfiler* profiler) {
  const int ended = bot.attemptsEnded();
  for (int frames = 0;
       bot.attemptsEnded() == ended && frames < app::AttemptRunner::kMaxAttemptFrames; ++frames) {
    bot.Step(rt);
    const bool play = profiler && bench::InPlay();
    rt.SetProfiler(play ? profiler : nullptr);
    rt.Frame(HeadlessPlatform::kFrameTime);
    if (!drawing || !drawing->renderer) continue;
    if (play) profiler->Begin();
    drawing->renderer->Draw(rt, kWidth, kHeight);
    if (play) profiler->End(FramePhase::kDrawing);
    glFinish();
  }
  rt.SetProfiler(nullptr);
}

void BM_FramePhases(benchmark::State& state) {
  Log::SetConsole(false);
  Random::InitState(1);
  Drawing drawing;
  const bool draws = drawing.Start();
  Runtime rt;
  HeadlessPlatform::SetUpScreen(rt);
  content::RegisterScenes(rt);
  rt.LoadSceneNow(content::kMainScene);
  app::Autoplay bot;
  PlayAttempt(rt, bot, draws ? &drawing : nullptr, nullptr);  // warm-up

  FrameProfiler profiler;
  for (auto _ : state) PlayAttempt(rt, bot, draws ? &drawing : nullptr, &profiler);

  double stepUs = 0.0;
  double drawUs = 0.0;
  for (int p = 0; p < FrameProfiler::kPhases; ++p) {
    const auto phase = static_cast<FramePhase>(p);
    if (phase == FramePhase::kDrawing && !draws) continue;
    // Per frame of play: a phase that some frames skip still counts over all of them.
    const double us = profiler.seconds(phase) / static_cast<double>(profiler.frames()) * 1e6;
    if (phase == FramePhase::kDrawing) {
      drawUs = us;
    } else {
      stepUs += us;
    }
    state.counters[std::string(FramePhaseName(phase)) + "_us"] = us;
    bench::Report(std::string("frame_phases.") + FramePhaseName(phase) + "_us", us, "us",
                  phase == FramePhase::kDrawing ? "submission at 1080 x 1920, offscreen GL" : "");
  }
  state.counters["play_frames"] = static_cast<double>(profiler.frames());
  state.counters["step_us"] = stepUs;
  state.counters["longest_step_us"] = profiler.longestFrame() * 1e6;
  bench::Report("frame_phases.step_us", stepUs, "us", "Runtime::Frame, all phases");
  if (draws) {
    bench::Record({"frame_phases.step_and_submission_us", stepUs + drawUs, "us", "<",
                   kFrameBudgetUs, "a frame of play at the default stage, drawing included"});
  } else {
    bench::Report("frame_phases.drawing_us", 0.0, "us", "not measured: " + drawing.error);
  }
}
BENCHMARK(BM_FramePhases)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCH_MAIN_WITH_TARGETS()
