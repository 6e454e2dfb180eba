#pragma once
// Collision shapes placed in the world, their bounding boxes and overlap tests.
//
// Touching counts as overlapping: two spheres whose surfaces meet in one point overlap.

#include "engine/math/math.h"

namespace engine {

// An axis-aligned box in world space.
struct Bounds {
  Vector3 center{0.0f};
  Vector3 extents{0.0f};  // half the size along each world axis

  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  Vector3 size() const { return extents * 2.0f; }
  bool Intersects(const Bounds& o) const;
  bool Contains(const Vector3& p) const;
};

// A collider's shape as it stands in the world this step: a sphere, or a box oriented along
// three orthonormal axes.
struct WorldShape {
  enum class Kind { kSphere, kBox };
  Kind kind = Kind::kSphere;
  Vector3 center{0.0f};
  float radius = 0.0f;                                  // sphere
  Vector3 axis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};  // box: world directions of its x, y, z
  Vector3 halfExtents{0.0f};                            // box: half its size along each axis

  static WorldShape Sphere(const Vector3& center, float radius);
  static WorldShape Box(const Vector3& center, const Quaternion& rotation,
                        const Vector3& halfExtents);

  Bounds bounds() const;
  // False when any number in the shape is NaN or infinite (a broken transform).
  bool finite() const;
};

bool Overlaps(const WorldShape& a, const WorldShape& b);

}  // namespace engine
