#include "engine/physics/collider.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine {

Rigidbody* Collider::attachedRigidbody() const {
  return gameObject().GetComponentInParent<Rigidbody>();
}

void Collider::OnAttach() {
  world_ = &Runtime::Current().System<PhysicsWorld>();
  world_->Register(*this);
}

void Collider::OnDetach() {
  if (world_) world_->Unregister(*this);
  world_ = nullptr;
}

WorldShape SphereCollider::worldShape() const {
  const Transform& t = transform();
  const Vector3 scale = t.lossyScale();
  const Quaternion rot = t.rotation();
  const Vector3 c = t.position() + rot * (scale * center_);
  const Vector3 s = glm::abs(scale);
  return WorldShape::Sphere(c, radius_ * std::max(s.x, std::max(s.y, s.z)));
}

WorldShape BoxCollider::worldShape() const {
  const Transform& t = transform();
  const Vector3 scale = t.lossyScale();
  const Quaternion rot = t.rotation();
  const Vector3 c = t.position() + rot * (scale * center_);
  return WorldShape::Box(c, rot, scale * size_ * 0.5f);
}

}  // namespace engine
