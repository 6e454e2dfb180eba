// The procedural meshes: every triangle faces outward (clockwise seen from outside, which is
// what the renderer culls by), normals are unit length, and sizes are what was asked for.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/render/model.h"

namespace {

using engine::Mesh;
using engine::Vector3;

// The size is the full extent, not a radius or half: a sphere of radius 0.5 spans 1 on each axis,
// and a flat mesh spans 0 on one.
struct Case {
  std::string name;
  std::function<std::shared_ptr<Mesh>()> make;
  Vector3 size;  // expected extent of the bounds
};

TEST(Mesh, BuildersFaceOutwardWithTheirNormals) {
  const Case cases[] = {
      {"box",
       [] {
         return Mesh::Box({2, 3, 4});
       },
       {2, 3, 4}},
      {"sphere", [] { return Mesh::Sphere(0.5f); }, {1, 1, 1}},
      {"cylinder", [] { return Mesh::Cylinder(0.5f, 2.0f); }, {1, 2, 1}},
      {"capsule", [] { return Mesh::Capsule(0.5f, 2.0f); }, {1, 2, 1}},
      {"plane", [] { return Mesh::Plane(4, 6, 3, 2); }, {4, 0, 6}},
      {"torus", [] { return Mesh::Torus(1.0f, 0.25f); }, {2.5f, 0.5f, 2.5f}},
      {"quad", [] { return Mesh::Quad(2, 1); }, {2, 1, 0}},
  };
  for (const Case& c : cases) {
    auto m = c.make();
    ASSERT_FALSE(m->indices.empty()) << c.name;
    // The loop below reads up to index i + 2, so a leftover one or two would run past the end.
    ASSERT_EQ(m->indices.size() % 3, 0u) << c.name;
    Vector3 extent = m->boundsMax() - m->boundsMin();
    EXPECT_NEAR(extent.x, c.size.x, 0.03f) << c.name;
    EXPECT_NEAR(extent.y, c.size.y, 0.03f) << c.name;
    EXPECT_NEAR(extent.z, c.size.z, 0.03f) << c.name;
    int wrong = 0, degenerate = 0;
    for (size_t i = 0; i < m->indices.size(); i += 3) {
      const auto& a = m->vertices.at(m->indices[i]);
      const auto& b = m->vertices.at(m->indices[i + 1]);
      const auto& d = m->vertices.at(m->indices[i + 2]);
      // Points toward a viewer who sees a, b, d clockwise: (0,0,0), (0,1,0), (1,0,0) give
      // (0,0,-1), toward a camera looking along +z.
      Vector3 face = glm::cross(b.position - a.position, d.position - a.position);
      // With no area there is no direction: the dot product would be about 0 and count as wrong.
      if (glm::length(face) < 1e-7f) {
        ++degenerate;  // pole rows of spheres
        continue;
      }
      // Left unnormalised, since only the sign of the dot product matters.
      Vector3 n = a.normal + b.normal + d.normal;
      if (glm::dot(face, n) <= 0.0f) ++wrong;
    }
    EXPECT_EQ(wrong, 0) << c.name << ": " << wrong << " of " << m->indices.size() / 3
                        << " triangles wound against their normals";
    // If every triangle were skipped, wrong would stay 0 and prove nothing.
    EXPECT_LT(degenerate, int(m->indices.size() / 3)) << c.name;
    for (const auto& v : m->vertices) EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-3f) << c.name;
  }
}

}  // namespace
