#pragma once
// The runtime: owns the loaded scenes and their objects, and runs one frame at a time in a fixed
// order (see docs/ARCHITECTURE.md):
//
//   1. input snapshot (the platform queued this frame's events), input-phase systems
//   2. time: unscaled delta clamped to 1/3 s, scaled delta = unscaled x time scale
//   3. physics: per whole 0.02 s of scaled time, every physics step, then trigger detection
//   4. first-frame steps of new components, then per-frame steps in execution order
//   5. timed routines advance
//   6. animate-phase systems (animators)
//   7. late steps in execution order, then late-phase systems (particles)
//   8. end of frame: deferred destruction, a requested scene load
//
// Drawing is the platform's business after Frame() returns.
//
// There is one current runtime per process (tests make their own); components reach it through
// Runtime::Current() and the static helpers Time, Input and Screen.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/frame_profiler.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/input/input.h"

namespace engine {

class Runtime;

// A piece of the runtime that takes part in the frame (physics, animation, particles, ...).
class Subsystem {
 public:
  virtual ~Subsystem() = default;
  // A phase a system does not take part in does nothing: the first call says so, and the runtime
  // calls it no more (an override must not call these).
  virtual void OnInputPhase() { idle_ |= kIdleInput; }      // after the input snapshot
  virtual void OnTimePhase() { idle_ |= kIdleTime; }        // after the frame's time is set
  virtual void OnPhysicsStep() { idle_ |= kIdlePhysics; }   // after every physics step's steps
  virtual void OnAnimatePhase() { idle_ |= kIdleAnimate; }  // after timed routines
  virtual void OnLatePhase() { idle_ |= kIdleLate; }        // after the late steps
  virtual void OnEndOfFrame() { idle_ |= kIdleEnd; }        // after destruction and loading

 private:
  friend class Runtime;
  enum : uint8_t {
    kIdleInput = 1,
    kIdleTime = 2,
    kIdlePhysics = 4,
    kIdleAnimate = 8,
    kIdleLate = 16,
    kIdleEnd = 32
  };
  uint8_t idle_ = 0;
};

struct TimeState {
  double time = 0.0;  // scaled game time since start, seconds
  double unscaledTime = 0.0;
  float deltaTime = 0.0f;  // scaled delta of this frame
  float unscaledDeltaTime = 0.0f;
  float timeScale = 1.0f;
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 1.0f / 3.0f;
  int maxPhysicsStepsPerFrame = 17;  // enough for a clamped frame; more is dropped
  double fixedAccumulator = 0.0;
  int frameCount = 0;  // frames completed before this one
  int targetFrameRate = -1;
  bool inPhysicsStep = false;
};

// A recipe for an object tree. Copying a template runs the recipe under the parent, so every
// reference inside the copy points into the copy; creation steps run after the recipe.
struct Template {
  std::string name;
  std::function<GameObject&(Transform* parent)> build;
  explicit operator bool() const { return static_cast<bool>(build); }
};

class Runtime {
 public:
  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  static Runtime& Current();
  static bool HasCurrent();

  // ---- the frame ----
  // One frame of `realDelta` seconds (steps 1 to 8).
  void Frame(double realDelta);

  TimeState& time() { return time_; }
  const TimeState& time() const { return time_; }
  // Times every phase of each frame into `profiler` (nullptr: none, the default). The profiler
  // must outlive its use here.
  void SetProfiler(FrameProfiler* profiler) { profiler_ = profiler; }
  Input& input() { return input_; }
  Screen& screen() { return screen_; }

  // ---- scenes ----
  using SceneBuilder = std::function<void(Runtime&)>;
  void RegisterScene(const std::string& name, SceneBuilder builder);
  bool HasScene(const std::string& name) const;
  // The names of the registered scenes, in alphabetical order.
  std::vector<std::string> SceneNames() const;
  // Replaces the active scene at the end of the frame; objects kept alive survive.
  void LoadScene(const std::string& name);
  // Loads at once; for start-up and tests (never from inside a frame step).
  void LoadSceneNow(const std::string& name);
  const std::string& activeSceneName() const { return activeSceneName_; }
  int activeSceneId() const { return activeSceneId_; }
  static constexpr int kPersistentSceneId = 1;
  void DontDestroyOnLoad(GameObject& go);
  // Called after each scene load with the scene's name.
  int AddSceneLoadedListener(std::function<void(const std::string&)> fn);
  void RemoveSceneLoadedListener(int id);

