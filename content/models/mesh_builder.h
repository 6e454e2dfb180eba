#pragma once
// Building low-poly meshes for the procedural models: tubes lofted through rings, ellipsoids,
// and one mesh made of several placed parts (one draw for all the parts of a bone).

#include <memory>
#include <string>
#include <vector>

#include "engine/render/model.h"

namespace content {

// A cross-section of a loft: an ellipse of radii (rx, rz) at height y, centred at (cx, cz).
struct LoftRing {
  float y = 0.0f;
  float rx = 0.1f;
  float rz = 0.1f;
  float cz = 0.0f;
  float cx = 0.0f;
};

// A tube through `rings` (in order of height) with `sides` corners, shaded smoothly around;
// the ends are closed with flat caps unless a ring there has no width.
// The meshes below are made when first drawn (engine::Mesh::Deferred): a headless run, which
// draws nothing, builds none of their triangles.
std::shared_ptr<engine::Mesh> Loft(std::vector<LoftRing> rings, int sides = 8);

// An ellipsoid centred on the origin.
std::shared_ptr<engine::Mesh> Ellipsoid(const engine::Vector3& radii, int segments = 10,
                                        int rings = 6);

// A cone along +y from a base of `radius` at y = 0 to a point at y = height.
std::shared_ptr<engine::Mesh> Cone(float radius, float height, int sides = 8);

// A part of a mesh: `part` scaled, then rotated, then moved.
struct PlacedPart {
  std::shared_ptr<const engine::Mesh> part;
  engine::Vector3 position{0.0f};
  engine::Quaternion rotation{1, 0, 0, 0};
  engine::Vector3 scale{1.0f};
};

// One mesh made of several placed parts. The parts are placed when the mesh is built, the first
// time it is drawn.
class MeshBuilder {
 public:
  // Appends `part` scaled, then rotated, then moved. A mirroring scale keeps faces outward.
  MeshBuilder& Add(std::shared_ptr<const engine::Mesh> part,
                   const engine::Vector3& position = engine::Vector3(0.0f),
                   const engine::Quaternion& rotation = engine::Quaternion(1, 0, 0, 0),
                   const engine::Vector3& scale = engine::Vector3(1.0f));
  // No part has been added.
  bool empty() const { return parts_.empty(); }
  // The parts as one mesh, built when first drawn.
  std::shared_ptr<engine::Mesh> Build(std::string name) const;

 private:
  std::vector<PlacedPart> parts_;
};

}  // namespace content
