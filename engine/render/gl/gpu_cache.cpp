#include "engine/render/gl/gpu_cache.h"

#include <algorithm>
#include <cstddef>

namespace engine {

GpuCache::~GpuCache() {
  for (auto& [k, e] : meshes_) Free(e.gpu);
  for (auto& [k, e] : textures_) glDeleteTextures(1, &e.id);
  if (white_) glDeleteTextures(1, &white_);
}

void GpuCache::Free(GpuMesh& m) {
  if (m.vao) glDeleteVertexArrays(1, &m.vao);
  if (m.vbo) glDeleteBuffers(1, &m.vbo);
  if (m.ibo) glDeleteBuffers(1, &m.ibo);
  m = {};
}

const GpuCache::GpuMesh& GpuCache::MeshFor(const std::shared_ptr<Mesh>& mesh) {
  MeshEntry& e = meshes_[mesh.get()];
  // The same address may come back for a new mesh after the old one went.
  if (e.owner.lock() != mesh) {
    Free(e.gpu);
    e.owner = mesh;
    e.version = 0;
  }
  if (e.version == mesh->version && e.gpu.vao) return e.gpu;
  mesh->Build();
  if (!e.gpu.vao) {
    glGenVertexArrays(1, &e.gpu.vao);
    glGenBuffers(1, &e.gpu.vbo);
    glGenBuffers(1, &e.gpu.ibo);
    glBindVertexArray(e.gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, e.gpu.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.gpu.ibo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, uv)));
  } else {
    glBindVertexArray(e.gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, e.gpu.vbo);
  }
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->vertices.size() * sizeof(Vertex)),
               mesh->vertices.data(), GL_STATIC_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(uint32_t)),
               mesh->indices.data(), GL_STATIC_DRAW);
  glBindVertexArray(0);
  e.gpu.indexCount = static_cast<GLsizei>(mesh->indices.size());
  e.gpu.centre = (mesh->boundsMin() + mesh->boundsMax()) * 0.5f;
  e.gpu.radius = 0.0f;
  for (const Vertex& v : mesh->vertices)
    e.gpu.radius = std::max(e.gpu.radius, glm::length(v.position - e.gpu.centre));
  e.version = mesh->version;
  return e.gpu;
}

GLuint GpuCache::white() {
  if (!white_) {
    const uint8_t px[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
  return white_;
}

GLuint GpuCache::TextureFor(const std::shared_ptr<Texture2D>& tex) {
  if (!tex) return white();
  TextureEntry& e = textures_[tex.get()];
  if (e.owner.lock() != tex) {
    if (e.id) glDeleteTextures(1, &e.id);
    e.id = 0;
    e.owner = tex;
    e.version = 0;
  }
  if (e.id && e.version == tex->version) return e.id;
  if (!e.id) glGenTextures(1, &e.id);
  glBindTexture(GL_TEXTURE_2D, e.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Rows bottom-up on both sides: the first row uploaded is v = 0.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tex->width(), tex->height(), 0, GL_RGBA,
               GL_UNSIGNED_BYTE, tex->pixels().data());
  bool linear = tex->filter == TextureFilter::Linear;
  // Repeating textures tile over large surfaces (the course), where mipmaps keep them calm.
  bool mips = linear && tex->repeat;
  if (mips) glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                  mips ? GL_LINEAR_MIPMAP_LINEAR : (linear ? GL_LINEAR : GL_NEAREST));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
  GLint wrap = tex->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  e.version = tex->version;
  return e.id;
}

void GpuCache::Sweep() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (it->second.owner.expired()) {
      Free(it->second.gpu);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.owner.expired()) {
      glDeleteTextures(1, &it->second.id);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine
