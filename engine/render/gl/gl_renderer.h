#pragma once
// Draws a runtime's scene with OpenGL ES 3 / WebGL2, after Runtime::Frame: the sky, lit meshes,
// blob shadows, transparent meshes, world sprites, world text and particles, then what the
// screen-space sources (the UI toolkit's canvases) hand over as quads. Needs a current GL
// context for its whole life.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/runtime.h"
#include "engine/render/font.h"
#include "engine/render/gl/gl_program.h"
#include "engine/render/gl/gpu_cache.h"
#include "engine/render/gl/quad_batch.h"
#include "engine/render/gl/scene_depth.h"
#include "engine/render/model.h"
#include "engine/render/screen_draw.h"

namespace engine {

class GlRenderer {
 public:
  struct Stats {
    int drawCalls = 0;
    int meshes = 0;
    int culled = 0;  // meshes outside the view, not drawn
    int quads = 0;
  };

  GlRenderer();
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Compiles the shaders. False, with the reason in `error`, when the context cannot run them.
  bool Init(std::string* error);
  // Draws `rt`'s scene into the bound framebuffer, `width` x `height` pixels (the runtime's
  // screen should have the same size: projections and the canvas read it).
  void Draw(Runtime& rt, int width, int height);
  // The bound framebuffer's pixels, RGBA8, rows bottom-up.
  static std::vector<uint8_t> ReadPixels(int width, int height);
  // GL's version and renderer strings, for logs.
  static std::string Describe();

  const Stats& stats() const { return stats_; }
  GpuCache& cache() { return *cache_; }

 private:
  struct Transparent {
    float depth;
    const MeshRenderer* mesh;
    const SpriteRenderer* sprite;
    const TextMesh* text;
  };
  // A label's glyphs laid out at one atlas height, kept while its text and that height stay.
  struct WorldText {
    Ref<const TextMesh> owner;
    std::string text;
    int atlasHeight = 0;
    std::vector<GlyphQuad> glyphs;
    std::vector<std::shared_ptr<Texture2D>> pages;  // held: the font may drop its atlas
    Vector2 middle{0.0f};                           // where the object sits in the glyphs' pixels
    uint64_t lastDraw = 0;
  };
  void DrawText(const TextMesh& t, const Camera& cam, float depth, int screenWidth,
                int screenHeight);
  WorldText& TextFor(const TextMesh& t, int atlasHeight);
  void DrawSky(const class Camera& cam, const Matrix4& viewProjection);
  void DrawMeshes(Runtime& rt, const Camera& cam, const Matrix4& viewProjection);
  void DrawShadows(Runtime& rt, const Matrix4& viewProjection);
  void DrawWorldQuads(Runtime& rt, const Camera& cam, const Matrix4& viewProjection,
                      int screenWidth, int screenHeight);
  // Sets the quad program up for particles that fade into the scene (see kQuadFragment).
  void BeginSoftQuads(const Camera& cam, int width, int height, const RenderSettings& settings);
  // What the screen-space sources (the canvases) hand over, on top of everything.
  void DrawScreen(Runtime& rt, int width, int height);
  void SetLitCommon(const Camera& cam, const Matrix4& viewProjection, const RenderSettings& s);
  void DrawMesh(const class MeshRenderer& r);
  // Whether a mesh's bounding sphere, placed by `model`, can be seen from this frame's view.
  bool Visible(const GpuCache::GpuMesh& g, const Matrix4& model) const;
  ViewVolume view_;

  std::unique_ptr<GpuCache> cache_;
  std::unique_ptr<QuadBatch> batch_;
  SceneDepth sceneDepth_;
  GlProgram lit_, sky_, quad_;
  GLuint emptyVao_ = 0;
  std::shared_ptr<Texture2D> shadowTexture_;
  Stats stats_;
  std::vector<Transparent> transparent_;
  std::vector<Transparent> transparentScratch_;  // the sort's room, kept between frames
  std::vector<ParticleQuad> particleQuads_;
  std::unordered_map<const TextMesh*, WorldText> texts_;
  uint64_t draws_ = 0;
  std::vector<ScreenDrawSource*> screenOrder_;
  ScreenDrawList screenList_;
  bool ready_ = false;
};

}  // namespace engine
