#pragma once
// Trigger contacts. After every component's physics step, the world finds the pairs of
// colliders that began to overlap since the previous step and tells both objects: each enabled,
// awoken behaviour of one collider's object whose class overrides OnTriggerEnter gets the other
// collider.
//
// A pair counts when at least one of its colliders is a trigger and at least one has an
// attached rigid body (two colliders of the same body never pair). A pair that stops
// overlapping, or stops taking part (a collider disabled or destroyed, an object hidden, a
// trigger flag cleared), has ended and enters again when it next begins.
//
// Order: new pairs are delivered sorted by the creation serial of their older collider, then
// of the newer one; within a pair the older collider's object hears first.
//
// Handlers may destroy, hide, disable and create anything. A pair is skipped when an earlier
// handler disabled, hid or destroyed one of its colliders; within a pair, a side that the other
// side's handlers destroyed or hid hears nothing (a side merely disabled still hears, the
// contact having begun). Colliders and behaviours created during delivery take part from the
// next step.
//
// The behaviours that hear are those of the collider's own object, also when the rigid body sits
// on an ancestor.
//
// Cost: a sweep along the axis where the colliders spread most, over an order kept sorted
// between steps. Colliders without a rigid body are only ever tested against colliders with
// one, so a step costs about the number of colliders plus the neighbours of the few moving
// ones, and once its buffers have grown a step allocates nothing.

#include <cstdint>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/shapes.h"

namespace engine {

class PhysicsWorld : public Subsystem {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;

  void OnPhysicsStep() override;

  // The colliders taking part now whose shapes overlap the sphere, in creation order, into
  // `out` (cleared first). Triggers count unless `includeTriggers` is false. Costs one look at
  // every registered collider. Returns how many were found.
  int OverlapSphere(const Vector3& center, float radius, std::vector<Collider*>& out,
                    bool includeTriggers = true) const;

  size_t colliderCount() const { return proxies_.size() - removed_; }
  // How many pairs overlapped at the end of the last step.
  size_t contactCount() const { return previous_.size(); }
  // How many pairs the last step looked at closely (near each other along the sweep axis, one
  // side moving): the work that grows with crowding rather than with the number of colliders.
  size_t lastStepPairTests() const { return pairTests_; }

 private:
  friend class Collider;
  friend class Rigidbody;

  // One per registered collider, in registration order (which is roughly the order of the
  // colliders in memory, so the per-step update reads memory front to back).
  struct Proxy {
    Collider* collider = nullptr;  // null once unregistered, until the next step compacts
    const GameObject* object = nullptr;
    const Transform* transform = nullptr;
    Rigidbody* body = nullptr;
    uint64_t serial = 0;
    uint64_t placed = 0;         // placement stamp of the transform `shape` was computed from
    uint64_t bodyEpoch = 0;      // bodies_ as it was when `body` was looked up
    LocalShape local;            // copied from the collider whenever it changes
    float lo = 0.0f, hi = 0.0f;  // along the sweep axis
    Bounds box;
    WorldShape shape;
    bool enabled = false;
    bool trigger = false;
    bool active = false;  // takes part in this step
  };
  // The sweep order: proxies sorted by where they begin along the sweep axis.
  struct Key {
    float lo;
    uint32_t proxy;
  };
  struct Pair {
    uint64_t first = 0, second = 0;  // creation serials, first < second
    Collider* a = nullptr;           // valid only during the step that found the pair
    Collider* b = nullptr;
  };
  uint64_t bodiesEpoch_ = 1;  // bumped whenever a rigid body comes or goes
  struct BodyEntry {
    const GameObject* object;
    Rigidbody* body;
  };

  void Register(Collider& c);
  void Unregister(Collider& c);
  void Refresh(const Collider& c);
  void AddBody(Rigidbody& b);
  void RemoveBody(Rigidbody& b);

  void Compact();
  void UpdateProxies();
  void Prefetch(size_t i) const;
  void SortKeys();
  void Sweep();
  void TestPair(uint32_t i, uint32_t j);
  void FindNewPairs();
  void Deliver();
  void DeliverTo(Collider& self, Collider& other);
  Rigidbody* FindBody(const Transform& t) const;

  std::vector<Proxy> proxies_;
  std::vector<Key> order_;
  std::vector<uint32_t> remap_;  // old proxy index to new, while compacting
  size_t removed_ = 0;           // null entries in proxies_
  size_t added_ = 0;             // entries appended since the last sort
  int axis_ = -1;                // sweep axis; -1 before the first step
  size_t moving_ = 0;            // colliders with a body taking part in this step
  size_t pairTests_ = 0;

  std::vector<BodyEntry> bodies_;  // sorted by object
  std::vector<uint32_t> activeStatic_;
  std::vector<uint32_t> activeMoving_;
  std::vector<Pair> current_;
  std::vector<Pair> previous_;  // sorted by (first, second)
  std::vector<Pair> entered_;
  bool delivering_ = false;
};

}  // namespace engine
