#pragma once
// Colliders: the shapes that take part in trigger contacts. A collider registers with the
// runtime's PhysicsWorld when it is attached and leaves it when it goes.
//
// A collider takes part while it is enabled, its object is active in the hierarchy and neither
// is being destroyed. The shape follows the object's world position, rotation and lossy scale
// at every physics step.

#include <cstdint>

#include "engine/core/component.h"
#include "engine/math/math.h"
#include "engine/physics/shapes.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;

class Collider : public Component {
 public:
  bool enabled() const { return enabled_; }
  void SetEnabled(bool value) { enabled_ = value; }

  // A trigger reports contacts and blocks nothing.
  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool value) { isTrigger_ = value; }

  // The rigid body on this object or on its nearest ancestor that has one; nullptr for a
  // collider that stands still.
  Rigidbody* attachedRigidbody() const;

  // The shape where it stands now, and its world-aligned bounding box.
  virtual WorldShape worldShape() const = 0;
  Bounds bounds() const { return worldShape().bounds(); }

 protected:
  Collider() = default;
  void OnAttach() override;
  void OnDetach() override;
  bool IsEnabledFlag() const override { return enabled_; }

 private:
  friend class PhysicsWorld;
  PhysicsWorld* world_ = nullptr;
  uint32_t proxy_ = 0;  // index of this collider's entry in the world
  bool enabled_ = true;
  bool isTrigger_ = false;
};

// A sphere around `center` (in the object's local space). The radius grows with the largest
// component of the object's lossy scale.
class SphereCollider : public Collider {
 public:
  const Vector3& center() const { return center_; }
  void SetCenter(const Vector3& c) { center_ = c; }
  float radius() const { return radius_; }
  void SetRadius(float r) { radius_ = r; }

  WorldShape worldShape() const override;

 private:
  Vector3 center_{0.0f};
  float radius_ = 0.5f;
};

// A box of `size` around `center` (both in the object's local space). It turns with the object
// and stretches with its lossy scale, so it is an oriented box in the world.
class BoxCollider : public Collider {
 public:
  const Vector3& center() const { return center_; }
  void SetCenter(const Vector3& c) { center_ = c; }
  const Vector3& size() const { return size_; }
  void SetSize(const Vector3& s) { size_ = s; }

  WorldShape worldShape() const override;

 private:
  Vector3 center_{0.0f};
  Vector3 size_{1.0f};
};

}  // namespace engine
