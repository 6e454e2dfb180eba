/*
 * Passes placement straight to the object's transform, keeping no copy, and enrolls the body with
 * the current runtime's PhysicsWorld for as long as it is attached.
 */
#include "engine/physics/rigidbody.h"

#include "engine/core/runtime.h"
#include "engine/physics/physics_world.h"

namespace engine {

Vector3 Rigidbody::position() const { return transform().position(); }
void Rigidbody::SetPosition(const Vector3& p) { transform().SetPosition(p); }
Quaternion Rigidbody::rotation() const { return transform().rotation(); }
void Rigidbody::SetRotation(const Quaternion& q) { transform().SetRotation(q); }

void Rigidbody::OnAttach() {
  world_ = &Runtime::Current().System<PhysicsWorld>();
  world_->AddBody(*this);
}

void Rigidbody::OnDetach() {
  // Null before the first attach and after a detach.
  if (world_) world_->RemoveBody(*this);
  world_ = nullptr;
}

}  // namespace engine
