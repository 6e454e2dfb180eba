/*
 * Makes the drawable data on the CPU and answers what a camera sees. The mesh makers append
 * vertices and clockwise triangles, while deferred meshes and painted textures hold a function
 * that is run once, when their contents are first needed. Renderers and the particle and screen
 * sources enter registry lists by slot; leaving puts a null in the slot, and the next add closes
 * the gaps. The camera keeps its view, volume, projection and travel between calls, and reuses
 * them only while the settings match and its transform can report moves.
 */
#include "engine/render/model.h"
#include "engine/render/screen_draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"

namespace engine {

namespace {
constexpr float kPi = 3.14159265358979323846f;

// Takes the corners in order around the face and splits it along the diagonal a-c. Each quad gets
// four vertices of its own, so faces that share an edge keep separate normals and the edge stays
// hard. `base` is read before the vertices are added, so that the indices point at the new ones.
void AddQuad(Mesh& m, const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d,
             const Vector3& n) {
  uint32_t base = static_cast<uint32_t>(m.vertices.size());
  m.vertices.push_back({a, n, {0, 0}});
  m.vertices.push_back({b, n, {1, 0}});
  m.vertices.push_back({c, n, {1, 1}});
  m.vertices.push_back({d, n, {0, 1}});
  m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}
}  // namespace

// Only stores the function: the vertex and index lists stay empty until RunBuilder runs it, so
// code that reads them has to call Build() first, as the bounds do.
std::shared_ptr<Mesh> Mesh::Deferred(std::string name, Builder build) {
  auto m = std::make_shared<Mesh>();
  m->name = std::move(name);
  m->builder_ = std::move(build);
  return m;
}

void Mesh::RunBuilder() const {
  // Dropped before it runs, so that what it calls on the mesh builds nothing twice.
  Builder build = std::move(builder_);
  // A move alone does not promise to leave the source empty, so it is cleared explicitly.
  builder_ = nullptr;
  // A mesh with a builder is only ever made by Deferred(), as a mutable object.
  build(const_cast<Mesh&>(*this));
}

// Scans the vertices on every call. The first vertex seeds the result, so the origin is not drawn
// into the bounds: a mesh whose x runs from 2 to 5 gives 2, not 0. A mesh without vertices gives
// zero.
Vector3 Mesh::boundsMin() const {
  Build();
  Vector3 mn(0.0f);
  bool first = true;
  for (const Vertex& v : vertices) {
    mn = first ? v.position : glm::min(mn, v.position);
    first = false;
  }
  return mn;
}

Vector3 Mesh::boundsMax() const {
  Build();
  Vector3 mx(0.0f);
  bool first = true;
  for (const Vertex& v : vertices) {
    mx = first ? v.position : glm::max(mx, v.position);
    first = false;
  }
  return mx;
}

std::shared_ptr<Mesh> Mesh::Box(const Vector3& size) {
  auto m = std::make_shared<Mesh>();
  m->name = "Box";
  Vector3 h = size * 0.5f;
  // Each face wound clockwise when seen from outside: the renderer's front faces.
  AddQuad(*m, {-h.x, -h.y, -h.z}, {-h.x, h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, -h.y, -h.z},
          {0, 0, -1});
  AddQuad(*m, {h.x, -h.y, h.z}, {h.x, h.y, h.z}, {-h.x, h.y, h.z}, {-h.x, -h.y, h.z}, {0, 0, 1});
  AddQuad(*m, {-h.x, -h.y, h.z}, {-h.x, h.y, h.z}, {-h.x, h.y, -h.z}, {-h.x, -h.y, -h.z},
          {-1, 0, 0});
  AddQuad(*m, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, h.y, h.z}, {h.x, -h.y, h.z}, {1, 0, 0});
  AddQuad(*m, {-h.x, h.y, -h.z}, {-h.x, h.y, h.z}, {h.x, h.y, h.z}, {h.x, h.y, -h.z}, {0, 1, 0});
  AddQuad(*m, {-h.x, -h.y, h.z}, {-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z},
          {0, -1, 0});
  return m;
}

