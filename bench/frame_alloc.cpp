// Per-frame cost and allocations of the runtime and the game flow once running.
//
// Counts every operator new in the program. After a warm-up, a frame of "MainScene" in play (the
// flow in Game, input sampled each frame, the pointer sliding) should allocate nothing.

#include <benchmark/benchmark.h>

#include "bench/counting_allocator.h"
#include "bench/targets.h"
#include "content/scenes.h"
#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/platform/headless/headless.h"
#include "game/flow/game_main.h"
#include "game/screens/title_ui.h"

namespace {

using namespace engine;

// A main scene in play: the title dismissed, the flow in Game.
std::unique_ptr<Runtime> StartPlaying() {
  auto rt = std::make_unique<Runtime>();
  HeadlessPlatform::SetUpScreen(*rt);
  content::RegisterScenes(*rt);
  rt->LoadSceneNow(content::kMainScene);
  game::GameMain::Instance()->m_title->SimpleFadeOut();
  for (int i = 0; i < 200; ++i) rt->Frame(HeadlessPlatform::kFrameTime);
  return rt;
}

void SlideFrame(Runtime& rt, int i) {
  float x = 540.0f + 200.0f * static_cast<float>((i % 120) - 60) / 60.0f;
  if (i % 240 == 0) rt.input().QueuePointer({PointerPhase::Down, x, 700});
  rt.input().QueuePointer({PointerPhase::Move, x, 900});
  if (i % 240 == 239) rt.input().QueuePointer({PointerPhase::Up, x, 900});
  rt.Frame(HeadlessPlatform::kFrameTime);
}

void BM_MainSceneFrame(benchmark::State& state) {
  Log::SetConsole(false);
  auto rt = StartPlaying();
  if (game::GameMain::Instance()->CurrentState() != game::GameMain::GameState::Game) {
    state.SkipWithError("the flow did not reach Game");
    return;
  }
  // Warm up: buffers reach their working sizes.
  for (int i = 0; i < 600; ++i) SlideFrame(*rt, i);
  long long frames = 0;
  long long before = bench::Allocations();
  for (auto _ : state) {
    SlideFrame(*rt, static_cast<int>(frames));
    ++frames;
  }
  long long allocs = bench::Allocations() - before;
  const double perFrame = frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0.0;
  state.counters["allocs_per_frame"] = perFrame;
  state.counters["objects"] = static_cast<double>(rt->objectCount());
  bench::Record({"main_scene.allocs_per_frame", perFrame, "", "<=", 0.0,
                 "heap allocations per frame of \"MainScene\" in play, the pointer sliding"});
}
BENCHMARK(BM_MainSceneFrame)->Unit(benchmark::kMicrosecond);

// The bare runtime: many idle and a few busy components, no game.
void BM_RuntimeFrame(benchmark::State& state) {
  Log::SetConsole(false);
  Runtime rt;
  struct Busy : Behaviour {
    float t = 0;
    void Update() override { t += Time::deltaTime(); }
    void LateUpdate() override { transform().SetLocalPosition({t, 0, 0}); }
    void FixedUpdate() override { t *= 0.999f; }
  };
  rt.Build([&] {
    for (int i = 0; i < state.range(0); ++i) {
      GameObject& go = GameObject::Create("obj");
      if (i % 10 == 0) go.AddComponent<Busy>();
    }
  });
  for (int i = 0; i < 120; ++i) rt.Frame(1.0 / 60.0);
  long long frames = 0;
  long long before = bench::Allocations();
  for (auto _ : state) {
    rt.Frame(1.0 / 60.0);
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench::Allocations() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_RuntimeFrame)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCH_MAIN_WITH_TARGETS()
