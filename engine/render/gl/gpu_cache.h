#pragma once
// GPU copies of meshes and textures, made on first use and re-uploaded when the CPU side's
// `version` changes. Entries whose CPU object is gone are freed by Sweep(). Textures are sampled
// trilinearly from their whole mip chain (engine/render/mipmaps.h), anisotropically where the GPU
// offers it. A texture goes up with its own texels first, and its smaller levels follow at the
// next MakeMipChains (the renderer's next frame): making them for every picture of the first
// frame would add some 15 ms to the browser's first frame, and the title, fading in, is drawn at
// its own size anyway.

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/gl/gl.h"
#include "engine/render/model.h"

namespace engine {

class GpuCache {
 public:
  struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    // A sphere around the vertices in the mesh's own space, for culling.
    Vector3 centre{0.0f};
    float radius = 0.0f;
  };

  // Needs the current context: looks up what its texture filtering can do.
  GpuCache();
  ~GpuCache();
  GpuCache(const GpuCache&) = delete;
  GpuCache& operator=(const GpuCache&) = delete;

  const GpuMesh& MeshFor(const std::shared_ptr<Mesh>& mesh);
  // A texture's GL name; a null texture gives a 1 x 1 white one.
  GLuint TextureFor(const std::shared_ptr<Texture2D>& texture);
  GLuint white();
  // Gives the textures uploaded since the last call their smaller levels.
  void MakeMipChains();
  // Frees the GPU copies of objects that no longer exist.
  void Sweep();

  size_t meshCount() const { return meshes_.size(); }
  size_t textureCount() const { return textures_.size(); }

 private:
  struct MeshEntry {
    std::weak_ptr<Mesh> owner;
    uint32_t version = 0;
    GpuMesh gpu;
  };
  struct TextureEntry {
    std::weak_ptr<Texture2D> owner;
    uint32_t version = 0;
    GLuint id = 0;
    bool chained = false;  // its smaller levels are up
  };
  static void Free(GpuMesh& m);
  // EXT_texture_filter_anisotropic, in GLES 3 and WebGL2 alike.
  static constexpr GLenum kTextureMaxAnisotropy = 0x84FE;
  static constexpr GLenum kMaxTextureMaxAnisotropy = 0x84FF;
  // How many samples a texel may take along the slope of a surface seen edge on (1: no more).
  float anisotropy_ = 1.0f;
  std::vector<const Texture2D*> unchained_;  // uploaded, their smaller levels still to make
  std::vector<uint8_t> scratch_[2];          // two levels of a chain as it is made
  std::unordered_map<const Mesh*, MeshEntry> meshes_;
  std::unordered_map<const Texture2D*, TextureEntry> textures_;
  GLuint white_ = 0;
};

}  // namespace engine
