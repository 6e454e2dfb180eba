// Colliders that stand still are not placed again each step: moved transforms tell the world. What
// moves them must still be seen (a parent moving, a new parent, a move while hidden, a rigid body
// arriving or leaving, a collider's own shape, a canvas rectangle's anchors), and what leaves the
// hierarchy must leave nothing behind that a later move would tell.

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/rect_transform.h"
#include "support/fixture.h"

using namespace engine;

namespace {

class Counter : public Behaviour {
 public:
  int enters = 0;
  void OnTriggerEnter(Collider&) override { ++enters; }
};

class PlacementTest : public testsupport::RuntimeTest {
 protected:
  // A trigger zone at z = 10 and a body-less sphere under a parent at the origin.
  void SetUp() override {
    RuntimeTest::SetUp();
    Build([&] {
      GameObject& zoneObject = GameObject::Create("Zone");
      zoneObject.transform().SetPosition({0, 0, 10});
      zone = &zoneObject.AddComponent<BoxCollider>();
      zone->SetIsTrigger(true);
      counter = &zoneObject.AddComponent<Counter>();
      GameObject& parentObject = GameObject::Create("Parent");
      parent = &parentObject.transform();
      GameObject& childObject = GameObject::Create("Child", parent);
      child = &childObject.AddComponent<SphereCollider>();
      body = &parentObject.AddComponent<Rigidbody>();
    });
    Steps(3);
  }
  void Steps(int n) { Frames(n, 0.02); }

  BoxCollider* zone = nullptr;
  Counter* counter = nullptr;
  Transform* parent = nullptr;
  SphereCollider* child = nullptr;
  Rigidbody* body = nullptr;
};

TEST_F(PlacementTest, AMovingParentCarriesItsChildsCollider) {
  EXPECT_EQ(counter->enters, 0);
  parent->SetPosition({0, 0, 10});
  Steps(1);
  EXPECT_EQ(counter->enters, 1);
}

TEST_F(PlacementTest, ARotatingGrandparentIsSeenToo) {
  GameObject& pivot = GameObject::Create("Pivot");
  pivot.transform().SetPosition({0, 0, 5});
  parent->SetParent(&pivot.transform(), true);  // the child stays at the origin
  Steps(2);
  EXPECT_EQ(counter->enters, 0);
  pivot.transform().SetRotation(math::Euler(0, 180, 0));  // swings the child to z = 10
  Steps(1);
  EXPECT_EQ(counter->enters, 1);
}

TEST_F(PlacementTest, ARigidBodyLeavingOrArrivingChangesWhatPairs) {
  Destroy(*body);
  Steps(1);
  parent->SetPosition({0, 0, 10});
  Steps(2);
  EXPECT_EQ(counter->enters, 0);  // no body on either side: no contact
  parent->gameObject().AddComponent<Rigidbody>();
  Steps(1);
  EXPECT_EQ(counter->enters, 1);  // standing still, it now counts
}

TEST_F(PlacementTest, AShapeChangeOfAStillColliderIsSeen) {
  parent->SetPosition({0, 0, 7});
  Steps(2);
  EXPECT_EQ(counter->enters, 0);
  child->SetRadius(3.0f);  // now reaches the zone without moving
  Steps(1);
  EXPECT_EQ(counter->enters, 1);
}

TEST_F(PlacementTest, ANewParentCarriesTheColliderAndTheOldOneNoLonger) {
  GameObject& carrier = GameObject::Create("Carrier");
  carrier.transform().SetPosition({0, 0, -20});
  carrier.AddComponent<Rigidbody>();
  GameObject& mover = GameObject::Create("Mover", parent);
  auto& collider = mover.AddComponent<SphereCollider>();
  collider.SetRadius(0.5f);
  Steps(2);
  mover.transform().SetParent(&carrier.transform(), false);  // now at z = -20
  Steps(1);
  parent->SetPosition({0, 0, 10});  // the old parent to the zone: the child stays behind
  Steps(1);
  EXPECT_EQ(counter->enters, 1) << "only the sphere still under the old parent";
  carrier.transform().SetPosition({0, 0, 30});  // the mover passes the zone on its new parent
  Steps(1);
  EXPECT_EQ(counter->enters, 1);
  carrier.transform().SetPosition({0, 0, 10});
  Steps(1);
  EXPECT_EQ(counter->enters, 2);
}

TEST_F(PlacementTest, AColliderMovedWhileHiddenIsFoundWhereItStandsWhenShown) {
  parent->gameObject().SetActive(false);
  Steps(1);
  parent->SetPosition({0, 0, 10});
  Steps(2);
  EXPECT_EQ(counter->enters, 0);
  parent->gameObject().SetActive(true);
  Steps(1);
  EXPECT_EQ(counter->enters, 1);
}

TEST_F(PlacementTest, DestroyedCollidersAndBranchesLeaveTheirParentsFreeToMove) {
  // A branch with colliders goes with its parent still living, and a collider goes alone: moving
  // the parents afterwards must tell nothing that is gone (the sanitizers watch), and what is
  // left still counts.
  GameObject& branch = GameObject::Create("Branch", parent);
  GameObject& leaf = GameObject::Create("Leaf", &branch.transform());
  leaf.AddComponent<SphereCollider>();
  branch.AddComponent<BoxCollider>();
  GameObject& other = GameObject::Create("Other", parent);
  auto& lone = other.AddComponent<SphereCollider>();
  Steps(1);
  Destroy(branch);
  Destroy(lone);
  Steps(1);
  EXPECT_EQ(parent->childCount(), 2);  // the child and Other
  parent->SetPosition({0, 0, 10});
  Steps(1);
  EXPECT_EQ(counter->enters, 1) << "the child's sphere alone";
  parent->SetPosition({0, 0, 0});
  Steps(1);
  other.transform().SetParent(&zone->transform(), false);
  parent->SetPosition({0, 0, 10});
  Steps(1);
  EXPECT_EQ(counter->enters, 2);
}

TEST_F(PlacementTest, ACanvasRectangleMovedByItsAnchorsIsPlacedEveryStep) {
  // Anchors place a rectangle without telling anyone: its colliders are looked at every step.
  GameObject& spot = GameObject::Create("Spot");
  spot.transform().SetPosition({10, 10, 0});
  spot.AddComponent<SphereCollider>().SetIsTrigger(true);
  auto& heard = spot.AddComponent<Counter>();
  GameObject& panel = CreateUIObject("Panel", nullptr);
  auto& rect = static_cast<RectTransform&>(panel.transform());
  rect.sizeDelta = {100, 100};
  GameObject& button = CreateUIObject("Button", &panel.transform());
  static_cast<RectTransform&>(button.transform()).SetAnchors({0, 0}, {0, 0});
  button.AddComponent<SphereCollider>().SetRadius(0.5f);
  button.AddComponent<Rigidbody>();
  Steps(2);  // at the panel's lower left corner, (-50, -50)
  EXPECT_EQ(heard.enters, 0);
  rect.sizeDelta = {-20, -20};  // the corner moves to (10, 10), and no setter is called
  Steps(1);
  EXPECT_EQ(heard.enters, 1);
}

}  // namespace