// Rows run from the bottom pole (phi 0, y = -radius) to the top one. Each row repeats its first
// point at the end with u = 1; without that copy the last column of quads would squeeze the whole
// texture backwards into one segment. The minimums of 3 segments and 2 rings are the least that
// enclose a volume.
std::shared_ptr<Mesh> Mesh::Sphere(float radius, int segments, int rings) {
  auto m = std::make_shared<Mesh>();
  m->name = "Sphere";
  segments = std::max(segments, 3);
  rings = std::max(rings, 2);
  for (int r = 0; r <= rings; ++r) {
    float v = float(r) / float(rings);
    float phi = v * kPi;
    for (int s = 0; s <= segments; ++s) {
      float u = float(s) / float(segments);
      float theta = u * 2.0f * kPi;
      Vector3 n(std::sin(phi) * std::sin(theta), -std::cos(phi), std::sin(phi) * std::cos(theta));
      m->vertices.push_back({n * radius, n, {u, v}});
    }
  }
  uint32_t row = static_cast<uint32_t>(segments + 1);
  for (uint32_t r = 0; r < static_cast<uint32_t>(rings); ++r) {
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
      // `a` and `b` are neighbours in one row, `c` and `d` the points above them. At the poles a
      // whole row falls on one point, so one triangle of each quad there has practically no area.
      uint32_t a = r * row + s, b = a + 1, c = a + row, d = c + 1;
      m->indices.insert(m->indices.end(), {a, b, c, b, d, c});
    }
  }
  return m;
}

// The wall and the two caps share no vertices: the wall's normals point sideways and the caps' up
// or down, which keeps the rim a hard edge.
std::shared_ptr<Mesh> Mesh::Cylinder(float radius, float height, int segments) {
  auto m = std::make_shared<Mesh>();
  m->name = "Cylinder";
  segments = std::max(segments, 3);
  float hh = height * 0.5f;
  for (int s = 0; s <= segments; ++s) {
    float u = float(s) / float(segments);
    float t = u * 2.0f * kPi;
    Vector3 n(std::sin(t), 0, std::cos(t));
    m->vertices.push_back({Vector3(n.x * radius, -hh, n.z * radius), n, {u, 0}});
    m->vertices.push_back({Vector3(n.x * radius, hh, n.z * radius), n, {u, 1}});
  }
  for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
    // Wall vertices come in pairs, bottom then top, so each step around the wall advances by two.
    uint32_t a = s * 2, b = a + 1, c = a + 2, d = a + 3;
    m->indices.insert(m->indices.end(), {a, c, b, c, d, b});
  }
  for (int cap = 0; cap < 2; ++cap) {
    float y = cap ? hh : -hh;
    Vector3 n(0, cap ? 1.0f : -1.0f, 0);
    uint32_t centre = static_cast<uint32_t>(m->vertices.size());
    m->vertices.push_back({Vector3(0, y, 0), n, {0.5f, 0.5f}});
    for (int s = 0; s <= segments; ++s) {
      float t = float(s) / float(segments) * 2.0f * kPi;
      m->vertices.push_back({Vector3(std::sin(t) * radius, y, std::cos(t) * radius),
                             n,
                             {0.5f + 0.5f * std::sin(t), 0.5f + 0.5f * std::cos(t)}});
    }
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
      uint32_t a = centre + 1 + s, b = a + 1;
      // The caps are seen from opposite sides, so the bottom one needs the reverse order to be
      // clockwise from outside as well.
      if (cap)
        m->indices.insert(m->indices.end(), {centre, a, b});
      else
        m->indices.insert(m->indices.end(), {centre, b, a});
    }
  }
  return m;
}

