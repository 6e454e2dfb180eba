#pragma once
// What a scene is drawn from: meshes, textures, sprites, materials, renderers and the camera.
// These are plain data and components, usable without a GPU (headless runs and tests build the
// same scenes); the GL renderer in engine/render/gl draws them.

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/runtime.h"
#include "engine/input/input.h"
#include "engine/math/math.h"

namespace engine {

// ---------------------------------------------------------------- meshes

struct Vertex {
  Vector3 position{0.0f};
  Vector3 normal{0.0f, 1.0f, 0.0f};
  Vector2 uv{0.0f};
};

class Mesh {
 public:
  // Makes a deferred mesh's vertices and indices: it is given the mesh, named and empty.
  using Builder = std::function<void(Mesh&)>;

  std::string name;
  // The triangles. Those of a mesh made by Deferred() are empty until Build() has run:
  // whatever reads them calls it first, as the renderer does.
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;  // triangles
  // Bumped on every change so the GPU copy knows when to re-upload.
  uint32_t version = 1;

  void Touch() { ++version; }
  // Both build the mesh first.
  Vector3 boundsMin() const;
  Vector3 boundsMax() const;

  // A mesh whose vertices and indices `build` makes the first time Build() is called: until
  // then it has its name only, so a run that never draws it (headless) never builds it.
  static std::shared_ptr<Mesh> Deferred(std::string name, Builder build);
  // Runs the builder of a mesh made by Deferred(), once; nothing for any other mesh.
  void Build() const {
    if (builder_) RunBuilder();
  }

  // Procedural builders; all centred on the origin unless said otherwise, normals outward.
  static std::shared_ptr<Mesh> Box(const Vector3& size);
  static std::shared_ptr<Mesh> Sphere(float radius, int segments = 16, int rings = 10);
  static std::shared_ptr<Mesh> Cylinder(float radius, float height, int segments = 16);
  static std::shared_ptr<Mesh> Capsule(float radius, float height, int segments = 16,
                                       int rings = 6);
  // An xz plane facing +y.
  static std::shared_ptr<Mesh> Plane(float width, float depth, int divisionsX = 1,
                                     int divisionsZ = 1);
  // A ring around +y.
  static std::shared_ptr<Mesh> Torus(float radius, float tube, int segments = 24, int sides = 10);
  // An xy quad facing -z (toward a camera looking along +z), for sprites.
  static std::shared_ptr<Mesh> Quad(float width, float height);

 private:
  void RunBuilder() const;
  // Set for a mesh made by Deferred() until it has run.
  mutable Builder builder_;
};

// ---------------------------------------------------------------- textures and sprites

enum class TextureFilter { Linear, Nearest };

// A colour channel (0..1, clamped) as a byte, rounded to the nearest, halves up: the same as
// std::lround(Clamp01(f) * 255) without its cost, which matters for whole pictures. NaN gives 0.
[[gnu::always_inline]] inline uint8_t ColorByte(float f) {
  if (!(f > 0.0f)) return 0;
  if (f >= 1.0f) return 255;
  const float v = f * 255.0f;
  const int whole = static_cast<int>(v);
  // v - whole is exact: the fraction of a float below 2^23.
  return static_cast<uint8_t>(whole + (v - static_cast<float>(whole) >= 0.5f ? 1 : 0));
}

class Texture2D {
 public:
  // Paints a texture's pixels: it is given the texture, white and opaque, to draw into.
  using Painter = std::function<void(Texture2D&)>;

  // A texture white and opaque everywhere.
  Texture2D(int width, int height);
  // A texture whose pixels `paint` makes the first time anything needs them: the renderer's
  // upload, pixels(), SetPixel() or GetPixel(). Until then it has its size and settings but no
  // pixels, so a run that never draws it (headless, a screen never shown) never paints it.
  static std::shared_ptr<Texture2D> Painted(int width, int height, Painter paint);

  int width() const { return width_; }
  int height() const { return height_; }
  // RGBA8, rows bottom-up. Paints a painted texture first.
  std::vector<uint8_t>& pixels() {
    Paint();
    return pixels_;
  }
  const std::vector<uint8_t>& pixels() const {
    Paint();
    return pixels_;
  }
  // Whether the pixels exist: always, except for a painted texture that nothing has asked yet.
  bool pixelsMade() const { return !painter_; }
  void SetPixel(int x, int y, const Color& c);
  Color GetPixel(int x, int y) const;
  TextureFilter filter = TextureFilter::Linear;
  bool repeat = true;
  uint32_t version = 1;
  void Touch() { ++version; }

