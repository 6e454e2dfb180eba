// Whole attempts at the default stage played by the bot, headless: how much faster than real time
// an attempt runs, the CPU cost of one frame of play, and the heap allocations per frame while
// walking, fighting and during the boss's flight through the walls.
//
// Every operator new in the program is counted. The first attempt warms up (pools and buffers
// reach their working sizes); the measured attempts reload the scene as Next does.

#include <benchmark/benchmark.h>

#include <chrono>

#include "app/attempts.h"
#include "app/autoplay.h"
#include "bench/counting_allocator.h"
#include "bench/targets.h"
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

// A frame of one phase, one function per phase so that a profiler can be pointed at one phase's
// frames alone (valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*PhaseFrame<2>*'
// for the flight).
template <int kPhase>
__attribute__((noinline)) void PhaseFrame(Runtime& rt) {
  rt.Frame(HeadlessPlatform::kFrameTime);
}
using FrameFn = void (*)(Runtime&);
constexpr FrameFn kPhaseFrame[kPhases] = {PhaseFrame<kWalk>, PhaseFrame<kFight>,
                                          PhaseFrame<kFlight>, PhaseFrame<kOther>};

// Plays frames until the bot has pressed the result's button once more; returns the frames run.
long long PlayAttempt(Runtime& rt, app::Autoplay& bot, PhaseTally* tally) {
  const int ended = bot.attemptsEnded();
  long long frames = 0;
  while (bot.attemptsEnded() == ended && frames < app::AttemptRunner::kMaxAttemptFrames) {
    bot.Step(rt);
    const Phase phase = PhaseOf();
    const long long before = bench::Allocations();
    const auto t0 = Clock::now();
    kPhaseFrame[phase](rt);
    const auto t1 = Clock::now();
    if (tally) {
      PhaseTally& t = tally[phase];
      ++t.frames;
      t.allocations += bench::Allocations() - before;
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
  const double speed = wall > 0.0 ? gameSeconds / wall : 0.0;
  state.counters["x_real_time"] = speed;
  bench::Record({"bot_attempt.x_real_time", speed, "x", ">=", 2000.0,
                 "a whole attempt by the bot, headless, against real time"});
  for (int p = 0; p < kPhases; ++p) {
    const PhaseTally& t = tally[p];
    if (!t.frames) continue;
    const double n = static_cast<double>(t.frames);
    const double us = t.seconds / n * 1e6;
    const double allocs = static_cast<double>(t.allocations) / n;
    const std::string name = kPhaseNames[p];
    state.counters[name + "_us_per_frame"] = us;
    state.counters[name + "_allocs_per_frame"] = allocs;
    state.counters[name + "_frames"] = n;
    if (p == kOther) continue;  // the title, the result, the scene's loads: no target
    bench::Record({"bot_attempt." + name + "_us_per_frame", us, "us", "<=", 8.3,
                   "CPU per frame of play at the default stage"});
    bench::Record({"bot_attempt." + name + "_allocs_per_frame", allocs, "", "<=", 0.0,
                   "heap allocations per frame"});
  }
  if (game::GameMain* gm = game::GameMain::Instance()) {
    if (!gm->Player()) state.SkipWithError("no character in the scene");
  }
}
BENCHMARK(BM_BotAttempt)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCH_MAIN_WITH_TARGETS()