// `height` is the full height with both round ends: height 2 and radius 0.5 give `half` 0.5, and
// the shape runs from y = -1 to 1. A height below twice the radius gives `half` 0, which leaves a
// sphere of that radius.
std::shared_ptr<Mesh> Mesh::Capsule(float radius, float height, int segments, int rings) {
  auto m = std::make_shared<Mesh>();
  m->name = "Capsule";
  segments = std::max(segments, 3);
  rings = std::max(rings, 2);
  float half = std::max(0.0f, height * 0.5f - radius);
  // Rows from the bottom pole to the top pole; the two hemispheres are pushed apart by `half`.
  std::vector<std::pair<float, float>> rows;  // (phi, y offset)
  for (int r = 0; r <= rings; ++r) rows.push_back({float(r) / rings * kPi * 0.5f, -half});
  // Starts at the equator again, so that row exists twice, once at each offset, and the strip of
  // quads between the two copies is the straight wall.
  for (int r = 0; r <= rings; ++r)
    rows.push_back({kPi * 0.5f + float(r) / rings * kPi * 0.5f, half});
  for (size_t r = 0; r < rows.size(); ++r) {
    float phi = rows[r].first;
    for (int s = 0; s <= segments; ++s) {
      float u = float(s) / float(segments);
      float t = u * 2.0f * kPi;
      Vector3 n(std::sin(phi) * std::sin(t), -std::cos(phi), std::sin(phi) * std::cos(t));
      Vector3 p = n * radius + Vector3(0, rows[r].second, 0);
      // v follows the row number, not the length along the surface: with 2 rings there are 6 rows,
      // and the wall takes v from 0.4 to 0.6 however tall it is.
      m->vertices.push_back({p, n, {u, float(r) / float(rows.size() - 1)}});
    }
  }
  uint32_t row = static_cast<uint32_t>(segments + 1);
  for (uint32_t r = 0; r + 1 < rows.size(); ++r) {
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
      uint32_t a = r * row + s, b = a + 1, c = a + row, d = c + 1;
      m->indices.insert(m->indices.end(), {a, b, c, b, d, c});
    }
  }
  return m;
}

// Lies flat around the origin, facing up. `dx` and `dz` count cells, not points: `dx` = 2 gives
// three columns, at u = 0, 0.5 and 1. The minimum of 1 also keeps the divisions for u and v from
// dividing by zero.
std::shared_ptr<Mesh> Mesh::Plane(float width, float depth, int dx, int dz) {
  auto m = std::make_shared<Mesh>();
  m->name = "Plane";
  dx = std::max(dx, 1);
  dz = std::max(dz, 1);
  for (int z = 0; z <= dz; ++z) {
    for (int x = 0; x <= dx; ++x) {
      float u = float(x) / dx, v = float(z) / dz;
      m->vertices.push_back(
          {Vector3((u - 0.5f) * width, 0, (v - 0.5f) * depth), {0, 1, 0}, {u, v}});
    }
  }
  uint32_t row = static_cast<uint32_t>(dx + 1);
  for (uint32_t z = 0; z < static_cast<uint32_t>(dz); ++z) {
    for (uint32_t x = 0; x < static_cast<uint32_t>(dx); ++x) {
      uint32_t a = z * row + x, b = a + 1, c = a + row, d = c + 1;
      m->indices.insert(m->indices.end(), {a, c, b, b, c, d});
    }
  }
  return m;
}

// `radius` reaches to the middle of the tube, so radius 1 with tube 0.25 measures 1.25 to the
// outer edge and leaves a hole of radius 0.75. Both the ring and the tube's circle repeat their
// first point at the end for the texture's seam.
std::shared_ptr<Mesh> Mesh::Torus(float radius, float tube, int segments, int sides) {
  auto m = std::make_shared<Mesh>();
  m->name = "Torus";
  for (int s = 0; s <= segments; ++s) {
    float u = float(s) / segments;
    float a = u * 2.0f * kPi;
    Vector3 centre(std::sin(a) * radius, 0, std::cos(a) * radius);
    Vector3 out(std::sin(a), 0, std::cos(a));
    for (int k = 0; k <= sides; ++k) {
      float v = float(k) / sides;
      float b = v * 2.0f * kPi;
      // The tube's circle is spanned by the outward direction and the up axis; both are unit
      // length and perpendicular, so the normal needs no normalizing.
      Vector3 n = out * std::cos(b) + Vector3(0, std::sin(b), 0);
      m->vertices.push_back({centre + n * tube, n, {u, v}});
    }
  }
  uint32_t row = static_cast<uint32_t>(sides + 1);
  for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
    for (uint32_t k = 0; k < static_cast<uint32_t>(sides); ++k) {
      uint32_t a = s * row + k, b = a + 1, c = a + row, d = c + 1;
      m->indices.insert(m->indices.end(), {a, c, b, b, c, d});
    }
  }
  return m;
}