  // ---- objects ----
  void Destroy(GameObject& go);
  void Destroy(Component& c);
  // nullptr (and an error line) for a template without a recipe.
  GameObject* Instantiate(const Template& t, Transform* parent = nullptr);
  // Run `fn` as one build: creation steps of everything it makes run when it returns.
  void Build(const std::function<void()>& fn);

  // The first active component of type T in the loaded scenes, in creation order.
  template <typename T>
  T* FindObjectOfType() const;
  template <typename T>
  void FindObjectsOfType(std::vector<T*>& out) const;
  GameObject* FindGameObject(std::string_view name) const;
  size_t objectCount() const;

  // Per-class priority of the per-frame, late and physics steps: lower runs first; equal
  // priorities run in creation order. A scene sets these before it creates its objects.
  template <typename T>
  void SetExecutionOrder(int order) {
    executionOrder_[std::type_index(typeid(T))] = order;
    orderSeen_.fill({});
  }

  // ---- systems ----
  template <typename T>
  T& System();  // made on first use
  template <typename T>
  T* FindSystem() const;

  // ---- routines ----
  Coroutine StartRoutine(Behaviour& owner, Routine routine);

  // Catches what a component step throws and logs it with the object's and component's names;
  // an allocation that failed (std::bad_alloc) goes on out of Frame(): the run cannot go on.
  void Guard(Component& c, const char* step, const std::function<void()>& fn);
  template <typename F>
  void GuardCall(Component& c, const char* step, F&& fn);
  void ReportException(Component& c, const char* step);

  // Changes whenever any behaviour is switched on or off (SetEnabled that changed it).
  uint64_t enabledSwitches() const { return enabledSwitches_; }

  void RequestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

 private:
  friend class GameObject;
  friend class Behaviour;
  friend class Transform;

  struct Scheduled {
    Component* c;
    int order;
    uint64_t serial;
  };
  enum ListKind { kListUpdate, kListLate, kListFixed, kListCount };

  void Register(Component& c, const std::type_info& type);
  void OnCreated(GameObject& go);
  void OnComponentAttached(Component& c);
  void AwakeNow(Component& c);
  void ActivateChanged(GameObject& go, bool nowActive);
  void EnabledChanged(Behaviour& b);
  void RunStarts();
  void RunList(ListKind kind);
  // Runs the entry's step; false when it is not ready for it (not started, off, hidden, dead).
  bool RunEntry(ListKind kind, Component& c);
  void MergePending();
  // The entries of a step list that may run: cleared where a walk found the entry unready (not
  // started, switched off, hidden) and where it rests; set again by whatever could make it ready.
  void MayRun(Component& c);
  void Rested(Component& c);
  void IndexList(int kind);
  void PhysicsSteps();
  void ForEachSystem(void (Subsystem::*step)(), uint8_t idle);
  void AdvanceRoutines();
  void EndOfFrame();
  void DestroyNow(GameObject& go);
  void DestroyComponentNow(Component& c);
  void DoLoadScene(const std::string& name);
  void CompactLists();
  void BeginBuild() { ++buildDepth_; }
  void EndBuild();
  // `fn()` as one build, ended whether it returns or throws (Build, and Instantiate without
  // wrapping its call, which would ask the heap once per copy).
  template <typename F>
  void AsOneBuild(F&& fn) {
    BeginBuild();
    try {
      fn();
    } catch (...) {
      EndBuild();
      throw;
    }
    EndBuild();
  }

  static Runtime* current_;

  TimeState time_;
  Input input_;
  Screen screen_;

  std::vector<std::unique_ptr<GameObject>> objects_;  // creation order; null where destroyed
  size_t liveObjects_ = 0;
  uint64_t nextSerial_ = 1;

  std::vector<Scheduled> lists_[kListCount];
  std::vector<uint64_t> mayRun_[kListCount];  // a bit per entry of lists_
  std::vector<Scheduled> pending_[kListCount];
  std::vector<Scheduled> mergeScratch_;
  std::vector<Component*> toStart_;
  // Bumped whenever a component could become ready for its first-frame step.
  uint64_t startEpoch_ = 1;
  uint64_t startsSeen_ = 0;
  std::vector<Component*> awakeQueue_;
  int buildDepth_ = 0;
  bool listsDirty_ = false;

