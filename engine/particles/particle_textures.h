#pragma once
// Small procedural pictures for particle quads: white shapes with soft edges in alpha, so a
// particle's colour tints them. Each is made once and shared, and painted the first time a
// particle draws with it.

#include <memory>

#include "engine/render/model.h"

namespace engine {

class ParticleTextures {
 public:
  static std::shared_ptr<Texture2D> SoftDot();  // a round glow fading to the edge
  static std::shared_ptr<Texture2D> Spark();    // a four-pointed star with a bright core
  static std::shared_ptr<Texture2D> Square();   // a square with slightly soft edges
  static std::shared_ptr<Texture2D> Ring();     // a thin circle
  // An unlit, see-through material for particles drawn with `texture`.
  static std::shared_ptr<Material> MaterialFor(std::shared_ptr<Texture2D> texture,
                                               const char* name);
};

}  // namespace engine
