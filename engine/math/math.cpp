#include "engine/math/math.h"

namespace engine {

Color Lerp(const Color& a, const Color& b, float t) {
  t = math::Clamp01(t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

namespace math {

Vector3 Normalized(const Vector3& v) {
  float len = glm::length(v);
  if (len < 1e-5f) return Vector3(0.0f);
  return v / len;
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
  Vector3 z = Normalized(forward);
  if (z == Vector3(0.0f)) return Quaternion(1, 0, 0, 0);
  Vector3 x = glm::cross(up, z);
  if (glm::length(x) < 1e-6f) {
    // Looking straight along `up`: any sideways axis will do; pick one that keeps +x stable.
    x = glm::cross(Vector3(0, 0, -1) * glm::sign(glm::dot(z, up)), z);
    if (glm::length(x) < 1e-6f) x = Vector3(1, 0, 0);
  }
  x = glm::normalize(x);
  Vector3 y = glm::cross(z, x);
  glm::mat3 m(x, y, z);
  return glm::normalize(glm::quat_cast(m));
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
  t = Clamp01(t);
  Quaternion bb = b;
  float cosTheta = glm::dot(a, b);
  if (cosTheta < 0.0f) {
    bb = -b;
    cosTheta = -cosTheta;
  }
  if (cosTheta > 0.9995f) {
    return glm::normalize(Quaternion(glm::mix(a.w, bb.w, t), glm::mix(a.x, bb.x, t),
                                     glm::mix(a.y, bb.y, t), glm::mix(a.z, bb.z, t)));
  }
  float theta = std::acos(cosTheta);
  float s = std::sin(theta);
  float wa = std::sin((1.0f - t) * theta) / s;
  float wb = std::sin(t * theta) / s;
  return glm::normalize(Quaternion(a.w * wa + bb.w * wb, a.x * wa + bb.x * wb, a.y * wa + bb.y * wb,
                                   a.z * wa + bb.z * wb));
}

Quaternion AngleAxis(float degrees, const Vector3& axis) {
  return glm::angleAxis(degrees * kDeg2Rad, Normalized(axis));
}

namespace {

// AngleAxis about a unit axis, which normalizing leaves as it is. A half angle of 0 or -0 is its
// own sine and has 1 as its cosine, exactly what the library's sine and cosine give for it, so
// it is spared asking them (most keys turn a bone about one or two axes).
Quaternion AboutUnitAxis(float degrees, const Vector3& axis) {
  // glm::angleAxis(degrees * kDeg2Rad, axis), step by step.
  const float half = degrees * kDeg2Rad * 0.5f;
  float s = half, c = 1.0f;
  if (half != 0.0f) {
    s = std::sin(half);
    c = std::cos(half);
  }
  return Quaternion(c, axis * s);
}

}  // namespace

Quaternion Euler(const Vector3& d) {
  Quaternion qx = AboutUnitAxis(d.x, Vector3(1, 0, 0));
  Quaternion qy = AboutUnitAxis(d.y, Vector3(0, 1, 0));
  Quaternion qz = AboutUnitAxis(d.z, Vector3(0, 0, 1));
  return glm::normalize(Multiply(Multiply(qy, qx), qz));
}

static float Wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0.0f) r += 360.0f;
  if (r >= 359.9995f) r = 0.0f;
  return r;
}

Vector3 EulerAngles(const Quaternion& q) {
  // Inverse of Euler(): q = qy * qx * qz. Read the rotation matrix.
  glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // Columns of m are the rotated axes. For R = Ry Rx Rz: m[2][1] = -sin(x).
  float sx = -m[2][1];
  sx = Clamp(sx, -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  if (std::fabs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  return {Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg)};
}

float Angle(const Quaternion& a, const Quaternion& b) {
  float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
  d = Clamp(d, 0.0f, 1.0f);
  return 2.0f * std::acos(d) * kRad2Deg;
}

}  // namespace math
}  // namespace engine
