// What a longer course costs. Courses are grown from the shipped one by repeating its six slots
// every 70 units (the boss with its zone and spot, the walls and the ground's end move along):
// the shipped course, 4 times and 16 times as long. The bot's first 40 s of play look the same
// on all of them, so a frame there should cost about the same whatever lies further down the
// course; the figures, each measured side by side in one run (the courses take turns, round
// after round, and each figure is the median of its rounds):
//
//   cpu_frame_us_{1,4,16}x   CPU per frame over the first 2,400 frames of the bot's attempt
//   growth_16x, growth_4x    those frames on the long course against the shipped one
//   worst_frame_us_16x       the longest frame of the bot's whole attempt on the 16x course
//   reload_ms_{1,4,16}x      Retry or Next after that attempt: the frame that ends it and builds
//                            "MainScene" again, and the new scene's first frame
//   reload_linearity         what an object more costs a reload from 4x to 16x, against from the
//                            shipped course to 4x
//   allocs_per_frame         heap allocations per frame of play (walking, fighting, the boss)
//
// Every operator new in the program is counted. Each course's first attempt warms up (pools and
// buffers reach their working sizes); the second is measured. COURSE_GROWTH_ROUNDS=N sets the
// rounds (5 by default; 1 to look at a run under a profiler).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/attempts.h"
#include "app/autoplay.h"
#include "bench/counting_allocator.h"
#include "bench/stage.h"
#include "bench/targets.h"
#include "content/data.h"
#include "content/scenes.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/engine.h"
#include "engine/platform/headless/headless.h"
#include "game/flow/game_main.h"

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;

constexpr float kRepeat = 70.0f;  // units between one run of the six slots and the next
constexpr int kFirstFrames = 2400;
int Rounds() {
  const char* env = std::getenv("COURSE_GROWTH_ROUNDS");
  const int n = env ? std::atoi(env) : 0;
  return n > 0 ? n : 5;
}
constexpr int kSizes[] = {1, 4, 16};
constexpr int kCourses = 3;

// The shipped course with its slots laid `times` times along it.
content::GameData GrownCourse(int times) {
  content::GameData data = content::LoadGameData();
  content::CourseData& c = data.course;
  const std::vector<content::CourseData::Slot> base = c.slots;
  c.slots.clear();
  for (int k = 0; k < times; ++k) {
    for (content::CourseData::Slot slot : base) {
      slot.cluster.position.z += kRepeat * static_cast<float>(k);
      if (slot.enemy) slot.enemy->position.z += kRepeat * static_cast<float>(k);
      c.slots.push_back(slot);
    }
  }
  bench::MoveCourseEnd(c, kRepeat * static_cast<float>(times - 1));
  return data;
}

// The frames whose cost is compared, one function per course so that a profiler can be pointed
// at one course's alone (valgrind --tool=callgrind --collect-atstart=no
// --toggle-collect='*ComparedFrame<16>*').
template <int kTimes>
__attribute__((noinline)) void ComparedFrame(Runtime& rt) {
  rt.Frame(HeadlessPlatform::kFrameTime);
}
// The same for the two frames of the measured reload (--toggle-collect='*ReloadFrame<16>*').
template <int kTimes>
__attribute__((noinline)) void ReloadFrame(Runtime& rt) {
  rt.Frame(HeadlessPlatform::kFrameTime);
}
using FrameFn = void (*)(Runtime&);
constexpr FrameFn kComparedFrame[] = {ComparedFrame<1>, ComparedFrame<4>, ComparedFrame<16>};
constexpr FrameFn kReloadFrame[] = {ReloadFrame<1>, ReloadFrame<4>, ReloadFrame<16>};

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

struct AttemptFigures {
  double firstFramesUs = 0.0;  // mean of the first kFirstFrames frames
  double worstUs = 0.0;
  double reloadMs = -1.0;
  long long frames = 0;
  long long playFrames = 0;
  long long allocations = 0;
  double objects = 0.0;
};

// One course in a runtime of its own: a warm-up attempt, then the measured one and its reload.
AttemptFigures PlayCourse(const content::GameData& data, FrameFn comparedFrame,
                          FrameFn reloadFrame) {
  content::SetData(data);
  Random::InitState(1);
  AttemptFigures f;
  {
    Runtime rt;
    HeadlessPlatform::SetUpScreen(rt);
    content::RegisterScenes(rt);
    bool loaded = false;
    rt.AddSceneLoadedListener([&](const std::string&) { loaded = true; });
    rt.LoadSceneNow(content::kMainScene);
    app::Autoplay bot;
    double firstSeconds = 0.0;
    for (int attempt = 0; attempt < 2; ++attempt) {
      const bool measured = attempt == 1;
      loaded = false;
      for (long long frame = 0; frame < app::AttemptRunner::kMaxAttemptFrames; ++frame) {
        bot.Step(rt);
        const bool play = measured && bench::InPlay();
        if (measured) f.objects = static_cast<double>(rt.objectCount());
        const long long before = bench::Allocations();
        const bool compared = measured && frame < kFirstFrames;
        const auto t0 = Clock::now();
        if (compared) {
          comparedFrame(rt);
        } else {
          rt.Frame(HeadlessPlatform::kFrameTime);
        }
        const auto t1 = Clock::now();
        if (!loaded) {
          if (!measured) continue;
          const double s = Seconds(t0, t1);
          if (frame < kFirstFrames) firstSeconds += s;
          f.worstUs = std::max(f.worstUs, s * 1e6);
          if (play) {
            f.allocations += bench::Allocations() - before;
            ++f.playFrames;
          }
          ++f.frames;
          continue;
        }
        // Next or Retry: this frame built the scene again; its first frame follows.
        bot.Step(rt);
        const auto t2 = Clock::now();
        reloadFrame(rt);
        if (measured) f.reloadMs = (Seconds(t0, t1) + Seconds(t2, Clock::now())) * 1e3;
        break;
      }
    }
    const double compared = std::min<double>(kFirstFrames, std::max(1LL, f.frames));
    f.firstFramesUs = firstSeconds / compared * 1e6;
  }
  return f;
}

