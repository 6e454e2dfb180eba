#include "engine/render/gl/gpu_cache.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "engine/render/mipmaps.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif

namespace engine {

namespace {

// Surfaces seen edge on (the course's far tiles, its side rails) stay sharp along their length
// with a few samples; more cost fill rate on a phone for little more to see.
constexpr float kAnisotropy = 8.0f;

// A software rasteriser (Mesa's llvmpipe and softpipe, SwiftShader) filters anisotropically in its
// shader loop, texel by texel: in the boss's flight, with the side rails edge on across the
// screen, a 1080 x 1920 frame took 3.6 s on llvmpipe instead of 20 ms. There the course stays
// trilinear; a GPU does the same samples in its texture units.
bool IsSoftwareRasteriser() {
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  if (!name) return false;
  for (const char* soft : {"llvmpipe", "softpipe", "SwiftShader"})
    if (std::strstr(name, soft)) return true;
  return false;
}

bool HasAnisotropicFiltering() {
  if (IsSoftwareRasteriser()) return false;
#ifdef __EMSCRIPTEN__
  // The context is made with no extension switched on; this one is asked for by name.
  return emscripten_webgl_enable_extension(emscripten_webgl_get_current_context(),
                                           "EXT_texture_filter_anisotropic") == EM_TRUE;
#else
  GLint count = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count; ++i) {
    const auto* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
    if (name && std::strcmp(name, "GL_EXT_texture_filter_anisotropic") == 0) return true;
  }
  return false;
#endif
}

// How many levels GL counts for a picture of `width` x `height` down to 1 x 1, each half the one
// above, rounded down (as HalveTexels makes them).
GLsizei LevelCount(int width, int height) {
  GLsizei levels = 1;
  for (int most = std::max(width, height); most > 1; most /= 2) ++levels;
  return levels;
}

}  // namespace

GpuCache::GpuCache() {
  if (!HasAnisotropicFiltering()) return;
  GLfloat most = 1.0f;
  glGetFloatv(kMaxTextureMaxAnisotropy, &most);
  anisotropy_ = std::clamp(most, 1.0f, kAnisotropy);
}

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
  const bool fresh = !e.id;
  if (fresh) glGenTextures(1, &e.id);
  glBindTexture(GL_TEXTURE_2D, e.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // The whole chain's storage is made at once, for the texture's life (its size never changes):
  // levels added one by one would have the driver move the texture into a larger store as each
  // comes, holding both meanwhile. Rows bottom-up on both sides: the first row uploaded is v = 0.
  // The smaller levels follow at the next frame (MakeMipChains); until then the texture is drawn
  // from this one.
  if (fresh)
    glTexStorage2D(GL_TEXTURE_2D, LevelCount(tex->width(), tex->height()), GL_RGBA8, tex->width(),
                   tex->height());
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, tex->width(), tex->height(), GL_RGBA, GL_UNSIGNED_BYTE,
                  tex->pixels().data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  e.chained = false;
  unchained_.push_back(tex.get());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  // Nearest keeps a texture's texels crisp where it is drawn larger (the tiles' edges up close).
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                  tex->filter == TextureFilter::Linear ? GL_LINEAR : GL_NEAREST);
  // Surfaces tiled over the course are what is seen edge on; pictures (sprites, text, the
  // screens) face the camera and gain nothing from it. Nor does a texture magnified with nearest
  // texels take it: some GPUs let anisotropic filtering override that.
  if (anisotropy_ > 1.0f && tex->repeat && tex->filter == TextureFilter::Linear)
    glTexParameterf(GL_TEXTURE_2D, kTextureMaxAnisotropy, anisotropy_);
  GLint wrap = tex->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  e.version = tex->version;
  return e.id;
}

void GpuCache::MakeMipChains() {
  for (const Texture2D* key : unchained_) {
    auto it = textures_.find(key);
    if (it == textures_.end() || it->second.chained) continue;
    TextureEntry& e = it->second;
    std::shared_ptr<Texture2D> tex = e.owner.lock();
    if (!tex || tex->version != e.version) continue;  // gone, or to go up again
    e.chained = true;
    glBindTexture(GL_TEXTURE_2D, e.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    int w = tex->width(), h = tex->height(), level = 0;
    const uint8_t* above = tex->pixels().data();
    while (w > 1 || h > 1) {
      std::vector<uint8_t>& below = scratch_[level % 2];
      HalveTexels(above, w, h, below, w, h);
      glTexSubImage2D(GL_TEXTURE_2D, ++level, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, below.data());
      above = below.data();
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, level);
  }
  unchained_.clear();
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
