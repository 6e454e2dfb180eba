#pragma once
// Textured, coloured quads gathered into as few draw calls as possible: the canvas, text, world
// sprites, particles and blob shadows all go through it. A change of texture starts a new draw.

#include <cstdint>
#include <vector>

#include "engine/math/math.h"
#include "engine/render/gl/gl.h"

namespace engine {

class QuadBatch {
 public:
  struct Vert {
    float x, y, z;
    float u, v;
    uint8_t r, g, b, a;
    float soft;  // world units over which it fades into what lies behind (0: it does not)
  };

  QuadBatch();
  ~QuadBatch();
  QuadBatch(const QuadBatch&) = delete;
  QuadBatch& operator=(const QuadBatch&) = delete;

  // Corners in the order bottom-left, top-left, top-right, bottom-right.
  void Add(GLuint texture, const Vector3 (&corners)[4], const Vector2& uvMin, const Vector2& uvMax,
           const Color& color, float soft = 0.0f);
  // Draws what has gathered with the bound program (attributes 0 position, 1 uv, 2 colour,
  // 3 softness).
  void Flush();
  int drawCalls() const { return drawCalls_; }
  void ResetStats() { drawCalls_ = 0; }

 private:
  static constexpr int kMaxQuads = 8192;  // 16-bit indices
  GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
  GLuint texture_ = 0;
  std::vector<Vert> verts_;
  int drawCalls_ = 0;
};

}  // namespace engine
