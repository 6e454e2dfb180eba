// Trigger contacts: who hears about a contact, when in the frame, how often, which shapes touch,
// and what handlers may do while contacts are being delivered.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/format.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/shapes.h"
#include "support/fixture.h"

using namespace engine;
using testsupport::RuntimeTest;

namespace {

// The shared record that the listeners below write into, in the order they are called. Tests
// compare the whole list, so both the order and the absence of extra entries matter. It outlives a
// runtime, which is why SetUp and Fresh empty it.
std::vector<std::string> g_events;

// Records "receiver<other" for every contact it hears, and runs an optional handler.
class Toucher : public Behaviour {
 public:
  // May be left empty, in which case the contact is just recorded. The entry is pushed before this
  // runs, so a handler that throws or destroys its own object still leaves its entry in g_events.
  std::function<void(Toucher&, Collider&)> onEnter;
  void OnTriggerEnter(Collider& other) override {
    g_events.push_back(gameObject().name() + "<" + other.gameObject().name());
    if (onEnter) onEnter(*this, other);
  }
};

// Places itself in the frame's steps.
class StepRecorder : public Behaviour {
 public:
  // These write to the same list as contacts do, so one comparison shows where a contact falls
  // between the steps of a frame.
  void FixedUpdate() override { g_events.push_back("FixedUpdate"); }
  void Update() override { g_events.push_back("Update"); }
  void LateUpdate() override { g_events.push_back("LateUpdate"); }
  void OnTriggerEnter(Collider& other) override {
    g_events.push_back("Enter " + other.gameObject().name());
  }
};

// Walks its rigid body along +z in every physics step.
class Walker : public Behaviour {
 public:
  // In units per second. At 50 and a physics step of 0.02 s the body advances 1 unit per step.
  float speed = 0.0f;
  void FixedUpdate() override {
    // Looked up on the same object and used without a check, so a Walker has to sit next to a
    // Rigidbody.
    auto* rb = GetComponent<Rigidbody>();
    rb->SetPosition(rb->position() + Vector3(0, 0, speed * Time::deltaTime()));
  }
};

// Meant for designated initializers, which must follow the order of declaration: name, position,
// trigger, body, box, size. Whatever is left out keeps its default, so a bare name gives a sphere
// of radius 0.5 at the origin, with neither trigger nor body.
struct Piece {
  std::string name;
  Vector3 position{0.0f};
  bool trigger = false;
  bool body = false;
  bool box = false;
  Vector3 size{1.0f};  // box size, or (2 r, _, _) for a sphere of radius r
};

// Builds an object with one collider and one Toucher. Colliders are ordered by creation, so the
// order of Make calls in a test decides the order in which its contacts are expected.
GameObject& Make(const Piece& s, Transform* parent = nullptr) {
  GameObject& go = GameObject::Create(s.name, parent);
  go.transform().SetPosition(s.position);
  if (s.body) go.AddComponent<Rigidbody>();
  if (s.box) {
    auto& c = go.AddComponent<BoxCollider>();
    c.SetSize(s.size);
    c.SetIsTrigger(s.trigger);
  } else {
    auto& c = go.AddComponent<SphereCollider>();
    // The size is a diameter here: the default 1 gives radius 0.5, so two default pieces touch as
    // long as their centres are at most 1 apart.
    c.SetRadius(s.size.x * 0.5f);
    c.SetIsTrigger(s.trigger);
  }
  go.AddComponent<Toucher>();
  return go;
}

// Finds a box or a sphere through their common base. The result is dereferenced unchecked, so the
// object must already have a collider.
Collider& ColliderOf(GameObject& go) { return *go.GetComponent<Collider>(); }

// Matches whole entries, so "player<d" does not count "player<d1". The cast keeps comparisons with
// plain int literals free of mixed signs.
int Count(const std::string& e) {
  return static_cast<int>(std::count(g_events.begin(), g_events.end(), e));
}

class PhysicsTest : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    g_events.clear();
  }
  // One frame of exactly one physics step each.
  void Steps(int n) {
    // One frame as long as a physics step. A frame of 0.04 would run two steps, as the order test
    // further down relies on.
    for (int i = 0; i < n; ++i) rt->Frame(0.02);
  }
  PhysicsWorld& world() { return rt->System<PhysicsWorld>(); }
  // A new runtime for the next case of a table.
  void Fresh() {
    // The old runtime must be gone before the next one is constructed; a plain assignment would
    // construct the new one first, with both alive for a while. The list is emptied last, so
    // nothing recorded until then reaches the next case. Pointers to objects of the old runtime
    // are invalid from here on.
    rt.reset();
    rt = std::make_unique<Runtime>();
    g_events.clear();
  }
};

// ---------------------------------------------------------------- who hears, how often

TEST_F(PhysicsTest, BothSidesHearABeginningOverlapExactlyOnceAndAgainAfterSeparating) {
  GameObject* player = nullptr;
  Build([&] {
    player = &Make({.name = "player", .position = {0, 0, -5}, .body = true});
    Make({.name = "dumbbell", .position = {0, 0, 0}, .trigger = true});
  });
  Steps(3);
  EXPECT_TRUE(g_events.empty());

  // The centres are now 0.5 apart and the radii add up to 1. The five steps that follow must give
  // one entry per side, not five.
  player->transform().SetPosition({0, 0, -0.5f});
  Steps(5);  // overlapping all along
  EXPECT_EQ(g_events, (std::vector<std::string>{"player<dumbbell", "dumbbell<player"}));

  // Steps have to run while the two are apart. If the player went away and came back between two
  // steps, the world would see one unbroken contact and report no second beginning.
  player->transform().SetPosition({0, 0, 5});
  Steps(2);
  player->transform().SetPosition({0, 0, 0.5f});
  Steps(2);
  EXPECT_EQ(Count("player<dumbbell"), 2);
  EXPECT_EQ(Count("dumbbell<player"), 2);
  // A pair counts once here, although both of its sides were told.
  EXPECT_EQ(world().contactCount(), 1u);
}