std::shared_ptr<Mesh> Mesh::Quad(float width, float height) {
  auto m = std::make_shared<Mesh>();
  m->name = "Quad";
  float hw = width * 0.5f, hh = height * 0.5f;
  AddQuad(*m, {-hw, -hh, 0}, {-hw, hh, 0}, {hw, hh, 0}, {hw, -hh, 0}, {0, 0, -1});
  // uvs: AddQuad gives (0,0),(1,0),(1,1),(0,1) along a,b,c,d; fix them for an upright quad.
  auto& v = m->vertices;
  // The corners were passed as bottom left, top left, top right, bottom right, to face -z, while
  // AddQuad's own uvs assume that the second corner is the bottom right one. Left alone, the
  // picture would lie on its side.
  v[0].uv = {0, 0};
  v[1].uv = {0, 1};
  v[2].uv = {1, 1};
  v[3].uv = {1, 0};
  return m;
}

// ---------------------------------------------------------------- textures, sprites, materials

Texture2D::Texture2D(int width, int height)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      pixels_(static_cast<size_t>(width_) * height_ * 4, 255) {}

// Leaves the pixel buffer empty; RunPainter allocates it when the contents are needed. Painted()
// sets the painter right after construction.
Texture2D::Texture2D(int width, int height, Deferred)
    : width_(std::max(width, 1)), height_(std::max(height, 1)) {}

// Without a painter there is nothing to put off, so the plain constructor's opaque white texture
// is returned.
std::shared_ptr<Texture2D> Texture2D::Painted(int width, int height, Painter paint) {
  if (!paint) return std::make_shared<Texture2D>(width, height);
  std::shared_ptr<Texture2D> t(new Texture2D(width, height, Deferred{}));
  t->painter_ = std::move(paint);
  return t;
}

void Texture2D::RunPainter() const {
  // Dropped before it runs, so that what it calls on the texture paints nothing twice.
  Painter paint = std::move(painter_);
  painter_ = nullptr;
  // The painter starts from opaque white, so pixels it does not touch stay white, just as in a
  // texture made without a painter.
  pixels_.assign(static_cast<size_t>(width_) * height_ * 4, 255);
  // A painted texture is only ever made by Painted(), as a mutable object.
  paint(const_cast<Texture2D&>(*this));
}

// Writes outside the picture are dropped, before any painting is set off. A waiting painter has to
// run ahead of the write, since running it later would refill the buffer and lose the pixel.
void Texture2D::SetPixel(int x, int y, const Color& c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  Paint();
  size_t i = (static_cast<size_t>(y) * width_ + x) * 4;
  pixels_[i] = ColorByte(c.r);
  pixels_[i + 1] = ColorByte(c.g);
  pixels_[i + 2] = ColorByte(c.b);
  pixels_[i + 3] = ColorByte(c.a);
}

// Unlike SetPixel, coordinates outside are moved to the nearest edge: x = -3 reads column 0. Even
// a read runs a waiting painter.
Color Texture2D::GetPixel(int x, int y) const {
  Paint();
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  size_t i = (static_cast<size_t>(y) * width_ + x) * 4;
  return {pixels_[i] / 255.0f, pixels_[i + 1] / 255.0f, pixels_[i + 2] / 255.0f,
          pixels_[i + 3] / 255.0f};
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, const Rect& rect,
                                       float pixelsPerUnit, const Vector2& pivot) {
  auto s = std::make_shared<Sprite>();
  s->texture = std::move(texture);
  s->rect = rect;
  s->pixelsPerUnit = pixelsPerUnit;
  s->pivot = pivot;
  return s;
}

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<Texture2D> texture, float ppu) {
  // The size is read before the texture is moved into Create, and `texture` must not be null.
  Rect r{0, 0, float(texture->width()), float(texture->height())};
  return Create(std::move(texture), r, ppu);
}

std::shared_ptr<Material> Material::Create(const Color& c, std::string name) {
  auto m = std::make_shared<Material>();
  m->color = c;
  m->name = std::move(name);
  return m;
}

std::shared_ptr<Material> Material::Clone() const {
  auto m = std::make_shared<Material>(*this);
  m->name = name + " (Instance)";
  return m;
}

