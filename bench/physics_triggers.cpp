// The cost of one physics step's trigger detection on a course-like layout: a strip 20 wide
// under a floor, mostly colliders that stand still (pickups in clusters, walls, enemies' zones)
// and a few walking along the course with rigid bodies. The step must grow about linearly with the
// number of colliders and allocate nothing once running.
//
// BM_TriggerStep packs 100 to 10,000 colliders onto one course 300 long, with 8 walkers: the
// course gets crowded, so each walker meets more colliders as the count grows.
// BM_TriggerStepLongCourse keeps the crowding of 1,000 colliders on 300 units and lengthens the
// course instead, with one walker per hundred colliders.
//
// Colliders that stand still are never read by a step (moved transforms tell the world), so the
// cost per collider stays flat from 1,000 to 10,000: the figure "flat" is the ratio of the two.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/counting_allocator.h"
#include "bench/targets.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace {

using namespace engine;

constexpr float kCourseWidth = 20.0f;

class ContactCounter : public Behaviour {
 public:
  static inline int64_t contacts = 0;
  void OnTriggerEnter(Collider&) override { ++contacts; }
};

struct Course {
  float length = 300.0f;
  std::vector<Transform*> walkers;

  void Build(int colliders, int walking) {
    GameObject& floor = GameObject::Create("floor");
    floor.transform().SetPosition({0, -0.55f, length * 0.5f});
    floor.AddComponent<BoxCollider>().SetSize({kCourseWidth, 1, length});

    // Pickups lie in clusters of a dozen under one parent each, as a generator lays them out.
    Transform* cluster = nullptr;
    int inCluster = 0;
    auto spot = [&] {
      return Vector3(Random::Range(-kCourseWidth * 0.5f, kCourseWidth * 0.5f), 0.5f,
                     Random::Range(0.0f, length));
    };
    for (int i = 1; i < colliders; ++i) {
      if (i <= walking) {
        GameObject& go = GameObject::Create("walker");
        go.transform().SetPosition(spot());
        go.AddComponent<Rigidbody>().SetIsKinematic(true);
        go.AddComponent<SphereCollider>().SetIsTrigger(true);
        go.AddComponent<ContactCounter>();
        walkers.push_back(&go.transform());
      } else if (i % 4 == 0) {
        // A wall or an enemy's zone, turned a little.
        GameObject& go = GameObject::Create("wall");
        go.transform().SetPosition(spot());
        go.transform().SetEulerAngles({0, Random::Range(-30.0f, 30.0f), 0});
        go.AddComponent<BoxCollider>().SetSize({Random::Range(0.5f, 2.0f), 1, 0.4f});
        go.AddComponent<ContactCounter>();
      } else {
        if (!cluster || inCluster == 12) {
          cluster = &GameObject::Create("cluster").transform();
          cluster->SetPosition(spot() - Vector3(0, 0.5f, 0));
          inCluster = 0;
        }
        ++inCluster;
        GameObject& go = GameObject::Create("pickup", cluster);
        go.transform().SetLocalPosition(
            {Random::Range(-2.0f, 2.0f), 0.5f, Random::Range(-2.0f, 2.0f)});
        auto& s = go.AddComponent<SphereCollider>();
        s.SetRadius(0.35f);
        s.SetIsTrigger(true);
        go.AddComponent<ContactCounter>();
      }
    }
  }

  // One physics step of walking: forward at 5 units a second, weaving, round again at the end.
  void Walk(int step) {
    for (size_t i = 0; i < walkers.size(); ++i) {
      Vector3 p = walkers[i]->position();
      p.z += 0.1f;
      if (p.z > length) p.z -= length;
      p.x = std::sin(0.05f * float(step) + float(i)) * kCourseWidth * 0.45f;
      walkers[i]->SetPosition(p);
    }
  }
};

// Nanoseconds per collider of one step of a benchmark, at 1,000 colliders and at 10,000, for the
// flatness figure; the run at 10,000 (after the one at 1,000) records the figures.
struct PerCollider {
  const char* name;
  double at1000 = 0.0;

  void Add(int colliders, double nsPerCollider) {
    if (colliders == 1000) at1000 = nsPerCollider;
    if (colliders != 10000 || at1000 <= 0.0) return;
    const std::string base = std::string("physics.") + name;
    bench::Report(base + ".ns_per_collider_1000", at1000, "ns");
    bench::Report(base + ".ns_per_collider_10000", nsPerCollider, "ns");
    // Flat: ten times the colliders cost at most a quarter more per collider.
    bench::Record({base + ".flat", nsPerCollider / at1000, "x", "<", 1.25,
                   "ns per collider at 10,000 / at 1,000"});
  }
};

void RunSteps(benchmark::State& state, float length, int walking, PerCollider& figures) {
  const int n = static_cast<int>(state.range(0));
  Log::SetConsole(false);
  Runtime rt;
  Random::InitState(42);
  Course course;
  course.length = length;
  rt.Build([&] { course.Build(n, walking); });
  PhysicsWorld& world = rt.System<PhysicsWorld>();

  int step = 0;
  for (; step < 200; ++step) {  // grow the buffers, settle the order
    course.Walk(step);
    world.OnPhysicsStep();
  }

  ContactCounter::contacts = 0;
  double pairTests = 0;
  const long long before = bench::Allocations();
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    course.Walk(step++);
    world.OnPhysicsStep();
    pairTests += static_cast<double>(world.lastStepPairTests());
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const double steps = static_cast<double>(state.iterations());
  const double nsPerCollider = seconds / steps / static_cast<double>(n) * 1e9;
  figures.Add(n, nsPerCollider);
  state.counters["allocs_per_step"] = static_cast<double>(bench::Allocations() - before) / steps;
  state.counters["contacts_per_step"] = static_cast<double>(ContactCounter::contacts) / steps;
  state.counters["colliders"] = static_cast<double>(world.colliderCount());
  state.counters["pair_tests_per_step"] = pairTests / steps;
  state.counters["time_per_collider"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
  state.SetComplexityN(n);
}

void BM_TriggerStep(benchmark::State& state) {
  static PerCollider figures{"trigger_step"};
  RunSteps(state, 300.0f, 8, figures);
}

void BM_TriggerStepLongCourse(benchmark::State& state) {
  static PerCollider figures{"trigger_step_long_course"};
  const int n = static_cast<int>(state.range(0));
  RunSteps(state, 300.0f * static_cast<float>(n) / 1000.0f, std::max(1, n / 100), figures);
}

BENCHMARK(BM_TriggerStep)->Arg(100)->Arg(1000)->Arg(10000)->Complexity();
BENCHMARK(BM_TriggerStepLongCourse)->Arg(100)->Arg(1000)->Arg(10000)->Complexity();

}  // namespace

BENCH_MAIN_WITH_TARGETS()