TEST_F(PhysicsTest, APairNeedsATriggerAndARigidBody) {
  struct Case {
    bool aTrigger, aBody, bTrigger, bBody, contact;
  };
  const Case cases[] = {
      {false, false, false, false, false}, {true, false, false, false, false},
      {true, false, true, false, false},   {false, true, false, false, false},
      {false, true, false, true, false},   {true, true, false, false, true},
      {false, true, true, false, true},    {true, true, true, true, true},
      {false, true, true, true, true},
  };
  // The table follows one rule: at least one trigger and at least one body, on the same side or on
  // different ones. The spheres stand 0.5 apart and so overlap in all the cases, which leaves the
  // flags to decide.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "a trigger " << c.aTrigger << " body " << c.aBody
                                    << ", b trigger " << c.bTrigger << " body " << c.bBody);
    Fresh();
    Build([&] {
      Make({.name = "a", .position = {0, 0, 0}, .trigger = c.aTrigger, .body = c.aBody});
      Make({.name = "b", .position = {0.5f, 0, 0}, .trigger = c.bTrigger, .body = c.bBody});
    });
    Steps(2);
    EXPECT_EQ(Count("a<b"), c.contact ? 1 : 0);
    EXPECT_EQ(Count("b<a"), c.contact ? 1 : 0);
  }
}

TEST_F(PhysicsTest, AChildColliderMovesWithItsAncestorsBodyAndNeverTouchesItsOwnBody) {
  GameObject *root = nullptr, *hand = nullptr, *pickup = nullptr;
  Build([&] {
    root = &GameObject::Create("root");
    root->AddComponent<Rigidbody>();
    // The torso is a trigger and the hand stands 0.5 away, so the two would make a contact if they
    // did not belong to the same body.
    Make({.name = "torso", .trigger = true}, &root->transform());
    hand = &Make({.name = "hand", .position = {0.5f, 0, 0}},
                 &GameObject::Create("arm", &root->transform()).transform());
    pickup = &Make({.name = "pickup", .position = {0, 0, 10}, .trigger = true});
  });
  // The hand hangs under "arm", which has no body, so the search has to climb past it to the root.
  // The pickup has no body on itself and no parent to ask.
  EXPECT_EQ(ColliderOf(*hand).attachedRigidbody(), root->GetComponent<Rigidbody>());
  EXPECT_EQ(ColliderOf(*pickup).attachedRigidbody(), nullptr);
  Steps(2);
  EXPECT_TRUE(g_events.empty()) << "torso and hand share one body";

  // Just the root is moved. It carries the hand to (0.5, 0, 10), within reach of the pickup. The
  // torso meets it as well: two triggers do make a contact when one of them has a body.
  root->transform().SetPosition({0, 0, 10});
  Steps(1);
  EXPECT_EQ(Count("hand<pickup"), 1);
  EXPECT_EQ(Count("torso<pickup"), 1);
  EXPECT_EQ(Count("pickup<hand"), 1);
}

TEST_F(PhysicsTest, EveryEnabledListenerOfAnObjectHearsAndADisabledOneDoesNot) {
  GameObject* zone = nullptr;
  Build([&] {
    Make({.name = "player", .body = true});
    zone = &Make({.name = "zone", .trigger = true});
    // Make has already added one Toucher, so the zone ends up with two enabled listeners and a
    // disabled one. The player still hears once, because the zone has a single collider however
    // many listeners it has.
    zone->AddComponent<Toucher>();
    zone->AddComponent<Toucher>().SetEnabled(false);
  });
  Steps(1);
  EXPECT_EQ(Count("zone<player"), 2);
  EXPECT_EQ(Count("player<zone"), 1);
}

// ---------------------------------------------------------------- taking part

