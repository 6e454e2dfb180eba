/*
 * Collects quads as vertices on the CPU and sends them to GL in one indexed draw per run of equal
 * textures. Add appends four vertices, and calls Flush itself when the texture changes or the
 * batch is full. Quads still waiting are drawn with the program, uniforms and blending in force at
 * the flush, so callers must call Flush before changing those and after their last Add.
 */
#include "engine/render/gl/quad_batch.h"

#include <cmath>
#include <cstddef>

namespace engine {

QuadBatch::QuadBatch() {
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vert),
                        reinterpret_cast<void*>(offsetof(Vert, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vert),
                        reinterpret_cast<void*>(offsetof(Vert, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vert),
                        reinterpret_cast<void*>(offsetof(Vert, r)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(Vert),
                        reinterpret_cast<void*>(offsetof(Vert, soft)));
  // The indices never change, so they are uploaded once: quad 1 starts at vertex 4 and gives 4, 5,
  // 6 and 4, 6, 7. With 8192 quads the last index is 32767, which fits 16 bits.
  std::vector<uint16_t> idx;
  idx.reserve(kMaxQuads * 6);
  for (int q = 0; q < kMaxQuads; ++q) {
    auto b = static_cast<uint16_t>(q * 4);
    idx.insert(idx.end(),
               {b, uint16_t(b + 1), uint16_t(b + 2), b, uint16_t(b + 2), uint16_t(b + 3)});
  }
  // Bound while the vertex array is, which therefore remembers it; Flush binds only the vertex
  // array to get its indices.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint16_t)),
               idx.data(), GL_STATIC_DRAW);
  glBindVertexArray(0);
  verts_.reserve(1024);
}

QuadBatch::~QuadBatch() {
  glDeleteVertexArrays(1, &vao_);
  glDeleteBuffers(1, &vbo_);
  glDeleteBuffers(1, &ibo_);
}

void QuadBatch::Add(GLuint texture, const Vector3 (&c)[4], const Vector2& uv0, const Vector2& uv1,
                    const Color& color, float soft) {
  // The waiting vertices belong to the old texture, so they must go out before texture_ changes.
  if (texture != texture_ || verts_.size() >= kMaxQuads * 4) {
    Flush();
    texture_ = texture;
  }
  auto to8 = [](float f) { return static_cast<uint8_t>(std::lround(math::Clamp01(f) * 255.0f)); };
  uint8_t r = to8(color.r), g = to8(color.g), b = to8(color.b), a = to8(color.a);
  const Vector2 uv[4] = {{uv0.x, uv0.y}, {uv0.x, uv1.y}, {uv1.x, uv1.y}, {uv1.x, uv0.y}};
  for (int i = 0; i < 4; ++i)
    verts_.push_back({c[i].x, c[i].y, c[i].z, uv[i].x, uv[i].y, r, g, b, a, soft});
}

void QuadBatch::Flush() {
  if (verts_.empty()) return;
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts_.size() * sizeof(Vert)),
               verts_.data(), GL_STREAM_DRAW);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture_);
  // Four vertices make six indices: 8 waiting vertices draw 12.
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(verts_.size() / 4 * 6), GL_UNSIGNED_SHORT,
                 nullptr);
  glBindVertexArray(0);
  ++drawCalls_;
  verts_.clear();
}

}  // namespace engine