  std::vector<Object*> destroyQueue_;
  std::vector<Transform*> destroyKids_;  // DestroyNow's children, branch after branch
  // What died since the last CompactLists: objects, and living objects that lost a component.
  std::vector<GameObject*> dead_;
  std::vector<GameObject*> lostComponents_;
  std::vector<std::pair<GameObject*, GameObject*>> detach_;  // living parent, dead child
  // Room for sorting those by creation, kept between frames.
  std::vector<GameObject*> sortRoom_;
  std::vector<std::pair<GameObject*, GameObject*>> detachRoom_;
  size_t objectHoles_ = 0;  // null entries in objects_
  std::vector<std::shared_ptr<RoutineState>> routines_;
  std::map<std::type_index, int> executionOrder_;
  // The priorities looked up, by the address of the class's type record: a scene's build asks
  // for one per component, and the map compares names. A class whose record is found elsewhere
  // (another copy of it) is looked up in the map again.
  struct OrderSeen {
    const std::type_info* type = nullptr;
    int order = 0;
  };
  std::array<OrderSeen, 64> orderSeen_{};

  std::map<std::string, SceneBuilder> scenes_;
  std::string activeSceneName_;
  int activeSceneId_ = 2;
  int nextSceneId_ = 2;
  std::string pendingScene_;
  bool sceneLoadPending_ = false;
  std::vector<std::pair<int, std::function<void(const std::string&)>>> sceneListeners_;
  int nextListenerId_ = 1;

  struct SystemType {
    const std::type_info* info;
  };
  std::vector<std::pair<SystemType, std::unique_ptr<Subsystem>>> systems_;
  // Per phase, the systems that take part in it, in the order they were made, and how many of
  // systems_ it has looked at (those made since join at the end of its next walk).
  struct PhaseSystems {
    std::vector<Subsystem*> list;
    size_t seen = 0;
  };
  std::array<PhaseSystems, 6> phaseSystems_;
  bool quitRequested_ = false;
  bool inFrame_ = false;
  uint64_t enabledSwitches_ = 0;
  FrameProfiler* profiler_ = nullptr;
};

// ---- static helpers over the current runtime ----

class Time {
 public:
  // Scaled delta of this frame; inside a physics step, the physics step length.
  static float deltaTime();
  static float unscaledDeltaTime();
  static float fixedDeltaTime();
  static float time();
  static float timeScale();
  static void SetTimeScale(float scale);
  static int frameCount();
  static void SetTargetFrameRate(int fps);
  static int targetFrameRate();
};

// ---- template definitions ----

template <typename T>
T* Runtime::FindObjectOfType() const {
  for (const auto& go : objects_) {
    if (!go || !go->activeInHierarchy() || go->destroyRequested()) continue;
    if (T* p = go->GetComponent<T>()) return p;
  }
  return nullptr;
}

template <typename T>
void Runtime::FindObjectsOfType(std::vector<T*>& out) const {
  for (const auto& go : objects_) {
    if (!go || !go->activeInHierarchy() || go->destroyRequested()) continue;
    go->GetComponents<T>(out);
  }
}

template <typename T>
T& Runtime::System() {
  if (T* s = FindSystem<T>()) return *s;
  auto p = std::make_unique<T>();
  T& ref = *p;
  systems_.emplace_back(SystemType{&typeid(T)}, std::move(p));
  return ref;
}

template <typename T>
T* Runtime::FindSystem() const {
  // Asked many times a frame: the type's own record first, which is where it is in one program;
  // names are compared only when that finds nothing.
  const std::type_info* const wanted = &typeid(T);
  for (const auto& [type, s] : systems_) {
    if (type.info == wanted) return static_cast<T*>(s.get());
  }
  for (const auto& [type, s] : systems_) {
    if (*type.info == *wanted) return static_cast<T*>(s.get());
  }
  return nullptr;
}

template <typename F>
void Runtime::GuardCall(Component& c, const char* step, F&& fn) {
  try {
    fn();
  } catch (...) {
    ReportException(c, step);
  }
}

}  // namespace engine