void BM_CourseGrowth(benchmark::State& state) {
  Log::SetConsole(false);
  std::vector<content::GameData> courses;
  for (int times : kSizes) courses.push_back(GrownCourse(times));

  std::vector<double> firstUs[kCourses], reloadMs[kCourses], worstUs[kCourses];
  std::vector<double> growth16, growth4;
  double objects[kCourses] = {};
  long long frames = 0, allocations = 0;
  bool failed = false;
  for (auto _ : state) {
    const int rounds = Rounds();
    for (int round = 0; round < rounds && !failed; ++round) {
      AttemptFigures f[kCourses];
      for (int c = 0; c < kCourses; ++c) {
        f[c] = PlayCourse(courses[static_cast<size_t>(c)], kComparedFrame[c], kReloadFrame[c]);
        if (f[c].reloadMs < 0.0) failed = true;
        firstUs[c].push_back(f[c].firstFramesUs);
        reloadMs[c].push_back(f[c].reloadMs);
        worstUs[c].push_back(f[c].worstUs);
        objects[c] = f[c].objects;
        frames += f[c].playFrames;
        allocations += f[c].allocations;
      }
      growth4.push_back(f[1].firstFramesUs / f[0].firstFramesUs);
      growth16.push_back(f[2].firstFramesUs / f[0].firstFramesUs);
    }
  }
  content::SetData(content::LoadGameData());
  if (failed) {
    state.SkipWithError("the bot's attempt did not end in a reload");
    return;
  }

  const char* const names[kCourses] = {"1x", "4x", "16x"};
  for (int c = 0; c < kCourses; ++c) {
    const std::string n = names[c];
    state.counters["objects_" + n] = objects[c];
    state.counters["first_us_" + n] = Median(firstUs[c]);
    state.counters["reload_ms_" + n] = Median(reloadMs[c]);
    state.counters["worst_us_" + n] = Median(worstUs[c]);
  }
  bench::Record({"course_growth.cpu_frame_us_1x", Median(firstUs[0]), "us", "<=", 8.3,
                 "the shipped course: the bot's first 2,400 frames"});
  bench::Report("course_growth.cpu_frame_us_4x", Median(firstUs[1]), "us");
  bench::Report("course_growth.cpu_frame_us_16x", Median(firstUs[2]), "us");
  const double g16 = Median(growth16), g4 = Median(growth4);
  bench::Record({"course_growth.growth_16x", g16, "x", "<=", 1.3,
                 "the first 2,400 frames at 16x against the shipped course, side by side"});
  bench::Record({"course_growth.growth_4x", g4, "x", "<=", g16 > 1.0 ? g16 : 1.3,
                 "the same at 4x: between the shipped course and 16x"});
  bench::Record({"course_growth.worst_frame_us_16x", Median(worstUs[2]), "us", "<=", 1000.0,
                 "the longest frame of the bot's attempt on the 16x course"});
  bench::Report("course_growth.worst_frame_us_1x", Median(worstUs[0]), "us");
  bench::Report("course_growth.reload_ms_1x", Median(reloadMs[0]), "ms",
                std::to_string(static_cast<long long>(objects[0])) + " objects");
  bench::Report("course_growth.reload_ms_4x", Median(reloadMs[1]), "ms",
                std::to_string(static_cast<long long>(objects[1])) + " objects");
  bench::Record({"course_growth.reload_ms_16x", Median(reloadMs[2]), "ms", "<=", 2.0,
                 std::to_string(static_cast<long long>(objects[2])) + " objects: Retry or Next"});
  // What each object more costs: from 4x to 16x against from the shipped course to 4x. A reload
  // that grows with the square of the objects (a search per object torn down) costs more per
  // object the longer the course.
  const double r1 = Median(reloadMs[0]), r4 = Median(reloadMs[1]), r16 = Median(reloadMs[2]);
  const double marginal4 = (r4 - r1) / std::max(1.0, objects[1] - objects[0]);
  const double marginal16 = (r16 - r4) / std::max(1.0, objects[2] - objects[1]);
  bench::Record({"course_growth.reload_linearity", marginal4 > 0.0 ? marginal16 / marginal4 : 0.0,
                 "x", "<=", 1.1,
                 "reload per object more, 4x to 16x against 1x to 4x (linear: 1; square: ~4)"});
  bench::Record({"course_growth.allocs_per_frame",
                 static_cast<double>(allocations) / static_cast<double>(std::max(1LL, frames)), "",
                 "<=", 0.0, "heap allocations per frame of play in the measured attempts"});
}
BENCHMARK(BM_CourseGrowth)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCH_MAIN_WITH_TARGETS()
