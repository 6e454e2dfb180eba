/*
 * Clamps a body's x and z into a rectangle on each physics step, writing the position only when it
 * changed.
 */
#include "content/stage/course_bounds.h"

namespace content {

void CourseBounds::FixedUpdate() {
  engine::Rigidbody* rb = body.get();
  if (!rb) return;
  engine::Vector3 p = rb->position();
  engine::Vector3 held(engine::math::Clamp(p.x, minX, maxX), p.y,
                       engine::math::Clamp(p.z, minZ, maxZ));
  if (held != p) rb->SetPosition(held);
}

}  // namespace content
