// Whole attempts at the default stage played by the bot, headless: how much faster than real time
// an attempt runs, the CPU cost of one frame of play, and the heap allocations per frame while
// walking, fighting and during the boss's flight through the walls.
//
// Every operator new in the program is counted. The first attempt warms up (pools and buffers
// reach their working sizes); the measured attempts reload the scene as Next does.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>

#include "app/autoplay.h"
#include "content/scenes.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/engine.h"
#include "engine/platform/headless/headless.h"
#include "game/flow/game_main.h"
#include "game/opponents/last_boss.h"
#include "game/player/player.h"
#include "game/stage/stage.h"

namespace {
std::atomic<long long> g_allocations{0};
}

// The counting replacements of the global allocation functions pair malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;
using PlayerState = game::Player::State;

enum Phase { kWalk, kFight, kFlight, kOther, kPhases };
const char* const kPhaseNames[kPhases] = {"walk", "fight", "flight", "other"};

struct PhaseTally {
  long long frames = 0;
  long long allocations = 0;
  double seconds = 0.0;
};

Phase PhaseOf() {
  game::GameMain* gm = game::GameMain::Instance();
  if (!gm) return kOther;
  game::Player* p = gm->Player();
  game::LastBoss* boss = gm->Stage() ? gm->Stage()->m_lastBoss.get() : nullptr;
  if (boss && (boss->CurrentState() == game::LastBoss::State::BattleBlow ||
               boss->CurrentState() == game::LastBoss::State::BattleBlowStop)) {
    return kFlight;
  }
  if (!p) return kOther;
  switch (p->CurrentState()) {
    case PlayerState::Move:
      return gm->CurrentState() == game::GameMain::GameState::Game && p->IsMove() ? kWalk : kOther;
    case PlayerState::BattleAttack:
    case PlayerState::BattleLose:
    case PlayerState::BattleDraw:
      return kFight;
    default:
      return kOther;
  }
}

// Plays frames until the bot has pressed the result's button once more; returns the frames run.
long long PlayAttempt(Runtime& rt, app::Autoplay& bot, PhaseTally* tally) {
  const int ended = bot.attemptsEnded();
  long long frames = 0;
  while (bot.attemptsEnded() == ended && frames < 36000) {
    bot.Step(rt);
    const Phase phase = PhaseOf();
    const long long before = g_allocations.load(std::memory_order_relaxed);
    const auto t0 = Clock::now();
    rt.Frame(HeadlessPlatform::kFrameTime);
    const auto t1 = Clock::now();
    if (tally) {
      PhaseTally& t = tally[phase];
      ++t.frames;
      t.allocations += g_allocations.load(std::memory_order_relaxed) - before;
      t.seconds += std::chrono::duration<double>(t1 - t0).count();
    }
    ++frames;
  }
  return frames;
}

void BM_BotAttempt(benchmark::State& state) {
  Log::SetConsole(false);
  Random::InitState(1);
  Runtime rt;
  HeadlessPlatform::SetUpScreen(rt);
  content::RegisterScenes(rt);
  rt.LoadSceneNow(content::kMainScene);
  app::Autoplay bot;
  PlayAttempt(rt, bot, nullptr);  // warm-up

  PhaseTally tally[kPhases];
  long long frames = 0;
  double wall = 0.0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    frames += PlayAttempt(rt, bot, tally);
    wall += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  const double gameSeconds = static_cast<double>(frames) * HeadlessPlatform::kFrameTime;
  state.counters["frames_per_attempt"] =
      static_cast<double>(frames) / static_cast<double>(state.iterations());
  state.counters["x_real_time"] = wall > 0.0 ? gameSeconds / wall : 0.0;
  for (int p = 0; p < kPhases; ++p) {
    const PhaseTally& t = tally[p];
    if (!t.frames) continue;
    const double n = static_cast<double>(t.frames);
    state.counters[std::string(kPhaseNames[p]) + "_us_per_frame"] = t.seconds / n * 1e6;
    state.counters[std::string(kPhaseNames[p]) + "_allocs_per_frame"] =
        static_cast<double>(t.allocations) / n;
    state.counters[std::string(kPhaseNames[p]) + "_frames"] = n;
  }
  if (game::GameMain* gm = game::GameMain::Instance()) {
    if (!gm->Player()) state.SkipWithError("no character in the scene");
  }
}
BENCHMARK(BM_BotAttempt)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