 private:
  struct Deferred {};
  Texture2D(int width, int height, Deferred);
  void Paint() const {
    if (painter_) RunPainter();
  }
  void RunPainter() const;

  int width_;
  int height_;
  // Made on first use for a painted texture; the painter is dropped once it has run.
  mutable std::vector<uint8_t> pixels_;
  mutable Painter painter_;
};

class Sprite {
 public:
  std::string name;
  std::shared_ptr<Texture2D> texture;
  Rect rect;                  // the sprite's pixels in its texture
  Vector2 pivot{0.5f, 0.5f};  // 0..1 within the rect
  float pixelsPerUnit = 100.0f;

  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, const Rect& rect,
                                        float pixelsPerUnit = 100.0f,
                                        const Vector2& pivot = {0.5f, 0.5f});
  // The whole texture as one sprite.
  static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<Texture2D> texture,
                                             float pixelsPerUnit = 100.0f);
};

// ---------------------------------------------------------------- materials

// Shared by reference among renderers; a renderer can make its own copy (Renderer::material()).
class Material {
 public:
  std::string name;
  Color color = Color::White();
  std::shared_ptr<Texture2D> mainTexture;
  Vector2 mainTextureScale{1.0f, 1.0f};
  Vector2 mainTextureOffset{0.0f, 0.0f};
  bool unlit = false;  // flat colour, no light or fog (sky, effects, UI in the world)
  // Alpha blended, drawn after opaque objects, back to front; a colour alpha below 1 blends too.
  bool transparent = false;
  float rim = 0.35f;  // strength of the rim light

  static std::shared_ptr<Material> Create(const Color& c, std::string name = {});
  std::shared_ptr<Material> Clone() const;
};

// ---------------------------------------------------------------- renderers

class Renderer : public Behaviour {
 public:
  // The shared material.
  const std::shared_ptr<Material>& sharedMaterial() const { return shared_; }
  void SetSharedMaterial(std::shared_ptr<Material> m);
  // This renderer's own copy of its material, made on first use; it goes with the renderer.
  Material& material();
  bool hasOwnMaterial() const { return own_ != nullptr; }
  // What draws: the own copy if there is one, else the shared material.
  const Material* activeMaterial() const { return own_ ? own_.get() : shared_.get(); }

  bool castShadow = false;  // a blob shadow on the ground under the object
  float shadowRadius = 0.5f;

 protected:
  void OnAttach() override;
  void OnDetach() override;

 private:
  friend class RenderRegistry;
  std::shared_ptr<Material> shared_;
  std::shared_ptr<Material> own_;
  size_t registrySlot_ = SIZE_MAX;  // where it stands in the registry's list
};

class MeshRenderer : public Renderer {
 public:
  std::shared_ptr<Mesh> mesh;
};

// A sprite drawn as a quad in the world (for instance the numbers on the walls).
class SpriteRenderer : public Renderer {
 public:
  std::shared_ptr<Sprite> sprite;
  Color color = Color::White();
  bool billboard = false;  // face the camera
};

// Text standing in the world (labels over the course), drawn in the built-in font facing the
// camera: `size` world units high (the font's line, ascender to descender, times the object's
// scale), centred across on the object and up on the middle of its figures, in `color` (times
// the material's colour, if it has one) with an outline that stands out from it: dark around
// light letters, light around dark ones. It draws among the transparent things, hidden by what
// stands in front; a hidden object or disabled renderer, empty text or a size of 0 draws nothing.
// '\n' starts a new line.
class TextMesh : public Renderer {
 public:
  std::string text;
  float size = 0.5f;
  Color color = Color::White();
};

// One camera-facing quad of a particle effect, in world units.
struct ParticleQuad {
  Vector3 position{0.0f};
  float size = 1.0f;
  float rotation = 0.0f;  // degrees, about the view direction
  Color color = Color::White();
};