// ---------------------------------------------------------------- renderers

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
  shared_ = std::move(m);
  // Drops the renderer's own copy, so that changes made through material() do not outlive the new
  // assignment. A reference obtained from material() earlier should not be used after this.
  own_.reset();
}

// The first call clones the shared material, so that a change made here touches this renderer
// alone. From then on, edits to the shared one no longer reach this renderer until
// SetSharedMaterial drops the copy. With no shared material it starts from a default one.
Material& Renderer::material() {
  if (!own_) own_ = shared_ ? shared_->Clone() : std::make_shared<Material>();
  return *own_;
}

void Renderer::OnAttach() { Runtime::Current().System<RenderRegistry>().Add(this); }

void Renderer::OnDetach() {
  if (auto* reg = Runtime::Current().FindSystem<RenderRegistry>()) reg->Remove(this);
}

namespace {

// The item keeps its own index, which lets Leave find it without a search.
template <typename T>
void Join(std::vector<T*>& list, T* item, size_t& slot) {
  slot = list.size();
  list.push_back(item);
}

// Puts a null in the item's place instead of shifting the rest, so the other slots stay right and
// a loop by index can go on. Whoever walks these lists must therefore skip nulls. If the slot does
// not hold the item, it is searched for and erased; that shifts later items, whose outdated slots
// then fail the same check and fall back to the search too.
template <typename T>
void Leave(std::vector<T*>& list, T* item, size_t& slot, size_t& holes) {
  if (slot < list.size() && list[slot] == item) {
    list[slot] = nullptr;
    ++holes;
  } else {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
  }
  slot = SIZE_MAX;
}

// Packs the items to the front in their old order and corrects their slots: [A, null, C] becomes
// [A, C], and C's slot goes from 2 to 1.
template <typename T, typename SlotOf>
void Close(std::vector<T*>& list, SlotOf slotOf) {
  size_t w = 0;
  for (T* item : list) {
    if (!item) continue;
    slotOf(*item) = w;
    list[w++] = item;
  }
  list.resize(w);
}

}  // namespace

// One count of holes serves the three lists, so a hole in one has all three walked. Items change
// place here, and adding calls this, so nothing should be added while a list is being looped over.
void RenderRegistry::Tidy() {
  if (!holes_) return;
  Close(renderers, [](Renderer& r) -> size_t& { return r.registrySlot_; });
  Close(particleSources, [](ParticleDrawSource& p) -> size_t& { return p.registrySlot_; });
  Close(screenSources, [](ScreenDrawSource& s) -> size_t& { return s.registrySlot_; });
  holes_ = 0;
}

void RenderRegistry::Add(Renderer* r) {
  Tidy();
  Join(renderers, r, r->registrySlot_);
}

void RenderRegistry::Remove(Renderer* r) { Leave(renderers, r, r->registrySlot_, holes_); }

void RenderRegistry::AddParticles(ParticleDrawSource* p) {
  Tidy();
  Join(particleSources, p, p->registrySlot_);
}

void RenderRegistry::RemoveParticles(ParticleDrawSource* p) {
  Leave(particleSources, p, p->registrySlot_, holes_);
}

void RenderRegistry::AddScreen(ScreenDrawSource* s) {
  Tidy();
  Join(screenSources, s, s->registrySlot_);
}

void RenderRegistry::RemoveScreen(ScreenDrawSource* s) {
  Leave(screenSources, s, s->registrySlot_, holes_);
}

// ---------------------------------------------------------------- camera

namespace {

// Camera::main's last answer, in which runtime and with the counts it was found at: only a camera
// made, shown, switched on, moved under another parent or retagged can take the place of an
// answer that is still alive, shown and switched on (one that loses its tag changes the tags'
// count). Any camera made or taken away anywhere forgets it.
struct MainAnswer {
  bool known = false;
  const Runtime* runtime = nullptr;
  Camera* camera = nullptr;
  uint64_t structure = 0, switches = 0, enables = 0, tags = 0;
};

// One answer is shared by the whole process, which is why it records the runtime it was found in.
MainAnswer& KeptMain() {
  static MainAnswer answer;
  return answer;
}

}  // namespace

