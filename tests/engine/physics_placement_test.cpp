// Colliders that stand still are not placed again each step: what moves them must still be seen
// (a parent moving, a new parent, a rigid body arriving or leaving, a collider's own shape).

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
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

}  // namespace
