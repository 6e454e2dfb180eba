// The runtime's promises: frame order, creation and destruction steps, weak references,
// template copies, keep-alive across scene loads, time scale on timers, fault containment, world
// placement kept between changes, and the timing of a frame's phases.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <new>
#include <string>
#include <vector>

#include "engine/core/frame_profiler.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/render/model.h"
#include "engine/ui/rect_transform.h"
#include "support/fixture.h"

using namespace engine;
using testsupport::RuntimeTest;

namespace {

// Shared by all recorders, so the order of calls across different objects can be compared in one
// list.
std::vector<std::string> g_calls;

// Writes down each step the runtime calls on it as "id.Step". The id is read at the moment of the
// call, so it must be set before the first step runs.
class Recorder : public Behaviour {
 public:
  std::string id;
  void Awake() override { g_calls.push_back(id + ".Awake"); }
  void OnEnable() override { g_calls.push_back(id + ".OnEnable"); }
  void Start() override { g_calls.push_back(id + ".Start"); }
  void Update() override { g_calls.push_back(id + ".Update"); }
  void LateUpdate() override { g_calls.push_back(id + ".LateUpdate"); }
  void FixedUpdate() override { g_calls.push_back(id + ".FixedUpdate"); }
  void OnDisable() override { g_calls.push_back(id + ".OnDisable"); }
  void OnDestroy() override { g_calls.push_back(id + ".OnDestroy"); }
};

// These add nothing to Recorder. They exist as separate types because execution order is set per
// class.
class Early : public Recorder {};
class Late : public Recorder {};

// Call this inside a Build when the creation steps matter. The id is set after AddComponent, and
// outside a build the component wakes within AddComponent, so it would record ".Awake" with no id.
Recorder& MakeRecorder(const std::string& id, Transform* parent = nullptr) {
  GameObject& go = GameObject::Create(id, parent);
  auto& r = go.AddComponent<Recorder>();
  r.id = id;
  return r;
}

// Matches the whole string, so "a.Update" does not count "a.LateUpdate".
int Count(const std::string& call) {
  int n = 0;
  for (auto& c : g_calls) n += (c == call);
  return n;
}

// The Update calls recorded, in the order they came.
std::vector<std::string> UpdateCalls() {
  // The dot in the suffix matters: without it, LateUpdate and FixedUpdate calls would be taken in
  // too.
  std::vector<std::string> updates;
  for (auto& c : g_calls)
    if (c.ends_with(".Update")) updates.push_back(c);
  return updates;
}

// Gives the first match, or -1 when the call was never made. As -1 is below every real index, a
// test that compares two positions should also check that both calls happened.
int IndexOf(const std::string& call) {
  for (size_t i = 0; i < g_calls.size(); ++i)
    if (g_calls[i] == call) return static_cast<int>(i);
  return -1;
}

class CoreTest : public RuntimeTest {
 protected:
  // The log outlives each test, so it is cleared after the base has set up its runtime, and each
  // test starts with an empty list.
  void SetUp() override {
    RuntimeTest::SetUp();
    g_calls.clear();
  }
};

TEST_F(CoreTest, FrameRunsStepsInTheDocumentedOrder) {
  Build([] { MakeRecorder("a"); });
  // Awake and OnEnable have run by the time Build returns, before any frame.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  g_calls.clear();
  // 0.03 s: one physics step, then first frame, per frame, late.
  rt->Frame(0.03);
  // With steps of 0.02 s, a frame of 0.03 s holds one physics step and leaves 0.01 s over. Start
  // is expected ahead of that step, not just ahead of Update.
  EXPECT_EQ(g_calls,
            (std::vector<std::string>{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

// Creation order is late, plain1, early, plain2. The priorities -10, 0 and 10 move early to the
// front and late to the back, while the two plain ones tie at 0 and stay in the order they were
// made.
TEST_F(CoreTest, ExecutionOrderIsPerClassThenCreationOrder) {
  rt->SetExecutionOrder<Early>(-10);
  rt->SetExecutionOrder<Late>(10);
  Build([] {
    auto& l = GameObject::Create("l").AddComponent<Late>();
    l.id = "late";
    auto& p1 = GameObject::Create("p1").AddComponent<Recorder>();
    p1.id = "plain1";
    auto& e = GameObject::Create("e").AddComponent<Early>();
    e.id = "early";
    auto& p2 = GameObject::Create("p2").AddComponent<Recorder>();
    p2.id = "plain2";
  });
  Frames(1);
  g_calls.clear();
  Frames(1);
  EXPECT_EQ(UpdateCalls(), (std::vector<std::string>{"early.Update", "plain1.Update",
                                                     "plain2.Update", "late.Update"}));
}

TEST_F(CoreTest, APriorityChangedBetweenBuildsCountsForWhatIsMadeAfter) {
  // The first build looks Late's priority up (0: none set) before the second sets one.
  Build([] {
    auto& l = GameObject::Create("l1").AddComponent<Late>();
    l.id = "late1";
    auto& p = GameObject::Create("p").AddComponent<Recorder>();
    p.id = "plain";
  });
  // Changing the priority does not move the object already made: late1 keeps 0, late2 gets -5 and
  // late3 gets 0 again. So late2 leads, and the three at 0 follow in creation order.
  rt->SetExecutionOrder<Late>(-5);
  Build([] {
    auto& l = GameObject::Create("l2").AddComponent<Late>();
    l.id = "late2";
  });
  rt->SetExecutionOrder<Late>(0);
  Build([] {
    auto& l = GameObject::Create("l3").AddComponent<Late>();
    l.id = "late3";
  });
  Frames(1);
  g_calls.clear();
  Frames(1);
  EXPECT_EQ(UpdateCalls(), (std::vector<std::string>{"late2.Update", "late1.Update", "plain.Update",
                                                     "late3.Update"}));
}

TEST_F(CoreTest, CreationStepWaitsForTheBuilderToWireFields) {
  struct Wired : Behaviour {
    int value = 0;
    // Starts at -1 so that a failure tells its cause: -1 means Awake never ran, 0 means it ran
    // before the field was wired.
    int seenAtAwake = -1;
    void Awake() override { seenAtAwake = value; }
  };
  Wired* w = nullptr;
  Build([&] {
    w = &GameObject::Create("w").AddComponent<Wired>();
    w->value = 7;  // wired after AddComponent, before the build ends
  });
  EXPECT_EQ(w->seenAtAwake, 7);
}

TEST_F(CoreTest, HiddenObjectAwakensWhenFirstShown) {
  Recorder* r = nullptr;
  Build([&] {
    GameObject& parent = GameObject::Create("parent");
    parent.SetActive(false);
    r = &MakeRecorder("child", &parent.transform());
  });
  EXPECT_EQ(Count("child.Awake"), 0);
  Frames(2);
  EXPECT_EQ(Count("child.Update"), 0);
  // Showing the parent wakes the child inside this call, with no frame in between. Start and
  // Update still wait for the next frame.
  r->transform().parent()->gameObject().SetActive(true);
  EXPECT_EQ(Count("child.Awake"), 1);
  Frames(1);
  EXPECT_EQ(Count("child.Start"), 1);
  EXPECT_EQ(Count("child.Update"), 1);
}

TEST_F(CoreTest, DestructionIsDeferredToTheEndOfTheFrame) {
  Recorder* victim = nullptr;
  struct Killer : Behaviour {
    Recorder* target = nullptr;
    bool sawAliveAfterDestroy = false;
    // Asks for the destruction once, then drops the target, so that later frames do not touch an
    // object that is gone.
    void Update() override {
      if (!target) return;
      Runtime::Current().Destroy(target->gameObject());
      sawAliveAfterDestroy = target->alive();
      target = nullptr;
    }
  };
  Killer* killer = nullptr;
  Build([&] {
    killer = &GameObject::Create("killer").AddComponent<Killer>();
    victim = &MakeRecorder("victim");
    killer->target = victim;
  });
  // The weak references are taken while the victim lives. After the frame only they may be asked
  // about it, since the plain pointer no longer leads to a living object.
  Ref<Recorder> ref(victim);
  Ref<GameObject> goRef(&victim->gameObject());
  Frames(1);
  EXPECT_TRUE(killer->sawAliveAfterDestroy);
  // The victim still ran its steps in the frame it was destroyed in, then was destroyed.
  EXPECT_EQ(Count("victim.Update"), 1);
  EXPECT_EQ(Count("victim.LateUpdate"), 1);
  EXPECT_EQ(Count("victim.OnDestroy"), 1);
  // OnDestroy comes after the victim's own LateUpdate, so a component may still rely on its fields
  // in every step of the frame in which it is destroyed.
  EXPECT_LT(IndexOf("victim.LateUpdate"), IndexOf("victim.OnDestroy"));
  EXPECT_FALSE(ref);
  EXPECT_EQ(ref.get(), nullptr);
  EXPECT_FALSE(goRef);
}

TEST_F(CoreTest, DestroyingAParentDestroysItsChildren) {
  Recorder *parent = nullptr, *child = nullptr;
  Build([&] {
    parent = &MakeRecorder("parent");
    child = &MakeRecorder("child", &parent->transform());
  });
  Ref<Recorder> childRef(child);
  size_t before = rt->objectCount();
  rt->Destroy(parent->gameObject());
  Frames(1);
  EXPECT_FALSE(childRef);
  EXPECT_EQ(Count("child.OnDestroy"), 1);
  // The count drops by two, one for the parent and one for the child, though only the parent was
  // named.
  EXPECT_EQ(rt->objectCount(), before - 2);
}

TEST_F(CoreTest, DestroyingOneComponentLeavesTheObject) {
  Recorder* r = nullptr;
  Build([&] { r = &MakeRecorder("r"); });
  GameObject* go = &r->gameObject();
  Ref<GameObject> goRef(go);
  // Passing the component rather than its game object limits the destruction to that component.
  rt->Destroy(*r);
  Frames(1);
  EXPECT_TRUE(goRef);
  EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
  EXPECT_EQ(Count("r.OnDestroy"), 1);
}

// Asked again and again, of several objects and kinds, an object's component of a kind is the
// first that is one (a class derived from it counts), at its own address even where the
// component's part of its class sits after another base.
TEST_F(CoreTest, GetComponentFindsTheFirstOfAKindHoweverOftenAsked) {
  struct Kind : Behaviour {};
  struct Special : Kind {};
  struct Flag {
    virtual ~Flag() = default;
    int value = 7;
  };
  // With Flag as the first base, the Behaviour part lies at an offset within the object. A lookup
  // that turned a Behaviour pointer into a Flagged one without adjusting it would give a wrong
  // address and a wrong value.
  struct Flagged : Flag, Behaviour {};
  GameObject& a = GameObject::Create("a");
  auto& special = a.AddComponent<Special>();
  auto& kind = a.AddComponent<Kind>();
  auto& flagged = a.AddComponent<Flagged>();
  GameObject& b = GameObject::Create("b");
  auto& kindB = b.AddComponent<Kind>();
  // The rounds mix hits, misses, two objects and several kinds, so an answer remembered from one
  // question must not leak into another.
  for (int round = 0; round < 3; ++round) {
    // Special was added before the plain Kind and derives from it, so it is the first match for
    // both.
    EXPECT_EQ(a.GetComponent<Kind>(), &special);
    EXPECT_EQ(a.GetComponent<Special>(), &special);
    EXPECT_EQ(b.GetComponent<Special>(), nullptr);
    EXPECT_EQ(b.GetComponent<Kind>(), &kindB);
    ASSERT_EQ(a.GetComponent<Flagged>(), &flagged);
    EXPECT_EQ(a.GetComponent<Flagged>()->value, 7);
    EXPECT_EQ(a.GetComponent<Behaviour>(), &special);
    EXPECT_EQ(b.GetComponent<Flagged>(), nullptr);
    EXPECT_EQ(a.GetComponent<Transform>(), &a.transform());
    std::vector<Kind*> kinds;
    a.GetComponents<Kind>(kinds);
    // Asking for all of a kind gives every match in the order added, derived classes included, and
    // leaves Flagged out.
    EXPECT_EQ(kinds, (std::vector<Kind*>{&special, &kind}));
  }
  // Lookups pass over a component as soon as its destruction is asked for. The checks before and
  // after the frame must agree, although the component is only taken away at the end of the frame.
  rt->Destroy(special);
  EXPECT_EQ(a.GetComponent<Kind>(), &kind);
  Frames(1);
  EXPECT_EQ(a.GetComponent<Special>(), nullptr);
  EXPECT_EQ(a.GetComponent<Kind>(), &kind);
}

TEST_F(CoreTest, TemplateCopiesPointIntoTheCopyAndRunCreationSteps) {
  struct Holder : Behaviour {
    Ref<Transform> part;
    bool awoken = false;
    void Awake() override { awoken = true; }
  };
  // A template is a name and a recipe that builds a new object tree under the parent it is given.
  // Each Instantiate runs the recipe again, so references wired inside it point at the parts of
  // that one copy.
  Template t{"Thing", [](Transform* parent) -> GameObject& {
               GameObject& root = GameObject::Create("Thing", parent);
               GameObject& part = GameObject::Create("Part", &root.transform());
               part.transform().SetLocalPosition({0, 1, 0});
               root.AddComponent<Holder>().part = &part.transform();
               return root;
             }};
  GameObject& parentA = GameObject::Create("A");
  parentA.transform().SetPosition({10, 0, 0});
  GameObject* a = rt->Instantiate(t, &parentA.transform());
  GameObject* b = rt->Instantiate(t, nullptr);
  ASSERT_TRUE(a && b);
  Holder* ha = a->GetComponent<Holder>();
  Holder* hb = b->GetComponent<Holder>();
  EXPECT_TRUE(ha->awoken && hb->awoken);
  EXPECT_TRUE(ha->part->IsChildOf(a->transform()));
  EXPECT_TRUE(hb->part->IsChildOf(b->transform()));
  EXPECT_NE(ha->part.get(), hb->part.get());
  // The copy keeps the template's local placement under the new parent.
  EXPECT_FLOAT_EQ(ha->part->position().x, 10.0f);
  // The parent stands at (10, 0, 0) and the part has local position (0, 1, 0), so its world
  // position is (10, 1, 0).
  EXPECT_FLOAT_EQ(ha->part->position().y, 1.0f);

  LogCapture log;
  // Without a recipe there is nothing to build: the result is null and the log names the template,
  // so callers must be ready for a null copy.
  EXPECT_EQ(rt->Instantiate(Template{"Empty", nullptr}, nullptr), nullptr);
  EXPECT_TRUE(log.Contains("Empty"));
}

// A recipe that fails ends its copy's build with it: what it made before it failed wakes then,
// and what is made afterwards outside a build wakes at once, as ever.
TEST_F(CoreTest, ATemplateWhoseRecipeFailsEndsItsBuild) {
  struct Woken : Behaviour {
    bool awoken = false;
    void Awake() override { awoken = true; }
  };
  Woken* before = nullptr;
  Template failing{"Failing", [&](Transform* parent) -> GameObject& {
                     // The pointer is kept outside the recipe so the object can still be examined
                     // after the exception has left it.
                     before = &GameObject::Create("Made", parent).AddComponent<Woken>();
                     EXPECT_FALSE(before->awoken);  // inside the build
                     throw std::runtime_error("no recipe today");
                   }};
  // The exception passes through Instantiate to the caller, and the object made before it stays in
  // the world.
  EXPECT_THROW(rt->Instantiate(failing, nullptr), std::runtime_error);
  ASSERT_NE(before, nullptr);
  EXPECT_TRUE(before->awoken);
  // Had the failed build been left open, this object would count as part of it and would not be
  // awake yet.
  auto& after = GameObject::Create("After").AddComponent<Woken>();
  EXPECT_TRUE(after.awoken);
}

// A transform moved tells its watchers, and those below, in the order they came, whichever of
// them left meanwhile; one taken off twice leaves once.
TEST_F(CoreTest, PlacementWatchersAreToldInTheOrderTheyCame) {
  std::vector<int> told;
  struct Note : Transform::PlacementWatcher {
    Note(std::vector<int>& log, int id) : log(log), id(id) {}
    void OnPlacementChanged() override { log.push_back(id); }
    std::vector<int>& log;
    int id;
  };
  Note a(told, 1), b(told, 2), c(told, 3), d(told, 4);
  GameObject& parent = GameObject::Create("parent");
  Transform& t = GameObject::Create("child", &parent.transform()).transform();
  // Moves the parent, not the watched child, so each check also shows that news of a move travels
  // down the tree. Every call uses a new x, so the position really changes each time.
  const auto moved = [&](float x) {
    told.clear();
    parent.transform().SetPosition({x, 0, 0});
    return told;
  };
  t.AddPlacementWatcher(a);
  t.AddPlacementWatcher(b);
  t.AddPlacementWatcher(c);
  EXPECT_EQ(moved(1), (std::vector<int>{1, 2, 3}));
  t.RemovePlacementWatcher(a);
  // The newcomer is told last. It does not take the front place that the first watcher has just
  // left.
  t.AddPlacementWatcher(d);
  EXPECT_EQ(moved(2), (std::vector<int>{2, 3, 4}));
  t.RemovePlacementWatcher(c);
  EXPECT_EQ(moved(3), (std::vector<int>{2, 4}));
  t.RemovePlacementWatcher(b);
  t.RemovePlacementWatcher(d);
  t.RemovePlacementWatcher(d);
  EXPECT_EQ(moved(4), std::vector<int>{});
  t.AddPlacementWatcher(a);
  // The same watcher added twice is told twice for each move, and each removal takes off one of
  // the two.
  t.AddPlacementWatcher(a);
  EXPECT_EQ(moved(5), (std::vector<int>{1, 1}));
  t.RemovePlacementWatcher(a);
  EXPECT_EQ(moved(6), (std::vector<int>{1}));
  t.RemovePlacementWatcher(a);
  EXPECT_EQ(moved(7), std::vector<int>{});
}

TEST_F(CoreTest, KeepAliveObjectsSurviveASceneReload) {
  int builds = 0;
  Ref<Recorder> kept, local;
  // The recipe runs once per load and numbers its objects by the load. Only the first load marks
  // its recorder to be kept, so on the second load kept1 must live on while local1 goes.
  rt->RegisterScene("S", [&](Runtime& r) {
    ++builds;
    Recorder& a = MakeRecorder("kept" + std::to_string(builds));
    Recorder& b = MakeRecorder("local" + std::to_string(builds));
    if (builds == 1) {
      r.DontDestroyOnLoad(a.gameObject());
      kept = &a;
    }
    local = &b;
  });
  std::vector<std::string> loaded;
  rt->AddSceneLoadedListener([&](const std::string& n) { loaded.push_back(n); });
  rt->LoadSceneNow("S");
  // A copy is needed because the second load points `local` at a new recorder.
  Ref<Recorder> firstLocal = local;
  EXPECT_EQ(rt->activeSceneName(), "S");
  // LoadScene only asks for the load, which is carried out during the next frame, whereas
  // LoadSceneNow above has built the scene when it returns.
  rt->LoadScene("S");
  Frames(1);
  EXPECT_EQ(builds, 2);
  EXPECT_TRUE(kept);
  EXPECT_FALSE(firstLocal);
  EXPECT_TRUE(local);
  EXPECT_EQ(Count("local1.OnDestroy"), 1);
  EXPECT_EQ(Count("kept1.OnDestroy"), 0);
  EXPECT_EQ(loaded, (std::vector<std::string>{"S", "S"}));
}

TEST_F(CoreTest, LoadingAnUnknownSceneLogsAndKeepsTheCurrentOne) {
  rt->RegisterScene("S", [](Runtime&) { MakeRecorder("x"); });
  rt->LoadSceneNow("S");
  LogCapture log;
  rt->LoadScene("Nope");
  // The frame gives the request its chance to be carried out. Without it, the scene would be
  // unchanged whatever the name was.
  Frames(1);
  EXPECT_EQ(rt->activeSceneName(), "S");
  EXPECT_TRUE(log.Contains("Nope"));
}

// The search skips hidden objects, so hiding the first makes the second the answer, and hiding
// both gives null.
TEST_F(CoreTest, FindObjectOfTypeSearchesActiveObjectsInCreationOrder) {
  Recorder *a = nullptr, *b = nullptr;
  Build([&] {
    a = &MakeRecorder("a");
    b = &MakeRecorder("b");
  });
  EXPECT_EQ(rt->FindObjectOfType<Recorder>(), a);
  a->gameObject().SetActive(false);
  EXPECT_EQ(rt->FindObjectOfType<Recorder>(), b);
  b->gameObject().SetActive(false);
  EXPECT_EQ(rt->FindObjectOfType<Recorder>(), nullptr);
}

TEST_F(CoreTest, TimeScaleScalesDeltaPhysicsAndRoutines) {
  struct Timer : Behaviour {
    float total = 0.0f;
    int fixedSteps = 0;
    int fired = 0;
    void Start() override { StartCoroutine(Wait()); }
    Routine Wait() {
      // The wait is counted in scaled game time, so it stands still while the time scale is zero.
      co_await WaitForSeconds{1.0f};
      ++fired;
    }
    void Update() override { total += Time::deltaTime(); }
    void FixedUpdate() override { ++fixedSteps; }
  };
  Timer* t = nullptr;
  Build([&] { t = &GameObject::Create("t").AddComponent<Timer>(); });
  Time::SetTimeScale(0.5f);
  Frames(60);  // one real second, half a game second
  EXPECT_NEAR(t->total, 0.5f, 1e-4);
  EXPECT_EQ(t->fired, 0);
  // Half a game second in steps of 0.02 s is 25 steps. One step either way is allowed for the
  // remainder carried between frames.
  EXPECT_NEAR(t->fixedSteps, 25, 1);
  Time::SetTimeScale(0.0f);
  Frames(120);
  EXPECT_EQ(t->fired, 0);
  EXPECT_NEAR(t->total, 0.5f, 1e-4);
  Time::SetTimeScale(1.0f);
  // The routine has waited about half a second so far. At full speed, 31 frames add a little over
  // 0.5 s, which takes it past its one second.
  Frames(31);
  EXPECT_EQ(t->fired, 1);
}

TEST_F(CoreTest, LongFramesAreClampedToAThirdOfASecond) {
  struct Sum : Behaviour {
    float total = 0.0f;
    int fixed = 0;
    void Update() override { total += Time::deltaTime(); }
    void FixedUpdate() override { ++fixed; }
  };
  Sum* s = nullptr;
  Build([&] { s = &GameObject::Create("s").AddComponent<Sum>(); });
  // Five seconds count as a third of one, so Update sees 0.333 s. That holds 16 whole physics
  // steps of 0.02 s, or 0.32 s, and a stall cannot set off 250 of them.
  rt->Frame(5.0);
  EXPECT_NEAR(s->total, 1.0f / 3.0f, 1e-5);
  EXPECT_EQ(s->fixed, 16);  // 0.333 s of 0.02 s steps
}

TEST_F(CoreTest, StoppedAndOrphanedRoutinesNeverResume) {
  struct Waiter : Behaviour {
    int fired = 0;
    Coroutine c;
    Routine Wait(float s) {
      co_await WaitForSeconds{s};
      ++fired;
    }
  };
  Waiter* w = nullptr;
  Build([&] { w = &GameObject::Create("w").AddComponent<Waiter>(); });
  w->c = w->StartCoroutine(w->Wait(0.1f));
  EXPECT_TRUE(w->c.running());
  w->c.Stop();
  w->c.Stop();  // stopping twice is harmless
  // Twenty frames are about a third of a second, well past the 0.1 s wait, so a routine that was
  // still alive would have fired.
  Frames(20);
  EXPECT_EQ(w->fired, 0);

  w->c = w->StartCoroutine(w->Wait(0.1f));
  w->gameObject().SetActive(false);  // hiding the owner ends its routines
  // Shown again at once, with no frame between. The routine must therefore be ended by the hiding
  // itself, and showing the owner does not bring it back.
  w->gameObject().SetActive(true);
  Frames(20);
  EXPECT_EQ(w->fired, 0);

  w->c = w->StartCoroutine(w->Wait(0.1f));
  Frames(20);
  // The same wait left alone does fire, which proves that the two zeros above come from stopping
  // and hiding and not from too short a run.
  EXPECT_EQ(w->fired, 1);
  EXPECT_FALSE(w->c.running());
  w->c.Stop();  // a finished routine: nothing happens
}

TEST_F(CoreTest, AWaitNeverEndsInTheFrameItBegan) {
  struct Waiter : Behaviour {
    int fired = -1;
    void Update() override {
      // Started on one chosen frame only, so that `fired` can be compared with it.
      if (Time::frameCount() == 3) StartCoroutine(Zero());
    }
    Routine Zero() {
      co_await WaitForSeconds{0.0f};
      fired = Time::frameCount();
    }
  };
  Waiter* w = nullptr;
  Build([&] { w = &GameObject::Create("w").AddComponent<Waiter>(); });
  Frames(6);
  // Even a wait of zero seconds that begins in frame 3 ends in frame 4. A routine that loops on
  // such a wait therefore gives way to the rest of the frame each time round.
  EXPECT_EQ(w->fired, 4);
}

TEST_F(CoreTest, AThrowingStepIsLoggedAndTheFrameGoesOn) {
  struct Thrower : Behaviour {
    void Update() override { throw std::runtime_error("boom"); }
  };
  Build([] {
    // The thrower is made first, so its exception comes before the recorder's turn in both frames.
    GameObject::Create("Bad").AddComponent<Thrower>();
    MakeRecorder("after");
  });
  LogCapture log;
  Frames(2);
  EXPECT_EQ(Count("after.Update"), 2);
  // Asserted, not just expected, because the lines below read the first entry.
  ASSERT_FALSE(log.lines().empty());
  EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
  EXPECT_NE(log.lines()[0].text.find("boom"), std::string::npos);
  EXPECT_NE(log.lines()[0].text.find("Bad"), std::string::npos);
  // The entry must carry the message, the object's name and the component's class, which together
  // lead to the step that failed.
  EXPECT_NE(log.lines()[0].text.find("Thrower"), std::string::npos);
}

// Out of memory is no fault of one component: wherever an allocation fails, the frame (or the
// scene load) ends with it, for the program to end the run, and nothing is logged as a fault.
TEST_F(CoreTest, AnAllocationThatFailsEndsTheFrame) {
  // `where` picks the place of the failure: 0 in Update, 1 in a routine, 2 in LateUpdate. Each is
  // a separate route by which component code is called, and each must let the exception through.
  struct Step : Behaviour {
    int where = 0;
    void Start() override {
      if (where == 1) StartCoroutine(Fail());
    }
    void Update() override {
      if (where == 0) throw std::bad_alloc();
    }
    void LateUpdate() override {
      if (where == 2) throw std::bad_alloc();
    }
    Routine Fail() {
      // The wait moves the failure into a later resumption of the routine, away from the
      // StartCoroutine call in Start.
      co_await WaitForSeconds{0.0f};
      throw std::bad_alloc();
    }
  };
  for (int where : {0, 1, 2}) {
    SCOPED_TRACE(where);
    // Assigning the new runtime directly would construct it while the old one was still alive.
    rt.reset();  // one runtime at a time
    rt = std::make_unique<Runtime>();
    Build([&] { GameObject::Create("Hungry").AddComponent<Step>().where = where; });
    LogCapture log;
    // Three frames leave room for the routine's case, which fails only in a frame after the one
    // that starts it.
    EXPECT_THROW(Frames(3), std::bad_alloc);
    EXPECT_FALSE(log.Contains("Exception in"));
  }
  rt.reset();
  rt = std::make_unique<Runtime>();
  rt->RegisterScene("Big", [](Runtime&) { throw std::bad_alloc(); });
  LogCapture log;
  EXPECT_THROW(rt->LoadSceneNow("Big"), std::bad_alloc);
  EXPECT_FALSE(log.Contains("failed"));
}

TEST_F(CoreTest, DisablingAComponentStopsItsStepsAndCallsOnDisable) {
  Recorder* r = nullptr;
  Build([&] { r = &MakeRecorder("r"); });
  Frames(1);
  r->SetEnabled(false);
  EXPECT_EQ(Count("r.OnDisable"), 1);
  // Clears the OnEnable recorded during the build, so the count of one further down can only come
  // from switching the component on again.
  g_calls.clear();
  Frames(3);
  EXPECT_EQ(Count("r.Update"), 0);
  r->SetEnabled(true);
  Frames(1);
  EXPECT_EQ(Count("r.OnEnable"), 1);
  EXPECT_EQ(Count("r.Update"), 1);
}

// Rests its per-frame step after every call; counts the calls.
class Sleeper : public Behaviour {
 public:
  int updates = 0;
  void Update() override {
    ++updates;
    RestUpdate();
  }
};

// Each frame runs `act` (wakes, rests, shows or hides something) once, in its turn.
class Actor : public Behaviour {
 public:
  std::function<void()> act;
  void Update() override {
    if (act) act();
  }
};

TEST_F(CoreTest, ARestingStepWakesInTheFrameWhenWokenByAnEarlierStepAndTheNextOneOtherwise) {
  // Over two words of the walk's bits: a waker early in the list, sleepers in both words, a
  // waker behind them.
  Actor *early = nullptr, *late = nullptr;
  // In the walk, `early` comes first, sleeper i is at place i + 1 and `late` is at 71. The two
  // sleepers used below, at places 3 and 67, thus lie close to one waker and far from the other.
  std::vector<Sleeper*> sleepers;
  Build([&] {
    early = &GameObject::Create("early").AddComponent<Actor>();
    for (int i = 0; i < 70; ++i) {
      std::string name = "s";
      name += std::to_string(i);  // not "s" + ...: GCC 12 warns of an overlap that cannot be
      sleepers.push_back(&GameObject::Create(name).AddComponent<Sleeper>());
    }
    late = &GameObject::Create("late").AddComponent<Actor>();
  });
  Frames(3);
  for (Sleeper* s : sleepers) EXPECT_EQ(s->updates, 1);  // once, then at rest

  Sleeper* first = sleepers[2];
  Sleeper* second = sleepers[66];
  early->act = [&] { second->Wake(); };  // ahead of it: runs in this frame
  late->act = [&] { first->Wake(); };    // behind it: runs in the next frame
  Frames(1);
  // The second sleeper is ahead of the walk when woken and runs in this frame. The first has
  // already been passed, so its count must stay at one until the next frame.
  EXPECT_EQ(second->updates, 2);
  EXPECT_EQ(first->updates, 1);
  // Both actions are removed before the next frame, or they would wake the sleepers again and blur
  // the counts.
  early->act = nullptr;
  late->act = nullptr;
  Frames(1);
  EXPECT_EQ(first->updates, 2);
  EXPECT_EQ(second->updates, 2);

  // The same within one word of the walk's bits: ahead of the waker, and behind it.
  early->act = [&] { first->Wake(); };
  late->act = [&] { second->Wake(); };
  Frames(1);
  EXPECT_EQ(first->updates, 3);
  EXPECT_EQ(second->updates, 2);
  early->act = nullptr;
  late->act = nullptr;
  // The first of these frames runs the sleeper woken behind the walk. The other shows that it went
  // back to rest after a single call.
  Frames(2);
  EXPECT_EQ(second->updates, 3);
  for (size_t i = 0; i < sleepers.size(); ++i) {
    // No other sleeper may have run again, so waking one must not disturb its neighbours.
    if (i != 2 && i != 66) {
      EXPECT_EQ(sleepers[i]->updates, 1) << i;
    }
  }
}

TEST_F(CoreTest, AnObjectShownOrSwitchedOnAgainRunsItsStepsAsBefore) {
  Recorder* r = nullptr;
  Actor* before = nullptr;
  Build([&] {
    before = &GameObject::Create("before").AddComponent<Actor>();
    r = &MakeRecorder("r");
  });
  Frames(1);
  r->gameObject().SetActive(false);
  Frames(2);  // the walk finds it hidden and leaves it out
  g_calls.clear();
  before->act = [&] { r->gameObject().SetActive(true); };  // shown by an earlier step
  Frames(1);
  EXPECT_EQ(Count("r.Update"), 1);
  EXPECT_EQ(Count("r.LateUpdate"), 1);
  // The first frame switches the recorder off before its turn, so it is missed. The second
  // switches it on before its turn, so it runs, and the count goes from 1 to 2, not 3.
  before->act = [&] { r->SetEnabled(!r->enabled()); };  // off, then on again
  Frames(2);
  EXPECT_EQ(Count("r.Update"), 2);
  before->act = nullptr;
  Frames(1);
  EXPECT_EQ(Count("r.Update"), 3);
}

TEST_F(CoreTest, ASubsystemMadeDuringAnotherSubsystemsStepIsSafe) {
  struct Late : Subsystem {
    int steps = 0;
    void OnLatePhase() override { ++steps; }
  };
  struct Maker : Subsystem {
    void OnAnimatePhase() override {
      // Growing the list of subsystems while the runtime walks it.
      Runtime::Current().System<Late>();
    }
  };
  struct Filler1 : Subsystem {};
  struct Filler2 : Subsystem {};
  struct Filler3 : Subsystem {};
  rt->System<Maker>();
  rt->System<Filler1>();
  rt->System<Filler2>();
  rt->System<Filler3>();  // four in the list: the fifth makes it move
  Frames(2);
  ASSERT_NE(rt->FindSystem<Late>(), nullptr);
  // The new subsystem is made in the animate phase, which comes before the late phase, so it
  // already takes part in the first frame and is called twice in two frames.
  EXPECT_EQ(rt->FindSystem<Late>()->steps, 2);
}

TEST_F(CoreTest, EachPhaseCallsItsSystemsInTheOrderMadeOnesMadeInItsWalkIncluded) {
  // Static because member functions of a local class cannot use the automatic variables of the
  // function around it. Being static, it keeps its contents between runs and must be cleared
  // first.
  static std::vector<std::string> calls;
  calls.clear();
  struct Joiner : Subsystem {
    void OnLatePhase() override { calls.push_back("joiner.late"); }
  };
  struct First : Subsystem {
    void OnLatePhase() override {
      calls.push_back("first.late");
      Runtime::Current().System<Joiner>();  // made in the walk: joins it at its end
    }
  };
  struct Between : Subsystem {
    void OnTimePhase() override { calls.push_back("between.time"); }
  };
  struct Last : Subsystem {
    void OnTimePhase() override { calls.push_back("last.time"); }
    void OnLatePhase() override { calls.push_back("last.late"); }
  };
  rt->System<First>();
  rt->System<Between>();
  rt->System<Last>();
  Frames(1);
  // The newcomer is called in the very walk that made it, but after last.late, which was in the
  // list before it. First has no time phase and so is missing from the front.
  EXPECT_EQ(calls, (std::vector<std::string>{"between.time", "last.time", "first.late", "last.late",
                                             "joiner.late"}));
  calls.clear();
  Frames(2);
  const std::vector<std::string> frame = {"between.time", "last.time", "first.late", "last.late",
                                          "joiner.late"};
  std::vector<std::string> two = frame;
  two.insert(two.end(), frame.begin(), frame.end());
  // From the second frame on, the joiner is an ordinary member. Its place at the end of the late
  // phase stays the same, and it is not added a second time.
  EXPECT_EQ(calls, two);
}

TEST_F(CoreTest, TransformsComposeParentPlacement) {
  GameObject& p = GameObject::Create("p");
  GameObject& c = GameObject::Create("c", &p.transform());
  p.transform().SetPosition({1, 2, 3});
  p.transform().SetRotation(math::Euler(0, 90, 0));
  p.transform().SetLocalScale({2, 2, 2});
  c.transform().SetLocalPosition({0, 0, 1});
  Vector3 w = c.transform().position();
  EXPECT_NEAR(w.x, 3.0f, 1e-5);  // +z turned 90 degrees about y points along +x, scaled by 2
  EXPECT_NEAR(w.y, 2.0f, 1e-5);
  EXPECT_NEAR(w.z, 3.0f, 1e-5);
  // Setting a world position on a child has to be turned back through the parent's move, turn and
  // scale. Reading it again checks that this inverse matches the forward path above.
  c.transform().SetPosition({0, 0, 0});
  EXPECT_NEAR(glm::length(c.transform().position()), 0.0f, 1e-5);
  // Re-parenting keeps the world placement.
  c.transform().SetParent(nullptr);
  EXPECT_NEAR(glm::length(c.transform().position()), 0.0f, 1e-5);
  EXPECT_EQ(p.transform().Find("c"), nullptr);
  // With false the local placement is kept instead, so the object may jump in the world when it
  // gets its new parent.
  c.transform().SetParent(&p.transform(), false);
  EXPECT_EQ(p.transform().Find("c"), &c.transform());
  // A cycle is refused.
  LogCapture log;
  // The child is already below this transform, so taking it as a parent would close a loop, and
  // any walk up the chain would never end. The parent stays null and the refusal is logged.
  p.transform().SetParent(&c.transform());
  EXPECT_EQ(p.transform().parent(), nullptr);
  EXPECT_TRUE(log.Contains("descendant"));
}

// The world matrix worked out afresh from every local placement up the chain.
Matrix4 Fresh(const Transform& t) {
  // Read from right to left: a point is scaled first, then turned, then moved. The recursion puts
  // the parent's matrix in front and stops at a transform without a parent.
  Matrix4 local = glm::translate(Matrix4(1.0f), t.localPosition()) *
                  glm::mat4_cast(t.localRotation()) * glm::scale(Matrix4(1.0f), t.localScale());
  return t.parent() ? Fresh(*t.parent()) * local : local;
}

// The world rotation and scale multiplied out afresh up the chain.
Quaternion FreshRotation(const Transform& t) {
  // The order of the product matters, since rotations do not commute: the parent's turn goes on
  // the left.
  return t.parent() ? FreshRotation(*t.parent()) * t.localRotation() : t.localRotation();
}
// Scales are multiplied axis by axis, without regard to any turn in between, and that is what
// lossyScale is expected to give.
Vector3 FreshScale(const Transform& t) {
  return t.parent() ? FreshScale(*t.parent()) * t.localScale() : t.localScale();
}

TEST_F(CoreTest, AKeptWorldPlacementFollowsEveryChangeAboveIt) {
  GameObject& root = GameObject::Create("root");
  GameObject& mid = GameObject::Create("mid", &root.transform());
  GameObject& leaf = GameObject::Create("leaf", &mid.transform());
  GameObject& other = GameObject::Create("other");
  GameObject& panel = CreateUIObject("panel", nullptr);
  static_cast<RectTransform&>(panel.transform()).sizeDelta = {100, 100};
  GameObject& corner = CreateUIObject("corner", &panel.transform());
  static_cast<RectTransform&>(corner.transform()).SetAnchors({0, 0}, {0, 0});
  // A plain transform below canvas rectangles: its placement depends on anchors and sizes that
  // change without any call on the transform itself.
  GameObject& pin = GameObject::Create("pin", &corner.transform());  // a plain transform
  leaf.transform().SetLocalPosition({0, 0, 1});
  other.transform().SetPosition({5, 0, 0});
  pin.transform().SetLocalPosition({1, 2, 0});

  // The changes build on one another, so their order counts. The leaf moves from `mid` to `other`,
  // back to `mid`, then below `pin` and at last to no parent, and each change of an ancestor is
  // placed where that ancestor is above something being checked.
  const std::function<void(Transform&)> changes[] = {
      [](Transform&) {},
      [&](Transform&) { root.transform().SetRotation(math::Euler(0, 90, 0)); },
      [&](Transform&) {
        mid.transform().SetLocalScale({2, 1, 3});
      },
      [&](Transform&) {
        root.transform().SetPosition({1, 2, 3});
      },
      [&](Transform& t) {
        t.SetLocalPosition({0, 1, 1});
      },
      [&](Transform& t) { t.SetParent(&other.transform(), false); },
      [&](Transform&) {
        other.transform().SetLocalEulerAngles({30, 0, 0});
      },
      [&](Transform& t) { t.SetParent(&mid.transform(), true); },
      [&](Transform&) { mid.transform().SetAsLastSibling(); },
      [&](Transform&) { mid.transform().SetLocalRotation(math::Euler(0, 0, 45)); },
      [&](Transform& t) {
        t.SetLocalScale({0.5f, 0.5f, 0.5f});
      },
      [&](Transform&) {
        // A negative scale mirrors everything below it, a case in which a scale or rotation
        // recovered from the matrix would differ from the one multiplied up the chain.
        root.transform().SetLocalScale({1, -1, 1});
      },
      [&](Transform& t) { t.SetParent(&pin.transform(), true); },
      [&](Transform&) {
        // The leaf hangs below `pin` at this point, so this one anchor change has to reach two
        // levels of plain transforms.
        static_cast<RectTransform&>(corner.transform()).SetAnchors({1, 1}, {1, 1});
      },
      [&](Transform&) { pin.transform().SetRotation(math::Euler(10, 20, 30)); },
      [&](Transform& t) { t.SetParent(nullptr, false); },
      [&](Transform&) {
        static_cast<RectTransform&>(corner.transform()).SetAnchors({0, 0}, {0, 0});
      },
      [&](Transform&) { pin.transform().SetRotation(Quaternion(1, 0, 0, 0)); },
  };
  int step = 0;
  for (const auto& change : changes) {
    SCOPED_TRACE(step++);
    for (Transform* t : {&leaf.transform(), &mid.transform(), &pin.transform()}) {
      (void)t->position();  // read before: what is kept must not go stale
      (void)t->rotation();
      (void)t->lossyScale();
    }
    change(leaf.transform());
    // Compared exactly, with no tolerance: a kept placement must equal one worked out afresh to
    // the last digit, so the runtime has to multiply in the same order as Fresh.
    EXPECT_EQ(leaf.transform().localToWorldMatrix(), Fresh(leaf.transform()));
    EXPECT_EQ(mid.transform().localToWorldMatrix(), Fresh(mid.transform()));
    for (Transform* t : {&leaf.transform(), &mid.transform(), &pin.transform()}) {
      EXPECT_EQ(t->rotation(), FreshRotation(*t)) << t->gameObject().name();
      EXPECT_EQ(t->lossyScale(), FreshScale(*t)) << t->gameObject().name();
    }
  }
  // Under a canvas rectangle, anchors move what is below without any setter.
  (void)pin.transform().position();
  static_cast<RectTransform&>(panel.transform()).sizeDelta = {40, 60};  // the corner to (-20, -30)
  // Half of the new size puts the lower left corner at (-20, -30). The pin's local (1, 2, 0) on
  // top of that gives (-19, -28, 0).
  EXPECT_EQ(pin.transform().position(), Vector3(-19, -28, 0));
}

TEST_F(CoreTest, AReferenceStaysEmptyWhenItsObjectsPlaceServesANewOne) {
  std::vector<Ref<GameObject>> gone;
  // Several objects go in one frame and as many are made after it, which gives the new ones every
  // chance to take over the old places. An old reference must not mistake the newcomer for its own
  // object.
  for (int i = 0; i < 8; ++i) {
    GameObject& go = GameObject::Create("old");
    gone.emplace_back(&go);
    Runtime::Current().Destroy(go);
  }
  Frames(1);
  std::vector<Ref<GameObject>> made;
  for (int i = 0; i < 8; ++i) made.emplace_back(&GameObject::Create("new"));
  for (const auto& r : gone) EXPECT_FALSE(r);
  // Asserted because one of these references is followed just below.
  for (const auto& r : made) ASSERT_TRUE(r);
  EXPECT_EQ(made[3]->name(), "new");
  // A copied reference watches the same object, so both it and the original go empty when the
  // object is gone.
  Ref<GameObject> copy = made[3];
  Runtime::Current().Destroy(*made[3]);
  EXPECT_TRUE(copy) << "until the end of the frame";
  Frames(1);
  EXPECT_FALSE(copy);
  EXPECT_FALSE(made[3]);
  EXPECT_TRUE(made[4]);
}

// Spends at least `ms` milliseconds of steady time.
void Spin(double ms) {
  // The steady clock does not jump when the system time is set. The loop keeps the thread busy
  // instead of sleeping, so the time is spent inside the step being measured.
  const auto until =
      std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli>(ms);
  while (std::chrono::steady_clock::now() < until) {
  }
}

TEST_F(CoreTest, AProfilerTimesEachPhaseOfTheFramesItIsGiven) {
  struct Slow : Behaviour {
    void Update() override { Spin(3.0); }
    void LateUpdate() override { Spin(2.0); }
  };
  Build([&] { GameObject::Create("slow").AddComponent<Slow>(); });
  Frames(1);  // its first frame, untimed
  FrameProfiler profiler;
  rt->SetProfiler(&profiler);
  Frames(2);
  // Taking the profiler off before one more frame shows that this frame is no longer counted: two
  // frames, not three.
  rt->SetProfiler(nullptr);
  Frames(1);
  EXPECT_EQ(profiler.frames(), 2);
  // Relies on kDrawing standing after the phases that the runtime itself times. A phase placed
  // behind it in the enum would not be checked here.
  for (int p = 0; p < static_cast<int>(FramePhase::kDrawing); ++p) {
    EXPECT_EQ(profiler.samples(static_cast<FramePhase>(p)), 2) << FramePhaseName(FramePhase(p));
  }
  EXPECT_EQ(profiler.samples(FramePhase::kDrawing), 0) << "drawing is the driver's to time";
  // Two frames of at least 3 ms in Update make 6 ms, and two of 2 ms in LateUpdate make 4 ms. A
  // single frame thus takes at least 5 ms, the bound used for the longest one.
  EXPECT_GE(profiler.seconds(FramePhase::kUpdate), 0.006);
  EXPECT_GE(profiler.seconds(FramePhase::kLate), 0.004);
  EXPECT_LT(profiler.seconds(FramePhase::kLate), profiler.seconds(FramePhase::kUpdate));
  EXPECT_GE(profiler.longestFrame(), 0.005);
  EXPECT_STREQ(FramePhaseName(FramePhase::kParticles), "particles");
}

TEST_F(CoreTest, ACameraPlacesPointsFromWhereItStandsNow) {
  rt->screen().SetResolution(1080, 1920);
  GameObject& rig = GameObject::Create("rig");
  GameObject& cam = GameObject::Create("cam", &rig.transform());
  auto& camera = cam.AddComponent<Camera>();
  // A canvas rectangle moves by its anchors, which nothing hears of.
  auto& panel = static_cast<RectTransform&>(CreateUIObject("panel", nullptr).transform());
  cam.transform().SetLocalPosition({0, 2, -5});
  const Vector3 point(1, 1, 4);
  // Works the answer out in full: through view and projection, divided by w, then from -1..1 to
  // pixels. On a screen 1080 wide, an x of 0 becomes (0 + 1) * 0.5 * 1080 = 540. Depth is the
  // distance along the camera's forward axis, not the straight distance to the point.
  auto expected = [&] {
    const Screen& s = rt->screen();
    float w = float(s.width()), h = float(s.height());
    Vector4 clip = camera.projectionMatrix(w / h) * camera.viewMatrix() * Vector4(point, 1.0f);
    Vector3 ndc = Vector3(clip) / clip.w;
    float depth = glm::dot(point - cam.transform().position(), cam.transform().forward());
    return Vector3((ndc.x + 1.0f) * 0.5f * w, (ndc.y + 1.0f) * 0.5f * h, depth);
  };
  // Each change alters one thing the answer depends on: a parent, the camera itself, its lens, the
  // screen or a rectangle above the rig. They add up, so the rectangle only matters between the
  // two SetParent calls.
  const std::function<void()> changes[] = {
      [] {},
      [&] {
        rig.transform().SetPosition({3, 0, 0});
      },
      [&] { rig.transform().SetRotation(math::Euler(0, 20, 0)); },
      [&] {
        cam.transform().SetLocalEulerAngles({10, 0, 0});
      },
      [&] { camera.fieldOfView = 70.0f; },
      [&] { camera.farClip = 50.0f; },
      [&] { rt->screen().SetResolution(1920, 1080); },
      [&] { rig.transform().SetParent(&panel); },
      [&] {
        panel.anchoredPosition = {0.0f, 2.0f};
      },
      [&] {
        panel.anchoredPosition = {1.0f, 3.0f};
      },
      [&] { rig.transform().SetParent(nullptr); },
      [&] {
        rig.transform().SetPosition({-2, 0, 1});
      },
  };
  int step = 0;
  for (const auto& change : changes) {
    SCOPED_TRACE(step++);
    (void)camera.WorldToScreenPoint(point);
    // The point was asked for just before, so an answer remembered from then would be out of date
    // now and would show in the comparison.
    change();
    EXPECT_EQ(camera.WorldToScreenPoint(point), expected());
  }
}

TEST_F(CoreTest, ACamerasViewAndVolumeFollowEveryMoveAndSetting) {
  rt->screen().SetResolution(1080, 1920);
  GameObject& rig = GameObject::Create("rig");
  GameObject& cam = GameObject::Create("cam", &rig.transform());
  auto& camera = cam.AddComponent<Camera>();
  auto& panel = static_cast<RectTransform&>(CreateUIObject("panel", nullptr).transform());
  cam.transform().SetLocalPosition({0, 2, -5});
  // Builds the view straight from the camera's world position and axes, left-handed, as the value
  // that the kept matrix must match exactly after every change.
  auto freshView = [&] {
    const Transform& t = cam.transform();
    const Vector3 eye = t.position();
    return glm::lookAtLH(eye, eye + t.forward(), t.up());
  };
  const std::function<void()> changes[] = {
      [] {},
      [&] {
        rig.transform().SetPosition({3, 0, 0});
      },
      [&] { rig.transform().SetRotation(math::Euler(0, 20, 0)); },
      [&] {
        cam.transform().SetLocalEulerAngles({10, 0, 0});
      },
      [&] { camera.fieldOfView = 70.0f; },
      [&] { camera.nearClip = 1.0f; },
      [&] { camera.minimumAspect = 0.9f; },
      [&] { camera.farClip = 50.0f; },
      [&] { rig.transform().SetParent(&panel); },
      [&] {
        panel.anchoredPosition = {0.0f, 2.0f};
      },
      [&] { rig.transform().SetParent(nullptr); },
      [&] {
        rig.transform().SetLocalScale({2, 2, 2});
      },
  };
  int step = 0;
  for (const auto& change : changes) {
    SCOPED_TRACE(step++);
    (void)camera.viewMatrix();
    (void)camera.viewVolume(0.5f);
    change();
    EXPECT_EQ(camera.viewMatrix(), freshView());
    // Going to another aspect and back checks that a volume kept for one aspect is not handed out
    // for another, in either direction.
    for (const float aspect : {0.5f, 2.0f, 0.5f}) {
      const ViewVolume fresh =
          ViewVolume::FromViewProjection(camera.projectionMatrix(aspect) * freshView());
      const ViewVolume kept = camera.viewVolume(aspect);
      for (int i = 0; i < 6; ++i) EXPECT_EQ(kept.planes[i], fresh.planes[i]) << aspect;
    }
  }
}

TEST_F(CoreTest, LookRotationAndSlerpFollowTheCourseAxes) {
  Quaternion q = math::LookRotation({1, 0, 0});
  Vector3 f = q * Vector3(0, 0, 1);
  EXPECT_NEAR(f.x, 1.0f, 1e-5);
  // Turning +z onto +x is a turn of 90 degrees about y, and facing -z is 180. This fixes the sign
  // and the axis convention that the rest of the code relies on.
  EXPECT_NEAR(math::EulerAngles(q).y, 90.0f, 1e-3);
  Quaternion back = math::LookRotation({0, 0, -1});
  EXPECT_NEAR(math::EulerAngles(back).y, 180.0f, 1e-3);
  Quaternion half = math::Slerp(Quaternion(1, 0, 0, 0), q, 0.5f);
  EXPECT_NEAR(math::EulerAngles(half).y, 45.0f, 1e-3);
  // A slerp factor above one is held at one, so 2.0 gives the end rotation and does not turn on to
  // 180 degrees. The tolerance is wider because an angle worked out near zero magnifies rounding.
  EXPECT_NEAR(math::Angle(math::Slerp(Quaternion(1, 0, 0, 0), q, 2.0f), q), 0.0f, 1e-2);
  Vector3 e = math::EulerAngles(math::Euler(30, 60, 10));
  EXPECT_NEAR(e.x, 30.0f, 1e-3);
  EXPECT_NEAR(e.y, 60.0f, 1e-3);
  EXPECT_NEAR(e.z, 10.0f, 1e-3);
}

}  // namespace

// The main camera is kept between questions: every change that can give another answer is seen
// at once, whether made in a frame or between frames.
TEST_F(CoreTest, TheMainCameraFollowsEveryCameraSwitchedHiddenRetaggedMadeOrDestroyed) {
  Camera *a = nullptr, *b = nullptr, *c = nullptr;
  GameObject* rig = nullptr;
  Build([&] {
    a = &GameObject::Create("A").AddComponent<Camera>();
    rig = &GameObject::Create("Rig");
    GameObject& bo = GameObject::Create("B", &rig->transform());
    bo.SetTag("MainCamera");
    b = &bo.AddComponent<Camera>();
    c = &GameObject::Create("C").AddComponent<Camera>();
  });
  // What the question answered before it was kept: the first tagged camera shown and on, or else
  // the first shown and on.
  auto asked = [&]() -> Camera* {
    Camera* first = nullptr;
    for (Camera* cam : rt->System<CameraRegistry>().cameras) {
      if (!cam->alive() || !cam->isActiveAndEnabled()) continue;
      if (cam->gameObject().CompareTag("MainCamera")) return cam;
      if (!first) first = cam;
    }
    return first;
  };
  Camera* d = nullptr;
  struct Step {
    const char* what;
    std::function<void()> change;
    // A function rather than a pointer, because the table is built while `d` is still null and the
    // camera it will name is made by a later step.
    std::function<Camera*()> expected;
  };
  // The steps run in order, and each starts from the state left by the one before. Hiding A, for
  // instance, makes B the answer although B lost its tag earlier, because no tagged camera is left
  // by then.
  const Step steps[] = {
      {"as made", [] {}, [&] { return b; }},
      {"the tagged one switched off", [&] { b->SetEnabled(false); }, [&] { return a; }},
      {"switched on again", [&] { b->SetEnabled(true); }, [&] { return b; }},
      {"its parent hidden", [&] { rig->SetActive(false); }, [&] { return a; }},
      {"its parent shown", [&] { rig->SetActive(true); }, [&] { return b; }},
      {"a later one tagged too", [&] { c->gameObject().SetTag("MainCamera"); }, [&] { return b; }},
      {"the answer untagged", [&] { b->gameObject().SetTag("Untagged"); }, [&] { return c; }},
      {"the answer destroyed",
       [&] {
         rt->Destroy(c->gameObject());
         // Destruction is completed at the end of a frame, so the frame belongs to the change
         // itself.
         Frames(1);
       },
       [&] { return a; }},
      {"the first hidden", [&] { a->gameObject().SetActive(false); }, [&] { return b; }},
      {"a tagged one made",
       [&] {
         Build([&] {
           GameObject& go = GameObject::Create("D");
           go.SetTag("MainCamera");
           d = &go.AddComponent<Camera>();
         });
       },
       [&] { return d; }},
      {"moved under a hidden parent",
       [&] {
         rig->SetActive(false);
         // Hiding the rig also hides B, and A was hidden before. With D moved below the rig no
         // camera is shown at all, so the answer is null.
         d->transform().SetParent(&rig->transform());
       },
       [&] { return static_cast<Camera*>(nullptr); }},
      {"its camera destroyed, the rig shown",
       [&] {
         rt->Destroy(*d);
         Frames(1);
         rig->SetActive(true);
       },
       [&] { return b; }},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.change();
    // Asked straight after the change, before any frame, and then again after one, so the answer
    // may not depend on a frame to bring it up to date.
    EXPECT_EQ(Camera::main(), s.expected());
    EXPECT_EQ(Camera::main(), asked());
    Frames(1);
    EXPECT_EQ(Camera::main(), s.expected());
  }
}

// Counts what a transform's scale watch tells.
struct ScaleCount : Transform::ScaleWatcher {
  int told = 0;
  void OnScaleChanged() override { ++told; }
};

// A scale watcher hears of every change of the watched transform's own local scale, by whoever
// and however it is made, and of nothing else; a watch taken off, or whose transform is gone,
// tells no more, and its place serves the next watch.
TEST_F(CoreTest, AScaleWatcherHearsOfEveryChangeOfItsTransformsOwnScaleAndNothingElse) {
  Transform *parent = nullptr, *t = nullptr, *other = nullptr;
  Build([&] {
    parent = &GameObject::Create("Parent").transform();
    t = &GameObject::Create("Part", parent).transform();
    other = &GameObject::Create("Other").transform();
  });
  ScaleCount a, b;
  // The handle is kept so that this watch can be taken off later. The second watcher's handle is
  // dropped, so that one stays on and serves as the control.
  const Transform::ScaleWatch wa = t->AddScaleWatcher(a);
  t->AddScaleWatcher(b);
  struct Case {
    const char* what;
    std::function<void()> change;
    int told;
  };
  const Case cases[] = {
      {"its scale set", [&] { t->SetLocalScale(Vector3(2.0f)); }, 1},
      {"set to the bits it holds", [&] { t->SetLocalScale(Vector3(2.0f)); }, 0},
      {"set to -0 where it held 0",
       [&] {
         t->SetLocalScale(Vector3(0.0f));
         // 0 and -0 compare equal but differ in their bits, and the watch goes by the bits. Both
         // calls are therefore told, which makes two.
         t->SetLocalScale(Vector3(-0.0f));
       },
       2},
      {"moved and turned",
       [&] {
         t->SetLocalPosition({1, 2, 3});
       },
       0},
      {"its parent scaled", [&] { parent->SetLocalScale(Vector3(4.0f)); }, 0},
      {"put under another parent, keeping its world scale",
       [&] {
         t->SetLocalScale(Vector3(1.0f));
         // The scale set to 1 is the first report. The old parent is scaled by 4 and the new one
         // by 1, so keeping the world scale makes the local scale 4, which is the second.
         t->SetParent(other, true);
       },
       2},
      {"put back, keeping its local scale", [&] { t->SetParent(parent, false); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    a.told = b.told = 0;
    c.change();
    EXPECT_EQ(a.told, c.told);
    EXPECT_EQ(b.told, c.told);
  }
  Transform::RemoveScaleWatch(wa);
  Transform::RemoveScaleWatch(wa);  // twice changes nothing
  a.told = b.told = 0;
  // The local scale was 4 after the last case, so 3 is a real change: the watcher taken off hears
  // nothing and the one left hears it once.
  t->SetLocalScale(Vector3(3.0f));
  EXPECT_EQ(a.told, 0);
  EXPECT_EQ(b.told, 1);

  // The transform goes: its watches go with it, and a handle kept to one takes off nothing else.
  ScaleCount c;
  const Transform::ScaleWatch wc = t->AddScaleWatcher(c);
  rt->Destroy(t->gameObject());
  Frames(1);
  ScaleCount d;
  other->AddScaleWatcher(d);
  // This handle belongs to a watch that went with its transform, and the new watch may now sit in
  // the same place. Removing by the old handle must leave the new watch alone, as the count of one
  // below shows.
  Transform::RemoveScaleWatch(wc);
  other->SetLocalScale(Vector3(5.0f));
  EXPECT_EQ(d.told, 1);
  EXPECT_EQ(c.told, 0);
}