void Camera::OnAttach() {
  KeptMain().known = false;
  Runtime::Current().System<CameraRegistry>().cameras.push_back(this);
  transform().AddPlacementWatcher(*this);
}

void Camera::OnDetach() {
  transform().RemovePlacementWatcher(*this, gameObject().alive());
  if (auto* reg = Runtime::Current().FindSystem<CameraRegistry>()) {
    auto& c = reg->cameras;
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
  }
  // main() calls the kept camera's methods to check it, so the pointer has to be forgotten before
  // this camera is gone.
  KeptMain().known = false;
}

Camera* Camera::main() {
  // Asked many times a frame. A camera that goes off, away or dies changes the answer only if it
  // was the answer; one that comes (or comes to be tagged) is counted.
  Runtime& rt = Runtime::Current();
  MainAnswer& a = KeptMain();
  // Read before the search: should one of these counts change during it, the answer is stored with
  // the old count and looked up again next time.
  const uint64_t structure = GameObject::structureVersion(), switches = GameObject::switchCount(),
                 enables = rt.enabledSwitches(), tags = GameObject::tagVersion();
  // "No camera" is a kept answer too: a null camera passes this test and is returned until one of
  // the counts changes.
  if (a.known && a.runtime == &rt && a.structure == structure && a.switches == switches &&
      a.enables == enables && a.tags == tags &&
      (!a.camera ||
       (a.camera->alive() && a.camera->enabled() && a.camera->gameObject().activeInHierarchy()))) {
    return a.camera;
  }
  auto* reg = rt.FindSystem<CameraRegistry>();
  if (!reg) return nullptr;
  Camera* first = nullptr;
  Camera* found = nullptr;
  // The first active camera tagged MainCamera wins, in the order they were attached. If none has
  // the tag, the first active camera stands in.
  for (Camera* c : reg->cameras) {
    if (!c->alive() || !c->isActiveAndEnabled()) continue;
    if (c->gameObject().CompareTag("MainCamera")) {
      found = c;
      break;
    }
    if (!first) first = c;
  }
  if (!found) found = first;
  a = {true, &rt, found, structure, switches, enables, tags};
  return found;
}

// Keeps the matrix only while the transform reports its moves. Otherwise it is worked out on each
// call, since nothing would tell the camera that a kept one had gone stale.
Matrix4 Camera::viewMatrix() const {
  Viewed& v = viewed_;
  if (v.valid) return v.view;
  const Transform& t = transform();
  Vector3 eye = t.position();
  const Matrix4 view = glm::lookAtLH(eye, eye + t.forward(), t.up());
  // Only a new parent changes whether the camera hears of its moves, and it hears of that.
  if (t.placementTracked()) {
    v.view = view;
    // The kept volume was built from the previous view, so it goes with it.
    v.volumeValid = false;
    v.valid = true;
  }
  return view;
}

// Below `minimumAspect` the angle widens so that the horizontal extent stays what it was at that
// aspect. With 60 degrees designed for 16:9, a 4:3 screen gives tan(30) * 1.778 / 1.333 = 0.77,
// about 75.2 degrees. The cap of 120 is reached there at a third of the minimum aspect; narrower
// still, the sides are cut off. A `minimumAspect` of 0 or less turns this off.
float Camera::verticalFieldOfView(float aspect) const {
  if (minimumAspect <= 0.0f || aspect >= minimumAspect || aspect <= 0.0f) return fieldOfView;
  // Narrower than the design's screen: open up so that its width still fits.
  float tanHalf = std::tan(fieldOfView * math::kDeg2Rad * 0.5f) * minimumAspect / aspect;
  return std::min(2.0f * std::atan(tanHalf) * math::kRad2Deg, 120.0f);
}

// Left-handed like the view matrix, with depth from -1 to 1 as GL's clip space has it; ViewVolume
// takes its near plane from that range.
Matrix4 Camera::projectionMatrix(float aspect) const {
  return glm::perspectiveLH_NO(verticalFieldOfView(aspect) * math::kDeg2Rad, aspect, nearClip,
                               farClip);
}