// Something that draws camera-facing quads (particle systems implement it and add themselves to
// the registry's `particleSources`).
class ParticleDrawSource {
 public:
  virtual ~ParticleDrawSource() = default;
  virtual void CollectQuads(std::vector<ParticleQuad>& out) const = 0;
  virtual const Material* quadMaterial() const = 0;  // texture and blending of the quads
  virtual bool visible() const = 0;
  // The largest a quad may look, as a share of the screen's height, however near the camera it
  // is (0: as large as its size makes it).
  virtual float maxScreenSize() const { return 0.0f; }

 private:
  friend class RenderRegistry;
  size_t registrySlot_ = SIZE_MAX;  // where it stands in the registry's list
};

class ScreenDrawSource;  // engine/render/screen_draw.h

// The scene's light and ground, shared by everything lit.
struct RenderSettings {
  // Direction toward the sun (normalised by the renderer): high, behind the camera, a little left.
  Vector3 lightDirection{-0.35f, 0.85f, -0.4f};
  Color lightColor{1.0f, 0.97f, 0.92f, 1.0f};
  // Hemisphere ambient: what faces up sees the sky, what faces down the ground's bounce.
  Color ambientSky{0.58f, 0.62f, 0.70f, 1.0f};
  Color ambientGround{0.44f, 0.42f, 0.42f, 1.0f};
  Color rimColor{1.0f, 1.0f, 1.0f, 1.0f};
  // Blob shadows lie on the plane y = groundHeight.
  float groundHeight = 0.0f;
  float shadowStrength = 0.32f;
};

// All renderers alive in the current runtime, in creation order (the renderer walks it).
//
// Each entry knows where it stands, so one leaves in constant time: its place is emptied and the
// lists close up in one pass at the end of the frame (or before the next one joins), keeping
// their order; a scene torn down costs a pass, not a search per entry. Between a removal and the
// end of its frame a list may hold null entries; the renderer closes them up before it draws.
class RenderRegistry : public Subsystem {
 public:
  RenderSettings settings;
  std::vector<Renderer*> renderers;
  std::vector<ParticleDrawSource*> particleSources;
  std::vector<ScreenDrawSource*> screenSources;  // in the order they registered
  void Add(Renderer* r);
  void Remove(Renderer* r);
  void AddParticles(ParticleDrawSource* p);
  void RemoveParticles(ParticleDrawSource* p);
  void AddScreen(ScreenDrawSource* s);
  void RemoveScreen(ScreenDrawSource* s);
  // Closes up the places emptied since.
  void Tidy();
  void OnEndOfFrame() override { Tidy(); }

 private:
  size_t holes_ = 0;
};

// ---------------------------------------------------------------- camera

// What a camera sees: the six planes (left, right, bottom, top, near, far) of its view,
// normalised, pointing in.
struct ViewVolume {
  Vector4 planes[6];
  // The volume a view-projection matrix (projection * view) shows.
  static ViewVolume FromViewProjection(const Matrix4& viewProjection);
  // Whether any of the sphere lies inside.
  bool Sees(const Vector3& center, float radius) const {
    for (const Vector4& p : planes) {
      if (glm::dot(Vector3(p), center) + p.w < -radius) return false;
    }
    return true;
  }
};

class Camera;

// How far a camera has turned (radians) and travelled (units) since it was made, with a number
// for what else shapes its view (its settings, the screen) that changes whenever any of them
// does. Every point's distance to each plane of the view changes by at most turned x its
// distance from the camera + travelled: what was found outside the view by more than that is
// still outside, without a look (OutOfView).
struct CameraTravel {
  double turned = 0.0;
  double moved = 0.0;
  uint64_t settings = 0;
};

// A sphere found outside a camera's view, and by how much: while Holds, it still is.
struct OutOfView {
  const Camera* camera = nullptr;
  CameraTravel at;
  float distance = 0.0f;  // of the sphere's far side from the camera
  float margin = -1.0f;   // how far outside the view it lay; negative: nothing known
  // After a look that found the sphere (center, radius) outside `view`, the view `camera` has now.
  void Record(const Camera& camera, const ViewVolume& view, const Vector3& center, float radius);
  void Forget() { margin = -1.0f; }
  // The camera cannot have turned or moved enough since to bring the sphere into view.
  bool Holds(const Camera& cam) const;
  // The same with the camera's travel already asked for (many spheres, one camera).
  bool Holds(const Camera& cam, const CameraTravel& now) const {
    return margin > 0.0f && &cam == camera && now.settings == at.settings &&
           (now.turned - at.turned) * double(distance) + (now.moved - at.moved) < double(margin);
  }
};

