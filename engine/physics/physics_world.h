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
// Cost: colliders are placed again only when they moved: a collider watches its transform, and
// a move of it or of an ancestor (a parent carrying its children, a new parent) tells the world,
// as do a collider's own changes and its object being shown or hidden. A step then places what
// moved and sweeps along the axis where the colliders spread most, over an order kept sorted
// between steps, reading only a compact entry per collider. Colliders without a rigid body are
// only ever tested against colliders with one, so a step costs about the number of colliders
// (read front to back, never their objects) plus the neighbours of the few moving ones, and once
// its buffers have grown a step allocates nothing. Colliders under canvas rectangles, which
// their anchors place without telling, are placed again every step.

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

  // One per registered collider, in registration order.
  struct Proxy {
    Collider* collider = nullptr;  // null once unregistered, until the next step compacts
    const GameObject* object = nullptr;
    const Transform* transform = nullptr;
    Rigidbody* body = nullptr;
    uint64_t serial = 0;
    LocalShape local;  // copied from the collider whenever it changes
    Bounds box;
    WorldShape shape;
    uint32_t slot = 0;        // where its key stands in order_
    uint32_t bodiedSlot = 0;  // where it stands in bodied_, while it has a body
    bool inLong = false;      // listed in long_
    bool enabled = false;
    bool trigger = false;
    bool active = false;     // takes part in this step
    bool queued = false;     // in dirty_
    bool place = true;       // `shape` is out of date (it moved, or its shape changed)
    bool untracked = false;  // under a canvas rectangle: placed again every step (in untracked_)
  };
  // The sweep order: one entry per proxy, sorted by where it begins along the sweep axis, with
  // everything the sweep reads, so that it never leaves this array but for the pairs it tests.
  struct Key {
    float lo;
    float hi;
    uint32_t proxy;
    uint8_t active;  // the proxy takes part in this step
    uint8_t body;    // ... and has a rigid body
    uint8_t isLong;  // the proxy is in long_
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
  // The collider's own shape or flags, or its object's activity, changed.
  void Refresh(const Collider& c);
  // The collider's transform or an ancestor moved.
  void Moved(const Collider& c);
  void Queue(uint32_t index);
  void AddBody(Rigidbody& b);
  void RemoveBody(Rigidbody& b);

  void Compact();
  void UpdateBodies();
  void UpdateProxies();
  bool Place(Proxy& p);
  void SetBody(uint32_t index, Rigidbody* body);
  void WriteKey(const Proxy& p);
  void NoteLength(const Key& k);
  void ChooseAxis();
  void SortKeys();
  void Sweep();
  void TestPair(uint32_t i, uint32_t j);
  void FindNewPairs();
  void Deliver();
  void DeliverTo(Collider& self, Collider& other);
  Rigidbody* FindBody(const Transform& t) const;
  // The body on the object itself, not above it.
  Rigidbody* BodyOn(const GameObject& go) const;
  // FindBody for many colliders in a row while nothing changes the hierarchy or the bodies (one
  // step's placing): colliders under the same parent (a cluster's dumbbells) look above it once.
  struct BodyFinder {
    const PhysicsWorld& world;
    const Transform* lastParent = nullptr;
    Rigidbody* lastBody = nullptr;
    Rigidbody* Find(const Transform& from);
  };

  std::vector<Proxy> proxies_;
  std::vector<Key> order_;
  std::vector<uint32_t> remap_;      // old proxy index to new, while compacting
  std::vector<uint32_t> dirty_;      // proxies told of a change since the last step
  std::vector<uint32_t> bodied_;     // proxies with a rigid body
  std::vector<uint32_t> untracked_;  // proxies placed again every step
  struct MovedKey {
    uint32_t proxy;
    float lo, hi;
  };
  std::vector<MovedKey> moved_;  // new keys of the proxies that moved, for the sort
  std::vector<uint32_t> long_;   // proxies whose key is long (each body meets them directly)
  float longThreshold_ = 0.0f;   // keys longer than this are long
  float longest_ = 0.0f;         // no other active key is longer along the sweep axis
  size_t removed_ = 0;           // null entries in proxies_
  size_t added_ = 0;             // entries appended since the last sort
  int axis_ = -1;                // sweep axis; -1 before the first step
  int stepsSinceAxis_ = 0;
  size_t writtenSinceAxis_ = 0;  // keys of active proxies written since the axis was chosen
  size_t activeAtAxis_ = 0;      // proxies taking part when it was
  uint64_t bodiesSeen_ = 0;      // bodiesEpoch_ when the bodies were last looked up
  size_t pairTests_ = 0;

  std::vector<BodyEntry> bodies_;  // sorted by object
  std::vector<Pair> current_;
  std::vector<Pair> previous_;  // sorted by (first, second)
  std::vector<Pair> entered_;
  // Room for sorting the pairs and a query's colliders (each by serials, no two alike).
  std::vector<Pair> pairRoom_;
  mutable std::vector<Collider*> queryRoom_;
  bool delivering_ = false;
};

}  // namespace engine