ViewVolume ViewVolume::FromViewProjection(const Matrix4& viewProjection) {
  // glm stores columns, so after the transpose t[i] is row i. A point is inside when -w <= x <= w,
  // and likewise for y and z, so each plane is the last row plus or minus another: left, right,
  // bottom, top, near, far.
  const Matrix4 t = glm::transpose(viewProjection);
  const Vector4 planes[6] = {t[3] + t[0], t[3] - t[0], t[3] + t[1],
                             t[3] - t[1], t[3] + t[2], t[3] - t[2]};
  ViewVolume v;
  // Dividing by the normal's length turns a plane's result into a distance in world units,
  // positive on the inner side. OutOfView compares it directly with a radius.
  for (int i = 0; i < 6; ++i) v.planes[i] = planes[i] / glm::length(Vector3(planes[i]));
  return v;
}

ViewVolume Camera::viewVolume(float aspect) const {
  // Called first because it may renew the kept view and mark the volume stale; only then does the
  // check below mean anything.
  const Matrix4 view = viewMatrix();
  Viewed& v = viewed_;
  const float now[5] = {aspect, fieldOfView, minimumAspect, nearClip, farClip};
  if (v.valid && v.volumeValid && std::memcmp(v.inputs, now, sizeof now) == 0) return v.volume;
  const ViewVolume volume = ViewVolume::FromViewProjection(projectionMatrix(aspect) * view);
  if (v.valid) {
    std::memcpy(v.inputs, now, sizeof now);
    v.volume = volume;
    v.volumeValid = true;
  }
  return volume;
}

// Adds up how far the camera has turned and moved from one look to the next, so that a result
// recorded at one sum can be judged at a later one by the difference. Moving 1 away and then 1
// back, with a look at each end, adds 2: the sum may overstate the real change but is padded so as
// not to understate it. A new `settings` number means that older sums cannot be compared.
CameraTravel Camera::travel() const {
  // Numbered across every camera: a camera made where another one was is another number.
  static uint64_t settingsNumbers = 0;
  Travelled& t = travelled_;
  const Screen& screen = Screen::Current();
  bool fresh = false;
  if (!t.started || t.fieldOfView != fieldOfView || t.minimumAspect != minimumAspect ||
      t.nearClip != nearClip || t.farClip != farClip || t.width != screen.width() ||
      t.height != screen.height()) {
    t.started = true;
    t.fieldOfView = fieldOfView;
    t.minimumAspect = minimumAspect;
    t.nearClip = nearClip;
    t.farClip = farClip;
    t.width = screen.width();
    t.height = screen.height();
    t.sum.settings = ++settingsNumbers;
    // Makes the block below read the placement again, even if the camera has not moved.
    t.placed = false;
    fresh = true;  // nothing recorded with the old settings holds: no travel to add up
  }
  // Under a canvas rectangle it would not hear of its moves: it looks every time then. Only a new
  // parent changes that, and a new parent is a move it hears of.
  if (!t.placed || !t.tracked) {
    t.tracked = transform().placementTracked();
    const Vector3 p = transform().position();
    const Quaternion q = transform().rotation();
    // The turn between the two rotations, worked out in double and rounded up, and the distance
    // with room for the rounding of the positions themselves.
    const glm::dquat a(q), b(t.rotation);
    const glm::dquat rel = glm::conjugate(glm::normalize(b)) * glm::normalize(a);
    // The vector part's length is the sine of half the turn: for a quarter turn 0.7071, and 2 *
    // asin gives 1.5708. It is the same for q and -q, which are one rotation. The cap at 1 keeps
    // rounding from making asin return NaN.
    const double s = std::min(1.0, glm::length(glm::dvec3(rel.x, rel.y, rel.z)));
    const double turn = 2.0 * std::asin(s);
    const double move = glm::length(glm::dvec3(p) - glm::dvec3(t.position));
    if (!std::isfinite(turn) || !std::isfinite(move)) {
      // The new number makes sums recorded before this one incomparable, since no distance from a
      // broken placement can be trusted.
      t.sum = {0.0, 0.0, ++settingsNumbers};  // a broken placement: start again
    } else if (!fresh && (turn > 0.0 || move > 0.0)) {
      // The padding is added only when something changed, so a camera at rest adds nothing however
      // often it is asked.
      t.sum.turned += turn + 1e-6;
      t.sum.moved += move + 1e-5 * (1.0 + glm::length(glm::dvec3(p)));
    }
    t.position = p;
    t.rotation = q;
    t.placed = true;
  }
  return t.sum;
}