TEST_F(PhysicsTest, APairThatStopsTakingPartEndsAndEntersAgainWhenItResumes) {
  struct Way {
    const char* name;
    std::function<void(GameObject& zone, bool off)> apply;
  };
  // Each way takes the zone out of the pairing without moving it. The first three stop the
  // collider itself from taking part; the last leaves it in place but takes away the one trigger
  // that the pair had.
  const Way ways[] = {
      {"collider disabled", [](GameObject& z, bool off) { ColliderOf(z).SetEnabled(!off); }},
      {"object hidden", [](GameObject& z, bool off) { z.SetActive(!off); }},
      {"parent hidden",
       [](GameObject& z, bool off) { z.transform().parent()->gameObject().SetActive(!off); }},
      {"trigger flag cleared", [](GameObject& z, bool off) { ColliderOf(z).SetIsTrigger(!off); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    Fresh();
    GameObject* zone = nullptr;
    Build([&] {
      Make({.name = "player", .body = true});
      // The holder is there for the "parent hidden" case, which dereferences the zone's parent.
      zone = &Make({.name = "zone", .trigger = true}, &GameObject::Create("holder").transform());
    });
    Steps(1);
    EXPECT_EQ(Count("player<zone"), 1);

    way.apply(*zone, true);
    Steps(2);
    EXPECT_EQ(Count("player<zone"), 1);
    // The pair must be forgotten, not just kept silent. Were it still counted as a contact,
    // switching the zone back on would continue it and the second entry would never come.
    EXPECT_EQ(world().contactCount(), 0u);

    way.apply(*zone, false);
    Steps(2);
    EXPECT_EQ(Count("player<zone"), 2);
    EXPECT_EQ(Count("zone<player"), 2);
  }
}

TEST_F(PhysicsTest, CollidersCreatedDisabledOrHiddenWaitUntilTheyTakePart) {
  GameObject *disabled = nullptr, *hidden = nullptr;
  Build([&] {
    Make({.name = "player", .body = true});
    disabled = &Make({.name = "disabled", .trigger = true});
    // This switches off the collider alone and leaves the object and its Toucher active. The other
    // object is hidden before its components are added, so they start out on an inactive object.
    ColliderOf(*disabled).SetEnabled(false);
    hidden = &GameObject::Create("hidden");
    hidden->SetActive(false);
    hidden->AddComponent<SphereCollider>().SetIsTrigger(true);
    hidden->AddComponent<Toucher>();
  });
  Steps(3);
  EXPECT_TRUE(g_events.empty());
  ColliderOf(*disabled).SetEnabled(true);
  hidden->SetActive(true);
  Steps(1);
  EXPECT_EQ(Count("player<disabled"), 1);
  EXPECT_EQ(Count("player<hidden"), 1);
  EXPECT_EQ(Count("hidden<player"), 1) << "its behaviour woke when the object was shown";
}

TEST_F(PhysicsTest, ABrokenTransformTakesNoPartAndDisturbsNoOtherContact) {
  GameObject *broken = nullptr, *walker = nullptr;
  Build([&] {
    // The boxes are 1 long and stand 3 apart, which leaves gaps of 2. The runner at 49.5 fits
    // between the boxes at 48 and 51, the walker at 100.5 between those at 99 and 102, and the
    // broken one starts 5 above the row, so the first step finds no contact.
    for (int i = 0; i < 40; ++i) {
      Make({.name = Format("d{}", i),
            .position = {0, 0, float(i * 3)},
            .trigger = true,
            .box = true});
    }
    broken = &Make({.name = "broken", .position = {0, 5, 60}, .body = true});
    Make({.name = "runner", .position = {0, 0, 49.5f}, .body = true});
    walker = &Make({.name = "walker", .position = {0, 0, 100.5f}, .body = true});
  });
  Steps(1);
  // Not-a-number compares false with everything, so such a position has no place in an order along
  // an axis. If it were sorted in with the rest, it could hide contacts between other colliders.
  broken->transform().SetPosition(Vector3(std::nanf("")));
  Steps(1);
  // The walker jumps back past where the broken one stood, to a stretch that the runner, further
  // along, has already swept past.
  walker->transform().SetPosition({0, 0, 30});
  Steps(1);
  // The list has not been emptied since the start, so this also shows that the two earlier steps
  // reported nothing. The box at z = 30 is d10, and it comes first because it was created before
  // the walker.
  EXPECT_EQ(g_events, (std::vector<std::string>{"d10<walker", "walker<d10"}));

  g_events.clear();
  // With a finite position the object takes part again at once: z = 90 is where d30 stands.
  broken->transform().SetPosition({0, 0, 90});
  Steps(1);
  EXPECT_EQ(g_events, (std::vector<std::string>{"d30<broken", "broken<d30"}));
}

// ---------------------------------------------------------------- shapes

TEST_F(PhysicsTest, ShapesTouchWhereTheirWorldPlacementSaysTheyDo) {
  struct Case {
    const char* name;
    std::function<void(GameObject& a, GameObject& b)> place;
    bool contact;
  };
  // Both helpers add the collider first and place the object afterwards, so the shape has to
  // follow a transform that changes after the collider exists.
  auto sphere = [](GameObject& go, float r, Vector3 p) {
    go.AddComponent<SphereCollider>().SetRadius(r);
    go.transform().SetPosition(p);
  };
  auto box = [](GameObject& go, Vector3 size, Vector3 p, Vector3 euler = {}) {
    go.AddComponent<BoxCollider>().SetSize(size);
    go.transform().SetPosition(p);
    go.transform().SetEulerAngles(euler);
  };
  const Case cases[] = {
      {"spheres apart",
       [&](GameObject& a, GameObject& b) {
         sphere(a, 1, {});
         sphere(b, 1, {2.01f, 0, 0});
       },
       false},
      {"spheres just touching",
       [&](GameObject& a, GameObject& b) {
         // The distance equals the sum of the radii, 2, so touching exactly counts as a contact.
         sphere(a, 1, {});
         sphere(b, 1, {0, 0, 2});
       },
       true},
      {"sphere grown by scale",
       [&](GameObject& a, GameObject& b) {
         // The scale of 3 is along y while the other sphere lies along z. The reach is 3 + 1 = 4,
         // beyond 3.5; taking the scale along z would give 1 + 1 = 2 and miss.
         sphere(a, 1, {});
         a.transform().SetLocalScale({1, 3, 1});  // radius takes the largest scale
         sphere(b, 1, {0, 0, 3.5f});
       },
       true},
      {"sphere off a box face",
       [&](GameObject& a, GameObject& b) {
         // The face is at x = 1, so the sphere's centre is 0.6 away from it with a radius of 0.5.
         // The next case brings the centre to 0.4.
         box(a, {2, 2, 2}, {});
         sphere(b, 0.5f, {1.6f, 0, 0});
       },
       false},
      {"sphere on a box face",
       [&](GameObject& a, GameObject& b) {
         box(a, {2, 2, 2}, {});
         sphere(b, 0.5f, {1.4f, 0, 0});
       },
       true},
      // The bounding boxes overlap near the corner; the shapes do not.
      {"sphere near a box corner",
       [&](GameObject& a, GameObject& b) {
         // The nearest point of the box is its corner (1, 1, 1), which is 0.4 * sqrt(3), about
         // 0.69, from the centre and so beyond the radius of 0.5. Along each single axis the gap
         // is just 0.4, which is why the bounding boxes overlap.
         box(a, {2, 2, 2}, {});
         sphere(b, 0.5f, {1.4f, 1.4f, 1.4f});
       },
       false},
      {"boxes apart",
       [&](GameObject& a, GameObject& b) {
         box(a, {2, 2, 2}, {});
         box(b, {2, 2, 2}, {2.1f, 0, 0});
       },
       false},
      {"boxes overlapping",
       [&](GameObject& a, GameObject& b) {
         box(a, {2, 2, 2}, {});
         box(b, {2, 2, 2}, {1.9f, 0.5f, 0});
       },
       true},
      // A box turned 45 degrees reaches sqrt(2) along x: its corner touches a sphere that an
      // unturned box would miss...
      {"turned box reaches with its corner",
       [&](GameObject& a, GameObject& b) {
         // The corner reaches 1.414 and the sphere begins at 1.3. Unturned, the box would end at
         // 1.
         box(a, {2, 2, 2}, {}, {0, 45, 0});
         sphere(b, 0.2f, {1.5f, 0, 0});
       },
       true},
      // ...and its faces pull back where its bounding box does not.
      {"turned box misses beside its corner",
       [&](GameObject& a, GameObject& b) {
         // The sphere lies straight out from a face. Its centre is 1.1 * sqrt(2), about 1.56, from
         // the middle and the face is at 1, so the gap of 0.56 exceeds the radius of 0.2.
         box(a, {2, 2, 2}, {}, {0, 45, 0});
         sphere(b, 0.2f, {1.1f, 0, 1.1f});
       },
       false},
      // Two cubes turned so that an edge of each points at the other, the edges crossed: only
      // the cross product of the edges separates them.
      {"turned cubes edge to edge, apart",
       [&](GameObject& a, GameObject& b) {
         // Each cube reaches 0.707 towards the other, 1.414 together. At 1.464 a gap of 0.05 is
         // left; the next case, at 1.36, is past the limit by about the same amount.
         box(a, {1, 1, 1}, {}, {0, 0, 45});
         box(b, {1, 1, 1}, {1.464f, 0, 0}, {0, 45, 0});
       },
       false},
      {"turned cubes edge to edge, crossing",
       [&](GameObject& a, GameObject& b) {
         box(a, {1, 1, 1}, {}, {0, 0, 45});
         box(b, {1, 1, 1}, {1.36f, 0, 0}, {0, 45, 0});
       },
       true},
      {"long thin box turned along the course",
       [&](GameObject& a, GameObject& b) {
         // Turned by 90 degrees, the length of 10 lies along x and reaches to 5. Unturned, the box
         // would end at x = 0.1, far from the sphere.
         box(a, {0.2f, 0.2f, 10}, {}, {0, 90, 0});
         sphere(b, 0.3f, {4.5f, 0, 0});
       },
       true},
      {"box centre offset follows rotation",
       [&](GameObject& a, GameObject& b) {
         box(a, {1, 1, 1}, {}, {0, 90, 0});
         a.GetComponent<BoxCollider>()->SetCenter({0, 0, 3});  // local +z turns to world +x
         sphere(b, 0.2f, {3, 0, 0});
       },
       true},
      {"box stretched by its parent's scale",
       [&](GameObject& a, GameObject& b) {
         // The parent's scale moves the box's end from x = 0.5 to x = 2, and the sphere begins at
         // 1.7.
         GameObject& parent = GameObject::Create("scaled");
         parent.transform().SetLocalScale({4, 1, 1});
         a.transform().SetParent(&parent.transform(), false);
         box(a, {1, 1, 1}, {});
         sphere(b, 0.2f, {1.9f, 0, 0});
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Build([&] {
      GameObject& a = GameObject::Create("a");
      GameObject& b = GameObject::Create("b");
      a.AddComponent<Rigidbody>();
      // This is what adds the colliders, so the trigger flag can be set on b only afterwards. The
      // body is always on a and the trigger on b, which leaves the outcome to the shapes alone.
      c.place(a, b);
      b.GetComponent<Collider>()->SetIsTrigger(true);
      a.AddComponent<Toucher>();
    });
    Steps(1);
    EXPECT_EQ(Count("a<b"), c.contact ? 1 : 0);
  }
}

// ---------------------------------------------------------------- handlers that change things

TEST_F(PhysicsTest, HandlersMayDestroyEitherSideWithoutFurtherDeliveryToIt) {
  // The player touches two dumbbells in one step. Each way of destroying something in the first
  // handler decides who still hears.
  struct Case {
    const char* name;
    std::function<void(Toucher& self, Collider& other)> handler;
    std::vector<std::string> heard;
  };
  // Undisturbed, the order would be player<d1, d1<player, player<d2, d2<player. Each list is what
  // remains of it once the handler has acted. Destroying or hiding an object silences it at once,
  // even for the second half of the pair being delivered; a disabled collider merely keeps later
  // pairs from starting.
  const Case cases[] = {
      {"player destroys the dumbbell it touched",
       [](Toucher& self, Collider& other) {
         if (self.gameObject().name() == "player") Runtime::Current().Destroy(other.gameObject());
       },
       {"player<d1", "player<d2"}},
      {"player destroys itself at the first touch",
       [](Toucher& self, Collider&) {
         if (self.gameObject().name() == "player") Runtime::Current().Destroy(self.gameObject());
       },
       {"player<d1"}},
      {"dumbbell destroys the row it hangs in",
       [](Toucher& self, Collider&) {
         if (self.gameObject().name() == "d1")
           Runtime::Current().Destroy(self.transform().parent()->gameObject());
       },
       {"player<d1", "d1<player"}},
      {"dumbbell hides the player",
       [](Toucher& self, Collider& other) {
         if (self.gameObject().name() == "d1") other.gameObject().SetActive(false);
       },
       {"player<d1", "d1<player"}},
      {"player disables its collider (the pair it is in still completes)",
       [](Toucher& self, Collider&) {
         if (self.gameObject().name() == "player") self.GetComponent<Collider>()->SetEnabled(false);
       },
       {"player<d1", "d1<player"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Build([&] {
      GameObject& p = Make({.name = "player", .body = true});
      // The same handler goes on the player and on both dumbbells, which is why each one checks
      // the name of the object it runs on.
      p.GetComponent<Toucher>()->onEnter = c.handler;
      GameObject& holder = GameObject::Create("row");
      for (const char* n : {"d1", "d2"}) {
        // Both dumbbells stand in the same spot and overlap each other too, but neither has a
        // body, so the two make no pair.
        GameObject& d =
            Make({.name = n, .position = {0, 0, 0.3f}, .trigger = true}, &holder.transform());
        d.GetComponent<Toucher>()->onEnter = c.handler;
      }
    });
    Steps(1);
    EXPECT_EQ(g_events, c.heard);
    Steps(3);  // the destroyed go at the end of the frame; nothing more arrives
    EXPECT_EQ(g_events, c.heard);
  }
}

TEST_F(PhysicsTest, WhatADeliveryCreatesTakesPartFromTheNextStep) {
  Build([&] {
    GameObject& p = Make({.name = "player", .body = true});
    p.GetComponent<Toucher>()->onEnter = [](Toucher& self, Collider& other) {
      // Without this check the contact with the spawned object would spawn another one, and so on
      // in each step.
      if (other.gameObject().name() != "d1") return;
      Runtime::Current().Build([] { Make({.name = "spawned", .trigger = true}); });
      self.gameObject().AddComponent<Toucher>();  // a second listener on the player
    };
    Make({.name = "d1", .trigger = true});
  });
  Steps(1);
  EXPECT_EQ(g_events, (std::vector<std::string>{"player<d1", "d1<player"}));
  g_events.clear();
  Steps(1);
  // Both listeners on the player hear of the new object. The second one hears nothing about d1,
  // since that contact began before the listener was there and does not begin again for it.
  EXPECT_EQ(g_events,
            (std::vector<std::string>{"player<spawned", "player<spawned", "spawned<player"}));
}

TEST_F(PhysicsTest, ADestroyedColliderReplacedInPlaceEntersAnew) {
  GameObject* d = nullptr;
  Build([&] {
    Make({.name = "player", .body = true});
    d = &Make({.name = "d", .trigger = true});
  });
  Steps(1);
  // A step has to pass before the replacement is made, so that the old object is really gone. The
  // new one has the same name and place, yet it must count as a different collider.
  Runtime::Current().Destroy(*d);
  Steps(1);
  Build([&] { Make({.name = "d", .trigger = true}); });
  Steps(1);
  EXPECT_EQ(Count("player<d"), 2);
  // The player and the new "d": the destroyed collider must not stay registered.
  EXPECT_EQ(world().colliderCount(), 2u);
}

TEST_F(PhysicsTest, AThrowingHandlerIsLoggedAndTheOthersStillHear) {
  Build([&] {
    GameObject& p = Make({.name = "player", .body = true});
    p.GetComponent<Toucher>()->onEnter = [](Toucher&, Collider&) {
      throw std::runtime_error("boom");
    };
    Make({.name = "d", .trigger = true});
  });
  // The capture has to exist before the step that throws. The Toucher records its entry before it
  // runs the handler, so "player<d" is in the list in spite of the exception.
  LogCapture log;
  Steps(1);
  EXPECT_EQ(g_events, (std::vector<std::string>{"player<d", "d<player"}));
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
  EXPECT_NE(log.lines()[0].text.find("OnTriggerEnter"), std::string::npos);
  EXPECT_NE(log.lines()[0].text.find("boom"), std::string::npos);
}

// ---------------------------------------------------------------- order

TEST_F(PhysicsTest, ContactsArriveAfterThePhysicsStepsAndBeforeTheFrameSteps) {
  Build([&] {
    GameObject& p = GameObject::Create("player");
    p.transform().SetPosition({0, 0, -1.5f});
    p.AddComponent<Rigidbody>();
    p.AddComponent<SphereCollider>();
    p.AddComponent<Walker>().speed = 50.0f;  // 1 unit per step
    p.AddComponent<StepRecorder>();
    GameObject& zone = GameObject::Create("zone");
    zone.AddComponent<SphereCollider>().SetIsTrigger(true);
  });
  rt->Frame(0.02);  // the first step reaches -0.5: touching
  EXPECT_EQ(g_events,
            (std::vector<std::string>{"FixedUpdate", "Enter zone", "Update", "LateUpdate"}));

  // A long frame runs two steps; the contact of the second step follows its own physics step.
  Fresh();
  Build([&] {
    GameObject& p = GameObject::Create("player");
    // The steps take the player to -1.5 and then to -0.5. The first is still too far from the
    // zone, so the contact belongs to the second step and must not appear between the two
    // FixedUpdate entries.
    p.transform().SetPosition({0, 0, -2.5f});
    p.AddComponent<Rigidbody>();
    p.AddComponent<SphereCollider>();
    p.AddComponent<Walker>().speed = 50.0f;
    p.AddComponent<StepRecorder>();
    GameObject::Create("zone").AddComponent<SphereCollider>().SetIsTrigger(true);
  });
  rt->Frame(0.04);
  EXPECT_EQ(g_events, (std::vector<std::string>{"FixedUpdate", "FixedUpdate", "Enter zone",
                                                "Update", "LateUpdate"}));
}

TEST_F(PhysicsTest, NewContactsOfOneStepArriveInCreationOrderOfTheirColliders) {
  GameObject* player = nullptr;
  Build([&] {
    Make({.name = "t1", .position = {0, 0, 10}, .trigger = true});
    player = &Make({.name = "player", .body = true});
    Make({.name = "t3", .position = {0, 0, 10.2f}, .trigger = true});
    Make({.name = "t2", .position = {0, 0, 9.8f}, .trigger = true});
  });
  player->transform().SetPosition({0, 0, 10});
  Steps(1);
  // Pairs are ordered by their earlier collider and then by their later one, and within a pair the
  // earlier one hears first. Order along z would start with t2 at 9.8, and order by name would put
  // t2 before t3, so neither could pass for creation order here. The three triggers overlap one
  // another but have no body.
  EXPECT_EQ(g_events, (std::vector<std::string>{"t1<player", "player<t1", "player<t3", "t3<player",
                                                "player<t2", "t2<player"}));
}

// ---------------------------------------------------------------- the broadphase

// A body that moves in the very step the sweep turns to another axis is swept where it is now,
// also when it begins along the new axis where it began along the old one (x = 0 and z = 0 here).
TEST_F(PhysicsTest, ABodyMovedAsTheSweepTurnsIsSweptWhereItIsNow) {
  GameObject* player = nullptr;
  Build([&] {
    for (int i = 0; i < 4; ++i)
      Make({.name = Format("z{}", i), .position = {0, 0, 30.0f * float(i + 1)}, .trigger = true});
    // It begins at -0.5 along both x and z. After the move it still begins at -0.5 along x, so
    // comparing that with the value remembered from the z axis would wrongly show a body that has
    // not moved.
    player = &Make({.name = "player", .body = true});
    Make({.name = "gate", .position = {0, 0, 20}, .trigger = true});
  });
  Steps(1);
  ASSERT_TRUE(g_events.empty());
  // In one step the player walks along z to the gate and many colliders come far along x, so
  // the sweep turns from z to x.
  player->transform().SetPosition({0, 0, 20});
  Build([&] {
    for (int i = 0; i < 20; ++i)
      Make({.name = Format("x{}", i),
            .position = {200.0f + 100.0f * float(i), 0, 0},
            .trigger = true});
  });
  Steps(1);
  EXPECT_EQ(Count("player<gate"), 1);
  EXPECT_EQ(Count("gate<player"), 1);
}

// Many colliders over a course, moving bodies, colliders switching on and off: every step's new
// contacts must be exactly those a test of every pair finds.
TEST_F(PhysicsTest, TheSweepFindsExactlyThePairsThatEveryPairTestFinds) {
  // A fixed seed makes the course the same in each run, so a failing step can be repeated.
  Random::InitState(7);
  struct Item {
    GameObject* go;
    Collider* c;
    bool body;
  };
  std::vector<Item> items;
  // Pairs are stored with the smaller serial first. Both sides report a contact, and the two
  // reports fall together into one entry that can be compared with the pairs found below.
  std::set<std::pair<uint64_t, uint64_t>> heard;
  auto record = [&](Toucher& self, Collider& other) {
    const uint64_t a = self.GetComponent<Collider>()->serial(), b = other.serial();
    heard.insert({std::min(a, b), std::max(a, b)});
  };
  Build([&] {
    for (int i = 0; i < 400; ++i) {
      // Gives 20 bodies among 400 colliders. Their indices are even and triggers have odd ones, so
      // a contact here is between a body that is no trigger and a trigger without a body.
      const bool body = i % 20 == 0;
      GameObject& go = GameObject::Create(Format("c{}", i));
      go.transform().SetPosition(
          {Random::Range(-10.0f, 10.0f), Random::Range(0.0f, 1.0f), Random::Range(0.0f, 120.0f)});
      go.transform().SetEulerAngles({0, Random::Range(0.0f, 360.0f), 0});
      if (body) go.AddComponent<Rigidbody>();
      Collider* c;
      if (i % 3 == 0) {
        auto& b = go.AddComponent<BoxCollider>();
        b.SetSize({Random::Range(0.2f, 2.0f), 1, Random::Range(0.2f, 3.0f)});
        c = &b;
      } else {
        auto& s = go.AddComponent<SphereCollider>();
        s.SetRadius(Random::Range(0.2f, 1.2f));
        c = &s;
      }
      c->SetIsTrigger(i % 2 == 1);
      go.AddComponent<Toucher>().onEnter = record;
      items.push_back({&go, c, body});
    }
  });
  std::set<std::pair<uint64_t, uint64_t>> before;
  size_t entries = 0;
  for (int step = 0; step < 60; ++step) {
    // Steps through the indices that were given a body, so just the bodies move and the other
    // colliders stand still.
    for (size_t i = 0; i < items.size(); i += 20) {
      Transform& t = items[i].go->transform();
      t.SetPosition(t.position() +
                    Vector3(Random::Range(-0.5f, 0.5f), 0, Random::Range(-1.0f, 3.0f)));
    }
    // The same collider may be drawn twice and end up as it was. Bodies can be switched off as
    // well, which ends all their contacts at once.
    for (int k = 0; k < 5; ++k) {
      Collider* c = items[static_cast<size_t>(Random::Range(0, 400))].c;
      c->SetEnabled(!c->enabled());
    }
    if (step == 30) {
      // Turn the course sideways: the sweep has to change axis.
      for (auto& it : items) {
        Vector3 p = it.go->transform().position();
        it.go->transform().SetPosition({p.z, p.y, p.x});
      }
    }
    heard.clear();
    Steps(1);

    std::set<std::pair<uint64_t, uint64_t>> now;
    std::vector<WorldShape> shapes;
    // Taken after the step, when the bodies have their new places. Computing them once per
    // collider saves doing it again in each of the 79,800 pairs below.
    for (const Item& it : items) shapes.push_back(it.c->worldShape());
    for (size_t i = 0; i < items.size(); ++i) {
      for (size_t j = i + 1; j < items.size(); ++j) {
        const Collider& a = *items[i].c;
        const Collider& b = *items[j].c;
        // Repeats the world's pairing rules in their simplest form. No object here has a parent,
        // so the rule about colliders that share a body need not be checked.
        if (!a.enabled() || !b.enabled() || !(a.isTrigger() || b.isTrigger())) continue;
        if (!items[i].body && !items[j].body) continue;
        if (Overlaps(shapes[i], shapes[j]))
          now.insert({std::min(a.serial(), b.serial()), std::max(a.serial(), b.serial())});
      }
    }
    std::set<std::pair<uint64_t, uint64_t>> expected;
    // What overlaps now but did not after the previous step is what should have been reported. A
    // contact that goes on is in both sets and drops out. Both sets are sorted, as set_difference
    // requires.
    std::set_difference(now.begin(), now.end(), before.begin(), before.end(),
                        std::inserter(expected, expected.end()));
    ASSERT_EQ(heard, expected) << "step " << step;
    entries += expected.size();
    // The new contacts alone would not show a pair that ended but was kept, so the number of
    // current ones is compared too.
    EXPECT_EQ(world().contactCount(), now.size());
    before = now;
  }
  // If no pair ever met, empty sets would match in each step and the test would pass without
  // checking anything.
  EXPECT_GT(entries, 50u) << "the course should be busy enough to test something";
}

// ---------------------------------------------------------------- queries and bodies

TEST_F(PhysicsTest, OverlapSphereFindsTheCollidersTakingPartInCreationOrder) {
  GameObject* off = nullptr;
  Build([&] {
    // The zone reaches from z = -1 to z = 3 and so encloses the centre of the query. "off" lies
    // right at that centre, so nothing but being disabled can keep it out.
    Make({.name = "zone", .position = {0, 0, 1}, .trigger = true, .box = true, .size = {4, 4, 4}});
    Make({.name = "rock", .position = {0.5f, 0, 0}});
    Make({.name = "far", .position = {0, 0, 20}});
    off = &Make({.name = "off", .position = {0, 0, 0}});
  });
  ColliderOf(*off).SetEnabled(false);
  // Starts with a null entry to show that the query replaces the contents. If it appended to them,
  // names() would dereference the null pointer.
  std::vector<Collider*> found{nullptr};
  auto names = [&] {
    std::vector<std::string> n;
    for (Collider* c : found) n.push_back(c->gameObject().name());
    return n;
  };
  // No step has run since the objects were built and one was disabled, so the query cannot rely on
  // a step to bring the world up to date.
  EXPECT_EQ(world().OverlapSphere({0, 0, 0}, 1.0f, found), 2);
  EXPECT_EQ(names(), (std::vector<std::string>{"zone", "rock"}));
  world().OverlapSphere({0, 0, 0}, 1.0f, found, /*includeTriggers=*/false);
  EXPECT_EQ(names(), (std::vector<std::string>{"rock"}));
  EXPECT_EQ(world().OverlapSphere({std::nanf(""), 0, 0}, 1.0f, found), 0);
}

TEST_F(PhysicsTest, ABodyWritesItsObjectsWorldPlacementWhateverItsConstraints) {
  GameObject* child = nullptr;
  Build([&] {
    GameObject& parent = GameObject::Create("parent");
    parent.transform().SetPosition({10, 0, 0});
    parent.transform().SetEulerAngles({0, 90, 0});
    child = &GameObject::Create("child", &parent.transform());
    child->AddComponent<Rigidbody>();
  });
  auto& rb = *child->GetComponent<Rigidbody>();
  rb.SetConstraints(RigidbodyConstraints::FreezeAll);
  // A world position, although the parent is moved and turned. Written as a local one, it would
  // put the child at (13, 2, -1). Freezing everything does not hold back a direct write, and the
  // transform shows it without a step.
  rb.SetPosition({1, 2, 3});
  rb.SetRotation(Quaternion(1, 0, 0, 0));
  EXPECT_NEAR(glm::distance(child->transform().position(), Vector3(1, 2, 3)), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::distance(rb.position(), Vector3(1, 2, 3)), 0.0f, 1e-5f);
  EXPECT_NEAR(math::Angle(child->transform().rotation(), Quaternion(1, 0, 0, 0)), 0.0f, 0.01f);
  EXPECT_EQ(rb.constraints(), RigidbodyConstraints::FreezeAll);

  rb.SetConstraints(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation);
  // HasAll asks for all the bits of a group. Freezing rotation includes the Y axis, while freezing
  // Y alone is not the whole of FreezePosition.
  EXPECT_TRUE(HasAll(rb.constraints(), RigidbodyConstraints::FreezeRotationY));
  EXPECT_FALSE(HasAll(rb.constraints(), RigidbodyConstraints::FreezePosition));
  rb.SetConstraints(RigidbodyConstraints::None);
  EXPECT_EQ(rb.constraints(), RigidbodyConstraints::None);
  EXPECT_FALSE(rb.isKinematic());
  rb.SetIsKinematic(true);
  EXPECT_TRUE(rb.isKinematic());
}

}  // namespace

// The step looks only at what lies near each body along the sweep order; a long collider (a
// floor or a zone along the whole course) is met by every body on its own. Whatever the mix,
// the pairs that begin are those a test of every pair finds.
TEST_F(PhysicsTest, BodiesMeetLongAndShortCollidersAlikeWhereverTheyGo) {
  struct Item {
    GameObject* go;
    Collider* c;
    bool body;
  };
  Random::InitState(11);
  std::vector<Item> items;
  std::set<std::pair<uint64_t, uint64_t>> heard;
  auto record = [&](Toucher& self, Collider& other) {
    const uint64_t a = self.GetComponent<Collider>()->serial(), b = other.serial();
    heard.insert({std::min(a, b), std::max(a, b)});
  };
  Build([&] {
    for (int i = 0; i < 160; ++i) {
      const bool body = i % 16 == 0;
      // Picks items 7, 47, 87 and 127. None of them is a multiple of 16, so the long colliders
      // have no body and stand still while the bodies pass through them.
      const bool longOne = i % 40 == 7;
      GameObject& go = GameObject::Create(Format("c{}", i));
      go.transform().SetPosition({Random::Range(-4.0f, 4.0f), 0.5f, Random::Range(0.0f, 200.0f)});
      if (body) go.AddComponent<Rigidbody>();
      Collider* c;
      if (longOne) {
        auto& b = go.AddComponent<BoxCollider>();
        b.SetSize({1, 1, Random::Range(60.0f, 150.0f)});  // far longer than the rest
        c = &b;
      } else {
        auto& s = go.AddComponent<SphereCollider>();
        s.SetRadius(Random::Range(0.3f, 1.0f));
        c = &s;
      }
      c->SetIsTrigger(i % 2 == 1 || longOne);
      go.AddComponent<Toucher>().onEnter = record;
      items.push_back({&go, c, body});
    }
  });
  std::set<std::pair<uint64_t, uint64_t>> before;
  for (int step = 0; step < 80; ++step) {
    for (Item& it : items) {
      if (!it.body) continue;
      Transform& t = it.go->transform();
      // Over 80 steps this adds up to 200 units, the length of the course, so the bodies sort past
      // many other colliders and finally leave the stretch where these stand.
      t.SetPosition(t.position() + Vector3(Random::Range(-0.3f, 0.3f), 0, 2.5f));
    }
    // Item 7 is the first of the long ones. It stood still for 40 steps, so whatever the world
    // remembers about its place has to be renewed here.
    if (step == 40) items[7].go->transform().SetPosition({0, 0.5f, 100});  // a long one moves
    heard.clear();
    Steps(1);
    std::set<std::pair<uint64_t, uint64_t>> now;
    for (size_t i = 0; i < items.size(); ++i) {
      for (size_t j = i + 1; j < items.size(); ++j) {
        const Collider& a = *items[i].c;
        const Collider& b = *items[j].c;
        // Nothing is disabled in this test, so the trigger and body rules are enough to say which
        // pairs count.
        if (!(a.isTrigger() || b.isTrigger()) || (!items[i].body && !items[j].body)) continue;
        if (Overlaps(a.worldShape(), b.worldShape()))
          now.insert({std::min(a.serial(), b.serial()), std::max(a.serial(), b.serial())});
      }
    }
    std::set<std::pair<uint64_t, uint64_t>> expected;
    std::set_difference(now.begin(), now.end(), before.begin(), before.end(),
                        std::inserter(expected, expected.end()));
    ASSERT_EQ(heard, expected) << "step " << step;
    before = now;
  }
}
