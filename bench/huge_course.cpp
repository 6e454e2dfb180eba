// A course far bigger than any the game ships: 10,000 dumbbells in 1,000 clusters and 1,000
// enemies along 7,000 units, built from course data by the game's own scene builder. The bot
// plays it headless; the figures are the CPU cost of one frame of play (walking, fighting,
// picking up, colour changes), phase by phase, and the heap allocations per frame.
//
// Every operator new in the program is counted. A warm-up lets pools and buffers reach their
// working sizes before the measured frames.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "bench/counting_allocator.h"
#include "bench/stage.h"
#include "bench/targets.h"
#include "content/data.h"
#include "content/scenes.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/engine.h"
#include "engine/platform/headless/headless.h"
#include "game/flow/game_main.h"
#include "game/player/player.h"

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;
using GameState = game::GameMain::GameState;

constexpr int kSlots = 1000;
constexpr int kDumbbellsPerCluster = 10;
constexpr float kSlotSpacing = 7.0f;
constexpr double kTargetFrameUs = 2000.0;

// The shipped course's look and tuning, with its slots replaced by a thousand: a cluster of ten
// dumbbells and an enemy each, on alternate sides, the enemies' levels growing along the course.
content::GameData HugeCourse() {
  content::GameData data = content::LoadGameData();
  content::CourseData& c = data.course;
  const int levelMax = data.player.levelMax;
  c.slots.clear();
  float z = 9.0f;
  for (int i = 0; i < kSlots; ++i, z += kSlotSpacing) {
    const float side = i % 2 ? 1.0f : -1.0f;
    content::CourseData::Slot slot;
    slot.cluster.position = {side * 1.8f, 0.0f, z};
    slot.cluster.columns = 4;
    slot.cluster.rows = 3;
    slot.cluster.cellSpacing = 1.35f;
    slot.cluster.count = kDumbbellsPerCluster;
    slot.cluster.colorType = 1;
    content::CourseData::EnemyEntry enemy;
    enemy.position = {-side * 2.0f, 0.0f, z + 3.5f};
    enemy.level = std::min(levelMax, 1 + i / 4);
    enemy.levelUpCount = 2;
    enemy.colorType = 3 + i % 4;
    slot.enemy = enemy;
    c.slots.push_back(slot);
  }
  // The boss's end of the course moves past the last slot, as laid out in the shipped course.
  bench::MoveCourseEnd(c, z - c.boss.zoneCenter.z + 6.0f);
  return data;
}

// A sound device as in the window: it plays and keeps no journal (the null back end of headless
// runs records every sound, for tests).
class SilentBackend : public AudioBackend {
 public:
  const char* name() const override { return "silent"; }
  void PlayOneShot(const std::shared_ptr<const AudioClip>&, float) override {}
};

struct Tally {
  long long frames = 0;
  long long allocations = 0;
  long long over = 0;  // frames over the target
  double seconds = 0.0;
  double worst = 0.0;
  std::vector<double> times;
};

bool InPlay() {
  game::GameMain* gm = game::GameMain::Instance();
  return gm && gm->CurrentState() == GameState::Game;
}

