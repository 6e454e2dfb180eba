#pragma once
// Keeps the character on the course: after it has moved in a physics step, its root is held
// inside the course's width and in front of its start. The character itself walks wherever the
// finger says; the course's low walls are where it stops.

#include "engine/engine.h"
#include "engine/physics/rigidbody.h"

namespace content {

class CourseBounds : public engine::Behaviour {
 public:
  engine::Ref<engine::Rigidbody> body;
  float minX = -3.6f, maxX = 3.6f;
  float minZ = -8.0f, maxZ = 1e6f;

  void FixedUpdate() override;
};

}  // namespace content
