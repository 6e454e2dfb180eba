// What drawing costs: a frame of "MainScene" drawn at 1080 x 1920 (the phone's reference size) in
// an offscreen OpenGL ES 3 context. (The browser build's size is bench/browser_start.mjs's.)
//
// On a machine without a GPU the context is Mesa's llvmpipe, so the numbers are the CPU's cost
// of rasterising too; "draw_calls" and "quads" tell how much work one frame asks for.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "content/scenes.h"
#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/render/gl/gl.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/gl/offscreen_context.h"

namespace {

using namespace engine;

constexpr int kWidth = 1080;
constexpr int kHeight = 1920;

struct Drawing {
  std::unique_ptr<OffscreenContext> context;
  std::unique_ptr<Runtime> rt;
  std::unique_ptr<GlRenderer> renderer;
  std::string error;

  bool Start() {
    context = OffscreenContext::Create(kWidth, kHeight, &error);
    if (!context) return false;
    rt = std::make_unique<Runtime>();
    rt->screen().SetResolution(kWidth, kHeight);
    rt->screen().SetDpi(420.0f);
    content::RegisterScenes(*rt);
    rt->LoadSceneNow(content::kMainScene);
    for (int i = 0; i < 120; ++i) rt->Frame(1.0 / 60.0);  // past the opening fade
    renderer = std::make_unique<GlRenderer>();
    return renderer->Init(&error);
  }
};

// The renderer's CPU side and the GPU's work, finished each frame (glFinish) so the time is real.
void BM_DrawMainScene(benchmark::State& state) {
  Log::SetConsole(false);
  Drawing d;
  if (!d.Start()) {
    state.SkipWithError(("no offscreen OpenGL ES 3: " + d.error).c_str());
    return;
  }
  for (int i = 0; i < 5; ++i) d.renderer->Draw(*d.rt, kWidth, kHeight);
  glFinish();
  for (auto _ : state) {
    d.renderer->Draw(*d.rt, kWidth, kHeight);
    glFinish();
  }
  state.counters["draw_calls"] = d.renderer->stats().drawCalls;
  state.counters["meshes"] = d.renderer->stats().meshes;
  state.counters["quads"] = d.renderer->stats().quads;
  state.counters["frames_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrawMainScene)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// The whole frame as a player's machine runs it: the game's step, then drawing.
void BM_StepAndDrawMainScene(benchmark::State& state) {
  Log::SetConsole(false);
  Drawing d;
  if (!d.Start()) {
    state.SkipWithError(("no offscreen OpenGL ES 3: " + d.error).c_str());
    return;
  }
  for (auto _ : state) {
    d.rt->Frame(1.0 / 60.0);
    d.renderer->Draw(*d.rt, kWidth, kHeight);
    glFinish();
  }
}
BENCHMARK(BM_StepAndDrawMainScene)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
