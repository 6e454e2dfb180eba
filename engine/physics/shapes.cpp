/*
 * Builds spheres and oriented boxes in world space and decides whether two of them overlap.
 * Overlaps picks one of three tests by the kinds of the two shapes. The factories make radius and
 * half extents non-negative and give boxes unit axes, and the tests rely on this without checking
 * it again.
 */
#include "engine/physics/shapes.h"

#include <cmath>

namespace engine {

namespace {

bool SpheresOverlap(const WorldShape& a, const WorldShape& b) {
  const Vector3 d = b.center - a.center;
  const float r = a.radius + b.radius;
  // Squares are compared to avoid a root: radii 1 and 2 with centers 3 apart give 9 <= 9, an
  // overlap.
  return glm::dot(d, d) <= r * r;
}

bool SphereBoxOverlap(const WorldShape& s, const WorldShape& box) {
  const Vector3 d = s.center - box.center;
  float dist2 = 0.0f;
  for (int i = 0; i < 3; ++i) {
    const float along = glm::dot(d, box.axis[i]);
    const float e = box.halfExtents[i];
    // How far the center lies past the box's faces on this axis, zero between them: with e = 2,
    // along = 5 gives 3 and along = -3 gives -1. The summed squares are the squared distance to
    // the nearest point of the box, 0 for a center inside.
    const float outside = along > e ? along - e : (along < -e ? along + e : 0.0f);
    dist2 += outside * outside;
  }
  return dist2 <= s.radius * s.radius;
}

// Separating axis test over the 15 candidate axes of two oriented boxes.
bool BoxesOverlap(const WorldShape& a, const WorldShape& b) {
  // The small bias keeps nearly parallel edges from producing a false separating axis out of
  // their almost-zero cross product.
  constexpr float kBias = 1e-5f;
  float r[3][3], absR[3][3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      r[i][j] = glm::dot(a.axis[i], b.axis[j]);
      absR[i][j] = std::fabs(r[i][j]) + kBias;
    }
  }
  const Vector3 d = b.center - a.center;
  // The offset between centers in a's frame, where r holds b's axes, so the tests below need no
  // world vectors.
  const float t[3] = {glm::dot(d, a.axis[0]), glm::dot(d, a.axis[1]), glm::dot(d, a.axis[2])};
  const Vector3& ea = a.halfExtents;
  const Vector3& eb = b.halfExtents;

  for (int i = 0; i < 3; ++i) {
    const float ra = ea[i];
    const float rb = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
    if (std::fabs(t[i]) > ra + rb) return false;
  }
  for (int j = 0; j < 3; ++j) {
    const float ra = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
    const float rb = eb[j];
    const float tj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
    if (std::fabs(tj) > ra + rb) return false;
  }
  // Axes a.axis[i] x b.axis[j].
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      // The cross axis is perpendicular to a.axis[i] and b.axis[j], so only the other two extents
      // of each box contribute.
      const float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
      const float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
      const float tij = t[i2] * r[i1][j] - t[i1] * r[i2][j];
      if (std::fabs(tij) > ra + rb) return false;
    }
  }
  return true;
}

bool Finite(const Vector3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

bool Bounds::Intersects(const Bounds& o) const {
  const Vector3 d = glm::abs(center - o.center);
  const Vector3 e = extents + o.extents;
  return d.x <= e.x && d.y <= e.y && d.z <= e.z;
}

bool Bounds::Contains(const Vector3& p) const {
  const Vector3 d = glm::abs(p - center);
  return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
}

WorldShape WorldShape::Sphere(const Vector3& center, float radius) {
  WorldShape s;
  s.kind = Kind::kSphere;
  s.center = center;
  s.radius = std::fabs(radius);
  return s;
}

WorldShape WorldShape::Box(const Vector3& center, const Quaternion& rotation,
                           const Vector3& halfExtents) {
  WorldShape s;
  s.kind = Kind::kBox;
  s.center = center;
  const float len = glm::length(rotation);
  // A quaternion too short to normalize falls back to no rotation instead of dividing by almost
  // zero.
  const Quaternion q = len > 1e-12f ? rotation / len : Quaternion(1, 0, 0, 0);
  s.axis[0] = q * Vector3(1, 0, 0);
  s.axis[1] = q * Vector3(0, 1, 0);
  s.axis[2] = q * Vector3(0, 0, 1);
  s.halfExtents = glm::abs(halfExtents);
  return s;
}

Bounds WorldShape::bounds() const {
  if (kind == Kind::kSphere) return {center, Vector3(radius)};
  Vector3 e{0.0f};
  // Absolute values add up the farthest corner: half extents (1, 1, 1) turned 45 degrees about z
  // reach about 1.414 in x and y, 1 in z.
  for (int i = 0; i < 3; ++i) e += glm::abs(axis[i]) * halfExtents[i];
  return {center, e};
}

bool WorldShape::finite() const {
  if (!Finite(center)) return false;
  if (kind == Kind::kSphere) return std::isfinite(radius);
  return Finite(halfExtents) && Finite(axis[0]) && Finite(axis[1]) && Finite(axis[2]);
}

bool Overlaps(const WorldShape& a, const WorldShape& b) {
  using K = WorldShape::Kind;
  if (a.kind == K::kSphere && b.kind == K::kSphere) return SpheresOverlap(a, b);
  if (a.kind == K::kSphere) return SphereBoxOverlap(a, b);
  if (b.kind == K::kSphere) return SphereBoxOverlap(b, a);
  return BoxesOverlap(a, b);
}

}  // namespace engine