void OutOfView::Record(const Camera& cam, const ViewVolume& view, const Vector3& center,
                       float radius) {
  float outside = -1.0f;
  for (const Vector4& p : view.planes) {
    // A positive value means that the sphere lies wholly beyond at least one plane: a centre 5
    // units outside with radius 2 gives 3. The largest value over the planes is the most room
    // there is.
    outside = std::max(outside, -(glm::dot(Vector3(p), center) + p.w) - radius);
  }
  const Vector3 eye = cam.transform().position();
  camera = &cam;
  at = cam.travel();
  // The sphere's farthest reach from the eye. A turn by some angle shifts any point of it, as seen
  // from the camera, by at most that angle times this distance.
  distance = glm::length(center - eye) + radius;
  // What the view's own rounding may move a plane by: the sphere must lie out further than that.
  const float slack = 1e-3f + 1e-4f * distance;
  // At a distance of 50 the slack is 0.006. A sphere not clearly outside, or one with broken
  // numbers, gets a margin that Holds() refuses.
  margin = std::isfinite(outside) && std::isfinite(distance) ? outside - slack : -1.0f;
}

bool OutOfView::Holds(const Camera& cam) const {
  // Tested before travel() is asked, so a sphere recorded as in view costs almost nothing here.
  if (margin <= 0.0f || &cam != camera) return false;
  return Holds(cam, cam.travel());
}

// Returns pixels counted from the bottom left, with z as the depth along the view direction, not
// the straight distance. A point behind the camera gives a negative depth and mirrored x and y, so
// callers should look at z before using them.
Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
  const Screen& s = Screen::Current();
  float w = float(s.width()), h = float(s.height());
  Projected& p = projected_;
  if (!p.valid || !p.tracked || p.fieldOfView != fieldOfView || p.minimumAspect != minimumAspect ||
      p.nearClip != nearClip || p.farClip != farClip || p.width != w || p.height != h) {
    // Under a canvas rectangle the camera would not hear of its moves: no keeping then. Only a
    // new parent changes that, and a new parent is a move the camera hears of.
    p.tracked = transform().placementTracked();
    p.viewProjection = projectionMatrix(w / std::max(h, 1.0f)) * viewMatrix();
    p.eye = transform().position();
    p.forward = transform().forward();
    p.fieldOfView = fieldOfView;
    p.minimumAspect = minimumAspect;
    p.nearClip = nearClip;
    p.farClip = farClip;
    p.width = w;
    p.height = h;
    p.valid = true;
  }
  Vector4 clip = p.viewProjection * Vector4(world, 1.0f);
  float depth = glm::dot(world - p.eye, p.forward);
  // On the plane through the eye the division has no useful result, so the middle of the screen is
  // given along with the depth.
  if (std::fabs(clip.w) < 1e-6f) return {w * 0.5f, h * 0.5f, depth};
  Vector3 ndc = Vector3(clip) / clip.w;
  return {(ndc.x + 1.0f) * 0.5f * w, (ndc.y + 1.0f) * 0.5f * h, depth};
}

// Undoes WorldToScreenPoint, with screen.z as the depth along the view. On an 800 x 600 screen at
// 60 degrees, (800, 300, 10) has ndcX 1 and ndcY 0, which is 0.577 * 1.333 * 10 = 7.7 to the right
// and 10 ahead before the camera's rotation and position are applied. It uses the same widened
// field of view as the projection, or the two would disagree on narrow screens.
Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
  const Screen& s = Screen::Current();
  float w = float(s.width()), h = float(s.height());
  float aspect = w / std::max(h, 1.0f);
  float ndcX = screen.x / w * 2.0f - 1.0f;
  float ndcY = screen.y / h * 2.0f - 1.0f;
  float tanHalf = std::tan(verticalFieldOfView(aspect) * math::kDeg2Rad * 0.5f);
  Vector3 local(ndcX * tanHalf * aspect * screen.z, ndcY * tanHalf * screen.z, screen.z);
  return transform().position() + transform().rotation() * local;
}

}  // namespace engine
