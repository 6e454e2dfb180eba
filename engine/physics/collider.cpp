/*
 * Keeps a collider's local shape and flags and tells the physics world of each change, since the
 * world works from its own copy. Without a world, setters only store their value, and registering
 * on attach picks it up. Shape, flag and activity changes make the world copy everything again,
 * while a move only asks for a new placement.
 */
#include "engine/physics/collider.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine {

WorldShape LocalShape::Place(const Transform& t) const {
  const Vector3 scale = t.lossyScale();
  const Quaternion rot = t.rotation();
  // Scale applies before rotation: centre (1, 0, 0) with scale (2, 1, 1), turned 90 degrees about
  // Z, lands at offset (0, 2, 0).
  const Vector3 c = t.position() + rot * (scale * center);
  if (kind == WorldShape::Kind::kSphere) {
    // Mirrored objects have negative scale, so sizes are compared: (-3, 1, 2) turns radius 0.5
    // into 1.5.
    const Vector3 s = glm::abs(scale);
    return WorldShape::Sphere(c, radius * std::max(s.x, std::max(s.y, s.z)));
  }
  return WorldShape::Box(c, rot, scale * size * 0.5f);
}

void Collider::SetEnabled(bool value) {
  enabled_ = value;
  Changed();
}

void Collider::SetIsTrigger(bool value) {
  isTrigger_ = value;
  Changed();
}

Rigidbody* Collider::attachedRigidbody() const {
  return gameObject().GetComponentInParent<Rigidbody>();
}

WorldShape Collider::worldShape() const { return shape_.Place(transform()); }

LocalShape& Collider::MutableShape() { return shape_; }

void Collider::Changed() {
  if (world_) world_->Refresh(*this);
}

void Collider::OnAttach() {
  world_ = &Runtime::Current().System<PhysicsWorld>();
  world_->Register(*this);
  transform().AddPlacementWatcher(*this);
}

void Collider::OnDetach() {
  transform().RemovePlacementWatcher(*this, gameObject().alive());
  // The world's destructor clears this pointer in colliders still registered, so it may already be
  // null.
  if (world_) world_->Unregister(*this);
  world_ = nullptr;
}

void Collider::OnPlacementChanged() {
  if (world_) world_->Moved(*this);
}

void Collider::OnActiveChanged() {
  if (world_) world_->Refresh(*this);
}

void SphereCollider::SetCenter(const Vector3& c) {
  MutableShape().center = c;
  Changed();
}

void SphereCollider::SetRadius(float r) {
  MutableShape().radius = r;
  Changed();
}

void BoxCollider::SetCenter(const Vector3& c) {
  MutableShape().center = c;
  Changed();
}

void BoxCollider::SetSize(const Vector3& s) {
  MutableShape().size = s;
  Changed();
}

}  // namespace engine