// A watch filed by the camera travel q (turned x reach + moved, `reach` at least the distance of
// every watch filed) at which it may have run out: in a heap of these, smallest first
// (std::greater), a look asks only those filed at or below its own q. While the camera and its
// settings stay, q grows at least as fast as what any watch has used up.
struct TravelDue {
  double at;
  uint32_t slot, stamp;
  bool operator>(const TravelDue& o) const { return at > o.at; }
  // A watch with `room` left at q is due at q + room / 2 (the other half room for the rounding),
  // or at every look where that room would not hold beside q.
  static double At(double q, double room) {
    const double half = room * 0.5;
    if (!(half > 1e-9 * (std::fabs(q) + 1.0)) || !std::isfinite(q)) {
      return -std::numeric_limits<double>::infinity();
    }
    return q + half;
  }
};

class Camera : public Behaviour, private Transform::PlacementWatcher {
 public:
  float fieldOfView = 50.0f;  // vertical, degrees
  // On a screen narrower than this (width / height), the view widens to show what a screen of this
  // shape shows across (0: the field of view stays as it is).
  float minimumAspect = 0.0f;
  float nearClip = 0.3f;
  float farClip = 300.0f;
  Color skyTop{0.45f, 0.72f, 0.98f, 1.0f};
  Color skyBottom{0.86f, 0.94f, 1.0f, 1.0f};
  float fogStart = 40.0f;
  float fogEnd = 140.0f;

  // The camera tagged "MainCamera" (or, failing that, the first one made) that is active.
  static Camera* main();

  // World point -> screen pixels (x right, y up) with z the distance in front of the camera
  // along its view direction (negative behind it). Uses the current screen's size. The camera
  // keeps its projection until it moves or its settings or the screen change, so placing many
  // points in a frame costs little each.
  Vector3 WorldToScreenPoint(const Vector3& world) const;
  Vector3 ScreenToWorldPoint(const Vector3& screen) const;
  Matrix4 viewMatrix() const;
  Matrix4 projectionMatrix(float aspect) const;
  // The vertical field of view in degrees on a screen of `aspect` (width / height).
  float verticalFieldOfView(float aspect) const;
  // What the camera sees on a screen of `aspect` (width / height).
  ViewVolume viewVolume(float aspect) const;
  // Its travel up to now (it looks at where it stands whenever asked).
  CameraTravel travel() const;

 protected:
  void OnAttach() override;
  void OnDetach() override;

 private:
  void OnPlacementChanged() override {
    projected_.valid = false;
    travelled_.placed = false;
    viewed_.valid = false;
  }

  // WorldToScreenPoint's projection and the settings and screen it was made for.
  struct Projected {
    bool valid = false;
    bool tracked = false;  // the camera hears of its moves (else the projection is made each time)
    float fieldOfView = 0.0f, minimumAspect = 0.0f, nearClip = 0.0f, farClip = 0.0f;
    float width = 0.0f, height = 0.0f;
    Matrix4 viewProjection{1.0f};
    Vector3 eye{0.0f};
    Vector3 forward{0.0f};
  };
  mutable Projected projected_;
  // travel(): where it stood and what shaped its view when last asked, and the sums so far.
  struct Travelled {
    bool started = false;
    bool placed = false;   // it has not moved since `position` and `rotation` were read
    bool tracked = false;  // it hears of its moves (not under a canvas rectangle)
    Vector3 position{0.0f};
    Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float fieldOfView = 0.0f, minimumAspect = 0.0f, nearClip = 0.0f, farClip = 0.0f;
    int width = 0, height = 0;
    CameraTravel sum;
  };
  mutable Travelled travelled_;
  // viewMatrix() and the last viewVolume() while the camera has not moved, the latter with the
  // aspect and settings it was made for, to the bit (never kept under a canvas rectangle, whose
  // moves the camera does not hear of).
  struct Viewed {
    bool valid = false;
    bool volumeValid = false;
    float inputs[5] = {};  // aspect, fieldOfView, minimumAspect, nearClip, farClip
    Matrix4 view{1.0f};
    ViewVolume volume{};
  };
  mutable Viewed viewed_;
};

class CameraRegistry : public Subsystem {
 public:
  std::vector<Camera*> cameras;
};

}  // namespace engine
