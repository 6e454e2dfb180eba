/*
 * Generates the triangles of the low-poly models. The public functions only capture their
 * arguments by value in a Mesh::Deferred callback, and the geometry is made when that callback
 * runs. LoftInto makes tubes and cones, Place copies a finished part into a larger mesh, and both
 * see to it that the faces keep pointing outward.
 */
#include "content/models/mesh_builder.h"

#include <cmath>

namespace content {

using engine::Mesh;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using engine::Vertex;

namespace {

constexpr float kPi = 3.14159265358979323846f;

// The renderer's front faces: cross(b - a, c - a) points out of the surface.
void AddOriented(Mesh& m, uint32_t a, uint32_t b, uint32_t c, const Vector3& outward) {
  const Vector3& pa = m.vertices[a].position;
  Vector3 n = glm::cross(m.vertices[b].position - pa, m.vertices[c].position - pa);
  // Only the sign of the dot product counts, so `outward` may be rough and of any length. Swapping
  // two corners reverses the winding.
  if (glm::dot(n, outward) < 0.0f) std::swap(b, c);
  m.indices.insert(m.indices.end(), {a, b, c});
}

// Expects an empty mesh, since the side indices count from vertex 0. With fewer than two rings it
// adds nothing.
void LoftInto(Mesh* m, const std::vector<LoftRing>& rings, int sides) {
  if (rings.size() < 2) return;
  sides = std::max(sides, 3);
  const size_t nr = rings.size();
  auto point = [&](size_t r, int s) {
    const LoftRing& ring = rings[r];
    float a = 2.0f * kPi * float(s % sides) / float(sides);
    return Vector3(ring.cx + std::sin(a) * ring.rx, ring.y, ring.cz + std::cos(a) * ring.rz);
  };
  // Side vertices, normals from the neighbours around and along the tube.
  for (size_t r = 0; r < nr; ++r) {
    for (int s = 0; s < sides; ++s) {
      Vector3 p = point(r, s);
      // Adding `sides` before subtracting 1 keeps the index from going negative: for s = 0 of 8
      // the neighbours are 1 and 7.
      Vector3 around = point(r, s + 1) - point(r, s + sides - 1);
      // The end rings have a neighbour on one side only, so they use themselves for the other.
      Vector3 along = point(std::min(r + 1, nr - 1), s) - point(r > 0 ? r - 1 : 0, s);
      Vector3 n = glm::cross(along, around);
      Vector3 radial = p - Vector3(rings[r].cx, rings[r].y, rings[r].cz);
      if (glm::dot(n, radial) < 0.0f) n = -n;
      float len = glm::length(n);
      // On a ring of no width, such as a cone's tip, both the cross product and `radial` vanish;
      // the small upward nudge then gives a normal of straight up instead of a division by zero.
      n = len > 1e-6f ? n / len : glm::normalize(radial + Vector3(0, 1e-4f, 0));
      m->vertices.push_back({p, n, Vector2(float(s) / sides, float(r) / float(nr - 1))});
    }
  }
  auto idx = [&](size_t r, int s) { return static_cast<uint32_t>(r * sides + (s % sides)); };
  for (size_t r = 0; r + 1 < nr; ++r) {
    for (int s = 0; s < sides; ++s) {
      uint32_t a = idx(r, s), b = idx(r, s + 1), c = idx(r + 1, s), d = idx(r + 1, s + 1);
      Vector3 out = m->vertices[a].normal + m->vertices[d].normal;
      // Where a ring has shrunk to a point two corners coincide, and that half of the quad is left
      // out: a cone's side gets one triangle.
      if (glm::distance(m->vertices[a].position, m->vertices[b].position) > 1e-6f)
        AddOriented(*m, a, b, c, out);
      if (glm::distance(m->vertices[c].position, m->vertices[d].position) > 1e-6f)
        AddOriented(*m, b, d, c, out);
    }
  }
  // Caps.
  for (int end = 0; end < 2; ++end) {
    size_t r = end == 0 ? 0 : nr - 1;
    const LoftRing& ring = rings[r];
    if (ring.rx <= 1e-5f || ring.rz <= 1e-5f) continue;
    Vector3 n(0.0f, end == 0 ? -1.0f : 1.0f, 0.0f);
    uint32_t centre = static_cast<uint32_t>(m->vertices.size());
    // Caps have vertices of their own because their flat normal differs from the smooth one at the
    // tube's rim.
    m->vertices.push_back({Vector3(ring.cx, ring.y, ring.cz), n, Vector2(0.5f)});
    for (int s = 0; s < sides; ++s) m->vertices.push_back({point(r, s), n, Vector2(0.5f)});
    for (int s = 0; s < sides; ++s) {
      AddOriented(*m, centre, centre + 1 + uint32_t(s), centre + 1 + uint32_t((s + 1) % sides), n);
    }
  }
}

// Appends `p.part` scaled, then rotated, then moved to `mesh`.
void Place(const PlacedPart& p, Mesh& mesh) {
  // The part may be deferred itself, so its triangles have to exist before they are read.
  p.part->Build();
  const Mesh& part = *p.part;
  const Vector3& position = p.position;
  const Quaternion& rotation = p.rotation;
  const Vector3& scale = p.scale;
  const uint32_t base = static_cast<uint32_t>(mesh.vertices.size());
  // A zero scale gives 0 here instead of an infinite inverse.
  const Vector3 inv(scale.x != 0 ? 1.0f / scale.x : 0.0f, scale.y != 0 ? 1.0f / scale.y : 0.0f,
                    scale.z != 0 ? 1.0f / scale.z : 0.0f);
  for (const Vertex& v : part.vertices) {
    Vertex o = v;
    o.position = position + rotation * (v.position * scale);
    // Normals go through the inverse transpose: the inverse scale, then the rotation.
    Vector3 n = rotation * (v.normal * inv);
    float len = glm::length(n);
    o.normal = len > 1e-6f ? n / len : v.normal;
    mesh.vertices.push_back(o);
  }
  // An odd number of negative axes mirrors the part and reverses its winding. Two of them, as in
  // (-1, -1, 1), amount to a half turn and need no swap.
  const bool mirrored = scale.x * scale.y * scale.z < 0.0f;
  for (size_t i = 0; i + 2 < part.indices.size(); i += 3) {
    uint32_t a = base + part.indices[i], b = base + part.indices[i + 1],
             c = base + part.indices[i + 2];
    if (mirrored) std::swap(b, c);
    mesh.indices.insert(mesh.indices.end(), {a, b, c});
  }
}

}  // namespace

std::shared_ptr<Mesh> Loft(std::vector<LoftRing> rings, int sides) {
  return Mesh::Deferred("Loft",
                        [rings = std::move(rings), sides](Mesh& m) { LoftInto(&m, rings, sides); });
}

std::shared_ptr<Mesh> Ellipsoid(const Vector3& radii, int segments, int rings) {
  return Mesh::Deferred("Ellipsoid", [radii, segments, rings](Mesh& m) {
    Place({Mesh::Sphere(1.0f, segments, rings), Vector3(0.0f), Quaternion(1, 0, 0, 0), radii}, m);
  });
}

std::shared_ptr<Mesh> Cone(float radius, float height, int sides) {
  return Mesh::Deferred("Cone", [radius, height, sides](Mesh& m) {
    LoftInto(&m, {{0.0f, radius, radius}, {height, 0.0f, 0.0f}}, sides);
  });
}

MeshBuilder& MeshBuilder::Add(std::shared_ptr<const Mesh> part, const Vector3& position,
                              const Quaternion& rotation, const Vector3& scale) {
  parts_.push_back({std::move(part), position, rotation, scale});
  return *this;
}

std::shared_ptr<Mesh> MeshBuilder::Build(std::string name) const {
  // The part list is copied, so the builder can be changed or destroyed before the mesh is drawn.
  return Mesh::Deferred(std::move(name), [parts = parts_](Mesh& m) {
    for (const PlacedPart& p : parts) Place(p, m);
  });
}

}  // namespace content