void BM_HugeCourseFrame(benchmark::State& state) {
  Log::SetConsole(false);
  content::SetData(HugeCourse());
  Random::InitState(1);
  Runtime rt;
  HeadlessPlatform::SetUpScreen(rt);
  rt.System<AudioSystem>().SetBackend(std::make_unique<SilentBackend>());
  content::RegisterScenes(rt);
  const auto built0 = Clock::now();
  rt.LoadSceneNow(content::kMainScene);
  const double buildSeconds = std::chrono::duration<double>(Clock::now() - built0).count();
  app::Autoplay bot;

  // To the title, into play, then a warm-up of play.
  int warm = 0;
  for (int i = 0; i < 36000 && warm < 600; ++i) {
    bot.Step(rt);
    rt.Frame(HeadlessPlatform::kFrameTime);
    if (InPlay()) ++warm;
  }
  if (!InPlay()) {
    state.SkipWithError("the bot is not playing the course");
    content::SetData(content::LoadGameData());
    return;
  }

  // The phases of the frames in play; timing them costs a few clock reads a frame.
  FrameProfiler phases;
  Tally tally;
  tally.times.reserve(static_cast<size_t>(state.max_iterations));
  // The worst frame's phases: what each phase took in it.
  constexpr int kPhases = static_cast<int>(FramePhase::kDrawing);
  double before[kPhases] = {}, worstPhases[kPhases] = {};
  for (auto _ : state) {
    bot.Step(rt);  // the bot's look at the course is no part of the frame
    const bool play = InPlay();
    rt.SetProfiler(play ? &phases : nullptr);
    for (int p = 0; p < kPhases; ++p) before[p] = phases.seconds(static_cast<FramePhase>(p));
    const long long allocated = bench::Allocations();
    const auto t0 = Clock::now();
    rt.Frame(HeadlessPlatform::kFrameTime);
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    if (!play) continue;
    ++tally.frames;
    tally.allocations += bench::Allocations() - allocated;
    tally.seconds += s;
    if (s > tally.worst) {
      for (int p = 0; p < kPhases; ++p)
        worstPhases[p] = phases.seconds(static_cast<FramePhase>(p)) - before[p];
    }
    tally.worst = std::max(tally.worst, s);
    if (s * 1e6 >= kTargetFrameUs) ++tally.over;
    if (tally.times.size() < tally.times.capacity()) tally.times.push_back(s);
  }
  rt.SetProfiler(nullptr);
  game::Player* player =
      game::GameMain::Instance() ? game::GameMain::Instance()->Player() : nullptr;
  const double n = static_cast<double>(std::max(1LL, tally.frames));
  const double meanUs = tally.seconds / n * 1e6;
  std::sort(tally.times.begin(), tally.times.end());
  const double p99Us = tally.times.empty() ? 0.0 : tally.times[tally.times.size() * 99 / 100] * 1e6;
  const double allocs = static_cast<double>(tally.allocations) / n;
  state.counters["play_frames"] = static_cast<double>(tally.frames);
  state.counters["us_per_frame"] = meanUs;
  state.counters["p99_us"] = p99Us;
  state.counters["worst_us"] = tally.worst * 1e6;
  state.counters["allocs_per_frame"] = allocs;
  state.counters["objects"] = static_cast<double>(rt.objectCount());
  state.counters["level"] = player ? player->GetLevel() : 0;
  state.counters["build_ms"] = buildSeconds * 1e3;
  for (int p = 0; p < static_cast<int>(FramePhase::kDrawing); ++p) {
    const auto phase = static_cast<FramePhase>(p);
    state.counters[std::string(FramePhaseName(phase)) + "_us"] = phases.mean(phase) * 1e6;
    state.counters["worst_" + std::string(FramePhaseName(phase)) + "_us"] = worstPhases[p] * 1e6;
  }

  bench::Record({"huge_course.play_frame_us", meanUs, "us", "<", kTargetFrameUs,
                 "mean frame in play: 10,000 dumbbells, 1,000 enemies"});
  bench::Record({"huge_course.allocs_per_frame", allocs, "", "<=", 0.0,
                 "heap allocations per frame in play"});
  bench::Record({"huge_course.play_frame_p99_us", p99Us, "us", "<=", 2000.0,
                 "the 99th percentile of the frames in play"});
  bench::Report("huge_course.frames_over_2ms", static_cast<double>(tally.over), "",
                "of " + std::to_string(tally.frames) + " frames in play");
  bench::Record({"huge_course.worst_frame_us", tally.worst * 1e6, "us", "<=", 4000.0,
                 "the worst frame in play: a colour change starts 10,000 bursts"});

  content::SetData(content::LoadGameData());
}
BENCHMARK(BM_HugeCourseFrame)->Unit(benchmark::kMicrosecond)->Iterations(3600);

}  // namespace

BENCH_MAIN_WITH_TARGETS()
