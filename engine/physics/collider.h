#pragma once
// Colliders: the shapes that take part in trigger contacts. A collider registers with the
// runtime's PhysicsWorld when it is attached and leaves it when it goes.
//
// A collider takes part while it is enabled, its object is active in the hierarchy and neither
// is being destroyed. The shape follows the object's world position, rotation and lossy scale
// at every physics step: the collider watches its transform, and a move of it or of an ancestor
// tells the world, which places again only the colliders that moved.

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"
#include "engine/physics/shapes.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;

// A collider's shape in its object's local space.
struct LocalShape {
  WorldShape::Kind kind = WorldShape::Kind::kSphere;
  Vector3 center{0.0f};
  float radius = 0.5f;  // sphere
  Vector3 size{1.0f};   // box

  // Where the shape stands for an object placed by `t`: the centre follows the object's
  // rotation and lossy scale; a sphere's radius grows with the largest scale component; a box
  // turns with the object and stretches along its own axes.
  WorldShape Place(const Transform& t) const;
};

class Collider : public Component, private Transform::PlacementWatcher {
 public:
  bool enabled() const { return enabled_; }
  void SetEnabled(bool value);

  // A trigger reports contacts and blocks nothing.
  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool value);

  // The rigid body on this object or on its nearest ancestor that has one; nullptr for a
  // collider that stands still.
  Rigidbody* attachedRigidbody() const;

  // The shape where it stands now, and its world-aligned bounding box.
  WorldShape worldShape() const;
  Bounds bounds() const { return worldShape().bounds(); }
  const LocalShape& localShape() const { return shape_; }

 protected:
  explicit Collider(WorldShape::Kind kind) { shape_.kind = kind; }
  void OnAttach() override;
  void OnDetach() override;
  void OnActiveChanged() override;
  bool IsEnabledFlag() const override { return enabled_; }
  // The world keeps a copy of the shape and the flags: every change goes through here and ends
  // with Changed().
  LocalShape& MutableShape();
  void Changed();

 private:
  friend class PhysicsWorld;
  void OnPlacementChanged() override;

  PhysicsWorld* world_ = nullptr;
  uint32_t proxy_ = 0;  // index of this collider's entry in the world
  LocalShape shape_;
  bool enabled_ = true;
  bool isTrigger_ = false;
};

// A sphere around `center` (in the object's local space). The radius grows with the largest
// component of the object's lossy scale.
class SphereCollider : public Collider {
 public:
  SphereCollider() : Collider(WorldShape::Kind::kSphere) {}
  const Vector3& center() const { return localShape().center; }
  void SetCenter(const Vector3& c);
  float radius() const { return localShape().radius; }
  void SetRadius(float r);
};

// A box of `size` around `center` (both in the object's local space). It turns with the object
// and stretches with its lossy scale, so it is an oriented box in the world.
class BoxCollider : public Collider {
 public:
  BoxCollider() : Collider(WorldShape::Kind::kBox) {}
  const Vector3& center() const { return localShape().center; }
  void SetCenter(const Vector3& c);
  const Vector3& size() const { return localShape().size; }
  void SetSize(const Vector3& s);
};

}  // namespace engine
