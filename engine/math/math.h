#pragma once
// Vectors, rotations and colours of the game world.
//
// Conventions: +z runs along the course, +y is up, +x is to the right. A rotation turns +z
// toward +x for a positive angle about +y (the rotations are the same numbers as the usual
// right-handed quaternion algebra; only the renderer's projection is left-handed).
// Euler angles are in degrees and applied z, then x, then y.

#ifndef GLM_FORCE_SILENT_WARNINGS
#define GLM_FORCE_SILENT_WARNINGS
#endif
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

struct Color {
  float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

  static constexpr Color White() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
  static constexpr Color Black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
  static constexpr Color Clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }

  friend constexpr bool operator==(const Color&, const Color&) = default;
  Color operator*(float k) const { return {r * k, g * k, b * k, a * k}; }
  Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  Vector4 ToVec4() const { return {r, g, b, a}; }
};

Color Lerp(const Color& a, const Color& b, float t);

namespace math {

constexpr float kDeg2Rad = 3.14159265358979323846f / 180.0f;
constexpr float kRad2Deg = 180.0f / 3.14159265358979323846f;

inline float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
  return a + (b - a) * Clamp01(t);
}

// Length-1 copy of v, or zero when v is too short to have a direction.
Vector3 Normalized(const Vector3& v);

// The rotation that turns +z onto `forward` and +y as close as possible onto `up`.
// A zero forward gives the identity rotation.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3(0, 1, 0));

// Spherical interpolation along the shorter arc; t is clamped to [0, 1].
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);

Quaternion Euler(const Vector3& degrees);
inline Quaternion Euler(float x, float y, float z) { return Euler(Vector3(x, y, z)); }
Vector3 EulerAngles(const Quaternion& q);  // degrees, each in [0, 360)
Quaternion AngleAxis(float degrees, const Vector3& axis);

inline Vector3 Rotate(const Quaternion& q, const Vector3& v) { return q * v; }
inline Vector3 Forward(const Quaternion& q) { return q * Vector3(0, 0, 1); }

// The product p * q, to the bit what glm's product gives, worked out four lanes at a time.
inline Quaternion Multiply(const Quaternion& p, const Quaternion& q) {
  // Lanes w, x, y, z of the four products each component sums: each lane's sum runs in the
  // order glm's has, w's subtracting (adding the negated product, the same in IEEE arithmetic).
  typedef float Lanes __attribute__((vector_size(16)));
  const Lanes a = Lanes{p.w, p.w, p.w, p.w} * Lanes{q.w, q.x, q.y, q.z};
  const Lanes b = Lanes{p.x, p.x, p.y, p.z} * Lanes{q.x, q.w, q.w, q.w};
  const Lanes c = Lanes{p.y, p.y, p.z, p.x} * Lanes{q.y, q.z, q.x, q.y};
  const Lanes d = Lanes{p.z, p.z, p.x, p.y} * Lanes{q.z, q.y, q.z, q.x};
  const Lanes sign = {-1.0f, 1.0f, 1.0f, 1.0f};
  const Lanes r = a + b * sign + c * sign - d;
  return Quaternion(r[0], r[1], r[2], r[3]);
}

// Angle between two rotations in degrees.
float Angle(const Quaternion& a, const Quaternion& b);

}  // namespace math
}  // namespace engine
