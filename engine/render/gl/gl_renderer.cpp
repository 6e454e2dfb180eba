#include "engine/render/gl/gl_renderer.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/math/small_sort.h"
#include "engine/render/font.h"
#include "engine/render/gl/shaders.h"
#include "engine/render/model.h"
#include "engine/render/screen_draw.h"

namespace engine {

namespace {

Vector3 Rgb(const Color& c) { return {c.r, c.g, c.b}; }

void SetVec3(GLint loc, const Vector3& v) { glUniform3f(loc, v.x, v.y, v.z); }

std::shared_ptr<Texture2D> MakeShadowTexture() {
  constexpr int kSize = 64;
  auto t = std::make_shared<Texture2D>(kSize, kSize);
  t->repeat = false;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      float dx = (x + 0.5f) / kSize * 2.0f - 1.0f, dy = (y + 0.5f) / kSize * 2.0f - 1.0f;
      float r = std::sqrt(dx * dx + dy * dy);
      // Soft edge, dense middle.
      float e = math::Clamp01((r - 0.35f) / 0.65f);
      float a = 1.0f - e * e * (3.0f - 2.0f * e);
      t->SetPixel(x, y, Color(0.0f, 0.0f, 0.0f, a));
    }
  }
  return t;
}

// The screens' pictures are made for the 1080 x 1920 reference screen and drawn smaller on
// smaller ones; they are sampled one level sharper than the GL would choose, so that a number
// drawn at a third of its size stays white in its outline instead of greying.
constexpr float kScreenLodBias = -1.0f;

// How far behind a particle the scene must be for it to show whole, as a share of its half
// size: big flashes melt into the ground over a longer way than small sparks.
constexpr float kSoftness = 0.2f;

void RectCorners(const Rect& r, Vector3 (&c)[4]) {
  c[0] = {r.x, r.y, 0.0f};
  c[1] = {r.x, r.yMax(), 0.0f};
  c[2] = {r.xMax(), r.yMax(), 0.0f};
  c[3] = {r.xMax(), r.y, 0.0f};
}

}  // namespace

GlRenderer::GlRenderer() = default;

GlRenderer::~GlRenderer() {
  if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
}

bool GlRenderer::Init(std::string* error) {
  // All three compile together; the first to fail is reported.
  lit_.Start("lit", shaders::kLitVertex, shaders::kLitFragment);
  sky_.Start("sky", shaders::kSkyVertex, shaders::kSkyFragment);
  quad_.Start("quad", shaders::kQuadVertex, shaders::kQuadFragment);
  const bool built = lit_.Finish(error) && sky_.Finish(error) && quad_.Finish(error);
  if (!built) return false;
  cache_ = std::make_unique<GpuCache>();
  batch_ = std::make_unique<QuadBatch>();
  glGenVertexArrays(1, &emptyVao_);
  shadowTexture_ = MakeShadowTexture();
  lit_.Use();
  glUniform1i(lit_.Uniform("uTexture"), 0);
  quad_.Use();
  glUniform1i(quad_.Uniform("uTexture"), 0);
  glUniform1i(quad_.Uniform("uSceneDepth"), 1);
  glUniform1i(quad_.Uniform("uSoftMode"), 0);
  // Something to sample on the depth's unit until there is a copy of the depth (a browser warns
  // of a sampler without a texture on every draw, whether or not it is read).
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, cache_->white());
  glActiveTexture(GL_TEXTURE0);
  ready_ = true;
  return true;
}

std::string GlRenderer::Describe() {
  auto str = [](GLenum e) {
    const GLubyte* s = glGetString(e);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
  };
  return str(GL_VERSION) + " on " + str(GL_RENDERER);
}

std::vector<uint8_t> GlRenderer::ReadPixels(int width, int height) {
  std::vector<uint8_t> px(static_cast<size_t>(std::max(width, 0)) * std::max(height, 0) * 4);
  if (px.empty()) return px;
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  return px;
}

void GlRenderer::Draw(Runtime& rt, int width, int height) {
  if (!ready_ || width <= 0 || height <= 0) return;
  stats_ = {};
  // A frame drawn between a removal and the end of its frame (a tool, a test) meets no gaps.
  if (auto* reg = rt.FindSystem<RenderRegistry>()) reg->Tidy();
  batch_->ResetStats();
  cache_->Sweep();
  cache_->MakeMipChains();
  glViewport(0, 0, width, height);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

  Camera* cam = Camera::main();
  if (cam) {
    const Color& horizon = cam->skyBottom;
    glClearColor(horizon.r, horizon.g, horizon.b, 1.0f);
  } else {
    glClearColor(0.2f, 0.2f, 0.22f, 1.0f);
  }
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  if (cam) {
    float aspect = float(width) / float(height);
    Matrix4 vp = cam->projectionMatrix(aspect) * cam->viewMatrix();
    view_ = ViewVolume::FromViewProjection(vp);
    DrawSky(*cam, vp);
    DrawMeshes(rt, *cam, vp);
    DrawShadows(rt, vp);
    DrawWorldQuads(rt, *cam, vp, width, height);
  }
  DrawScreen(rt, width, height);
  stats_.drawCalls += batch_->drawCalls();
  glBindVertexArray(0);
}

void GlRenderer::DrawSky(const Camera& cam, const Matrix4& vp) {
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  sky_.Use();
  glUniformMatrix4fv(sky_.Uniform("uInverseViewProjection"), 1, GL_FALSE,
                     glm::value_ptr(glm::inverse(vp)));
  SetVec3(sky_.Uniform("uSkyTop"), Rgb(cam.skyTop));
  SetVec3(sky_.Uniform("uSkyBottom"), Rgb(cam.skyBottom));
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats_.drawCalls;
}

void GlRenderer::SetLitCommon(const Camera& cam, const Matrix4& vp, const RenderSettings& s) {
  lit_.Use();
  glUniformMatrix4fv(lit_.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(vp));
  SetVec3(lit_.Uniform("uLightDirection"), math::Normalized(s.lightDirection));
  SetVec3(lit_.Uniform("uLightColor"), Rgb(s.lightColor));
  SetVec3(lit_.Uniform("uAmbientSky"), Rgb(s.ambientSky));
  SetVec3(lit_.Uniform("uAmbientGround"), Rgb(s.ambientGround));
  SetVec3(lit_.Uniform("uRimColor"), Rgb(s.rimColor));
  SetVec3(lit_.Uniform("uCameraPosition"), cam.transform().position());
  SetVec3(lit_.Uniform("uFogColor"), Rgb(cam.skyBottom));
  glUniform2f(lit_.Uniform("uFogRange"), cam.fogStart, cam.fogEnd);
}

bool GlRenderer::Visible(const GpuCache::GpuMesh& g, const Matrix4& model) const {
  Vector3 centre = Vector3(model * Vector4(g.centre, 1.0f));
  float scale = std::max({glm::length(Vector3(model[0])), glm::length(Vector3(model[1])),
                          glm::length(Vector3(model[2]))});
  return view_.Sees(centre, g.radius * scale);
}

void GlRenderer::DrawMesh(const MeshRenderer& r) {
  static const Material kDefault;
  const Material& m = r.activeMaterial() ? *r.activeMaterial() : kDefault;
  const GpuCache::GpuMesh& g = cache_->MeshFor(r.mesh);
  if (g.indexCount == 0) return;
  Matrix4 model = r.transform().localToWorldMatrix();
  if (!Visible(g, model)) {
    ++stats_.culled;
    return;
  }
  glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(model)));
  glUniformMatrix4fv(lit_.Uniform("uModel"), 1, GL_FALSE, glm::value_ptr(model));
  glUniformMatrix3fv(lit_.Uniform("uNormalMatrix"), 1, GL_FALSE, glm::value_ptr(normal));
  glUniform4f(lit_.Uniform("uColor"), m.color.r, m.color.g, m.color.b, m.color.a);
  glUniform4f(lit_.Uniform("uTextureST"), m.mainTextureScale.x, m.mainTextureScale.y,
              m.mainTextureOffset.x, m.mainTextureOffset.y);
  glUniform1f(lit_.Uniform("uUnlit"), m.unlit ? 1.0f : 0.0f);
  glUniform1f(lit_.Uniform("uRim"), m.rim);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, cache_->TextureFor(m.mainTexture));
  glBindVertexArray(g.vao);
  glDrawElements(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr);
  ++stats_.drawCalls;
  ++stats_.meshes;
}

void GlRenderer::DrawMeshes(Runtime& rt, const Camera& cam, const Matrix4& vp) {
  auto* reg = rt.FindSystem<RenderRegistry>();
  if (!reg) return;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  // Meshes are wound clockwise seen from outside (left-handed coordinates).
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  SetLitCommon(cam, vp, reg->settings);
  for (Renderer* r : reg->renderers) {
    auto* mr = dynamic_cast<MeshRenderer*>(r);
    if (!mr || !mr->mesh || !mr->isActiveAndEnabled()) continue;
    const Material* m = mr->activeMaterial();
    if (m && (m->transparent || m->color.a < 1.0f)) continue;
    DrawMesh(*mr);
  }
}

void GlRenderer::DrawShadows(Runtime& rt, const Matrix4& vp) {
  auto* reg = rt.FindSystem<RenderRegistry>();
  if (!reg) return;
  const RenderSettings& s = reg->settings;
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-1.0f, -4.0f);
  quad_.Use();
  glUniformMatrix4fv(quad_.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(vp));
  GLuint tex = cache_->TextureFor(shadowTexture_);
  for (Renderer* r : reg->renderers) {
    if (!r->castShadow || !r->isActiveAndEnabled()) continue;
    Vector3 p = r->transform().position();
    Vector3 scale = glm::abs(r->transform().lossyScale());
    float radius = r->shadowRadius * std::max(scale.x, scale.z);
    float height = p.y - s.groundHeight;
    if (radius <= 0.0f || height < -radius) continue;
    // Higher objects cast a fainter shadow.
    float fade = math::Clamp(1.2f - height / (radius * 6.0f), 0.3f, 1.0f);
    float y = s.groundHeight + 0.01f;
    Vector3 c[4] = {{p.x - radius, y, p.z - radius},
                    {p.x - radius, y, p.z + radius},
                    {p.x + radius, y, p.z + radius},
                    {p.x + radius, y, p.z - radius}};
    batch_->Add(tex, c, {0, 0}, {1, 1}, Color(0.05f, 0.07f, 0.15f, s.shadowStrength * fade));
    ++stats_.quads;
  }
  batch_->Flush();
  glDisable(GL_POLYGON_OFFSET_FILL);
}

void GlRenderer::DrawWorldQuads(Runtime& rt, const Camera& cam, const Matrix4& vp, int screenWidth,
                                int screenHeight) {
  auto* reg = rt.FindSystem<RenderRegistry>();
  if (!reg) return;
  const float fieldOfView = cam.verticalFieldOfView(float(screenWidth) / float(screenHeight));
  const Vector3 eye = cam.transform().position();
  const Vector3 forward = cam.transform().forward();
  const Vector3 right = cam.transform().right();
  const Vector3 up = cam.transform().up();

  std::vector<Transparent>& items = transparent_;
  items.clear();
  for (Renderer* r : reg->renderers) {
    if (!r->isActiveAndEnabled()) continue;
    float depth = glm::dot(r->transform().position() - eye, forward);
    if (auto* mr = dynamic_cast<MeshRenderer*>(r)) {
      const Material* m = mr->activeMaterial();
      if (mr->mesh && m && (m->transparent || m->color.a < 1.0f) && m->color.a > 0.0f)
        items.push_back({depth, mr, nullptr, nullptr});
    } else if (auto* sr = dynamic_cast<SpriteRenderer*>(r)) {
      if (sr->sprite) items.push_back({depth, nullptr, sr, nullptr});
    } else if (auto* tm = dynamic_cast<TextMesh*>(r)) {
      // In front of the camera only: a label behind it has no size to draw at.
      if (!tm->text.empty() && tm->size > 0.0f && depth > cam.nearClip)
        items.push_back({depth, nullptr, nullptr, tm});
    }
  }
  StableSort(items, transparentScratch_,
             [](const Transparent& a, const Transparent& b) { return a.depth > b.depth; });

  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  // Transparent meshes and quads interleave back to front; switch programs only when the kind
  // of the next item changes.
  enum class Bound { None, Lit, Quads } bound = Bound::None;
  auto useQuads = [&] {
    if (bound == Bound::Quads) return;
    glDisable(GL_CULL_FACE);
    quad_.Use();
    glUniformMatrix4fv(quad_.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(vp));
    bound = Bound::Quads;
  };
  auto useLit = [&] {
    if (bound == Bound::Lit) return;
    batch_->Flush();
    glEnable(GL_CULL_FACE);
    SetLitCommon(cam, vp, reg->settings);
    bound = Bound::Lit;
  };
  for (const Transparent& it : items) {
    if (it.mesh) {
      useLit();
      DrawMesh(*it.mesh);
      continue;
    }
    useQuads();
    if (it.text) {
      DrawText(*it.text, cam, it.depth, screenWidth, screenHeight);
      continue;
    }
    const SpriteRenderer& sr = *it.sprite;
    const Sprite& sp = *sr.sprite;
    float ppu = sp.pixelsPerUnit > 0.0f ? sp.pixelsPerUnit : 100.0f;
    float w = sp.rect.width / ppu, h = sp.rect.height / ppu;
    float x0 = -sp.pivot.x * w, y0 = -sp.pivot.y * h, x1 = x0 + w, y1 = y0 + h;
    Vector3 c[4];
    const Transform& t = sr.transform();
    if (sr.billboard) {
      Vector3 p = t.position(), s = t.lossyScale();
      auto at = [&](float x, float y) { return p + right * (x * s.x) + up * (y * s.y); };
      c[0] = at(x0, y0), c[1] = at(x0, y1), c[2] = at(x1, y1), c[3] = at(x1, y0);
    } else {
      Matrix4 m = t.localToWorldMatrix();
      auto at = [&](float x, float y) { return Vector3(m * Vector4(x, y, 0.0f, 1.0f)); };
      c[0] = at(x0, y0), c[1] = at(x0, y1), c[2] = at(x1, y1), c[3] = at(x1, y0);
    }
    Vector2 uv0(0.0f), uv1(1.0f);
    if (sp.texture) {
      float tw = float(sp.texture->width()), th = float(sp.texture->height());
      uv0 = {sp.rect.x / tw, sp.rect.y / th};
      uv1 = {sp.rect.xMax() / tw, sp.rect.yMax() / th};
    }
    Color color = sr.color;
    if (const Material* m = sr.activeMaterial()) color = color * m->color;
    batch_->Add(cache_->TextureFor(sp.texture), c, uv0, uv1, color);
    ++stats_.quads;
  }

  // Particles last, each source's quads back to front, fading where they meet the scene.
  useQuads();
  bool soft = false;
  std::vector<ParticleQuad>& quads = particleQuads_;
  for (ParticleDrawSource* src : reg->particleSources) {
    if (!src || !src->visible()) continue;
    quads.clear();
    src->CollectQuads(quads);
    if (quads.empty()) continue;
    if (!soft) {
      batch_->Flush();
      BeginSoftQuads(cam, screenWidth, screenHeight, reg->settings);
      soft = true;
    }
    std::sort(quads.begin(), quads.end(), [&](const ParticleQuad& a, const ParticleQuad& b) {
      return glm::dot(a.position - eye, forward) > glm::dot(b.position - eye, forward);
    });
    const Material* m = src->quadMaterial();
    GLuint tex = cache_->TextureFor(m ? m->mainTexture : nullptr);
    Color tint = m ? m->color : Color::White();
    // A particle may look no larger than this share of the screen's height, however near it is.
    const float most = src->maxScreenSize();
    const float perDepth = 2.0f * std::tan(fieldOfView * 0.5f * math::kDeg2Rad);
    for (const ParticleQuad& q : quads) {
      float size = q.size;
      if (most > 0.0f) {
        const float depth = glm::dot(q.position - eye, forward);
        size = std::min(size, most * perDepth * std::max(depth, cam.nearClip));
      }
      float h = size * 0.5f;
      float a = q.rotation * math::kDeg2Rad;
      Vector3 r = (right * std::cos(a) + up * std::sin(a)) * h;
      Vector3 u = (up * std::cos(a) - right * std::sin(a)) * h;
      Vector3 c[4] = {q.position - r - u, q.position - r + u, q.position + r + u,
                      q.position + r - u};
      batch_->Add(tex, c, {0, 0}, {1, 1}, q.color * tint, h * kSoftness);
      ++stats_.quads;
    }
  }
  batch_->Flush();
  if (soft) {
    quad_.Use();
    glUniform1i(quad_.Uniform("uSoftMode"), 0);
  }
  glDepthMask(GL_TRUE);

  // Labels not drawn for a while (hidden, or gone) give their glyphs back.
  if (++draws_ % 256 == 0) {
    for (auto e = texts_.begin(); e != texts_.end();) {
      if (!e->second.owner || draws_ - e->second.lastDraw > 256) {
        e = texts_.erase(e);
      } else {
        ++e;
      }
    }
  }
}

void GlRenderer::BeginSoftQuads(const Camera& cam, int width, int height,
                                const RenderSettings& settings) {
  // What the opaque pass left in the depth buffer; the transparent things write none.
  const GLuint depth = sceneDepth_.Capture(width, height);
  quad_.Use();
  glUniform1i(quad_.Uniform("uSoftMode"), depth ? 1 : 2);
  glUniform2f(quad_.Uniform("uViewport"), float(width), float(height));
  glUniform2f(quad_.Uniform("uClip"), cam.nearClip, cam.farClip);
  SetVec3(quad_.Uniform("uEye"), cam.transform().position());
  SetVec3(quad_.Uniform("uForward"), cam.transform().forward());
  glUniform1f(quad_.Uniform("uGround"), settings.groundHeight);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, depth ? depth : cache_->white());
  glActiveTexture(GL_TEXTURE0);
}

GlRenderer::WorldText& GlRenderer::TextFor(const TextMesh& t, int atlasHeight) {
  WorldText& w = texts_[&t];
  // Another label may have been made where a destroyed one lived.
  if (w.owner.get() != &t) {
    w = WorldText{};
    w.owner = &t;
  }
  w.lastDraw = draws_;
  if (w.atlasHeight == atlasHeight && w.text == t.text) return w;
  Font& font = Font::Default();
  auto px = float(atlasHeight);
  TextLayoutOptions o;
  o.horizontal = HorizontalAlign::Center;
  o.vertical = VerticalAlign::Middle;
  TextLayout layout = font.Layout(t.text, px, Rect{}, o);
  w.glyphs = std::move(layout.quads);
  w.pages = font.Atlas(px).pages();
  w.text = t.text;
  w.atlasHeight = atlasHeight;
  // Centred across; up the lines, on the middle of the figures (from the top of the first line's
  // figures to the last line's baseline), so that "ID:3" sits on its point rather than above it.
  float firstBaseline = std::round(layout.bounds.yMax() - font.Ascent(px));
  float lastBaseline =
      firstBaseline - font.LineHeight(px) * float(std::max(layout.lineCount - 1, 0));
  w.middle = {0.0f, (firstBaseline + font.FigureHeight(px) + lastBaseline) * 0.5f};
  return w;
}

void GlRenderer::DrawText(const TextMesh& t, const Camera& cam, float depth, int screenWidth,
                          int screenHeight) {
  float height = t.size * std::fabs(t.transform().lossyScale().y);
  if (height <= 0.0f) return;
  // Glyphs from the atlas nearest above the label's height on the screen, from a few heights so
  // that labels at every distance share them. The view is as tall as the camera shows on this
  // screen's shape (wider than its field of view on a screen narrower than its minimum aspect).
  const float fieldOfView = cam.verticalFieldOfView(float(screenWidth) / float(screenHeight));
  float onScreen =
      height / (2.0f * depth * std::tan(fieldOfView * 0.5f * math::kDeg2Rad)) * float(screenHeight);
  int atlasHeight = onScreen <= 24.0f ? 24 : onScreen <= 48.0f ? 48 : 96;
  WorldText& w = TextFor(t, atlasHeight);
  if (w.glyphs.empty()) return;

  const Vector3 p = t.transform().position();
  const float k = height / float(atlasHeight);  // world units per glyph pixel
  const Vector3 right = cam.transform().right() * k, up = cam.transform().up() * k;
  Color color = t.color;
  if (const Material* m = t.activeMaterial()) color = color * m->color;
  // An outline that stands out from the letters: dark around light ones, light around dark
  // ones, so a label reads over the light course and over dark objects alike.
  float luminance = 0.2126f * color.r + 0.7152f * color.g + 0.0722f * color.b;
  Color outline =
      luminance > 0.5f ? Color(0.06f, 0.07f, 0.12f, color.a) : Color(1.0f, 1.0f, 1.0f, color.a);
  auto emit = [&](const Vector2& offset, const Color& col) {
    for (const GlyphQuad& q : w.glyphs) {
      float x0 = q.rect.x + offset.x - w.middle.x, y0 = q.rect.y + offset.y - w.middle.y;
      float x1 = x0 + q.rect.width, y1 = y0 + q.rect.height;
      Vector3 c[4] = {p + right * x0 + up * y0, p + right * x0 + up * y1, p + right * x1 + up * y1,
                      p + right * x1 + up * y0};
      batch_->Add(cache_->TextureFor(w.pages[size_t(q.page)]), c, {q.uv.x, q.uv.y},
                  {q.uv.xMax(), q.uv.yMax()}, col);
      ++stats_.quads;
    }
  };
  const float d = 0.07f * float(atlasHeight);
  for (const Vector2& dir : kOutlineDirections) emit(dir * d, outline);
  emit({0.0f, 0.0f}, color);
}

void GlRenderer::DrawScreen(Runtime& rt, int width, int height) {
  auto* reg = rt.FindSystem<RenderRegistry>();
  if (!reg || reg->screenSources.empty()) return;
  // Lowest order first, equal orders as they registered (few sources; no buffer allocated in a
  // frame).
  screenOrder_ = reg->screenSources;
  SmallStableSort(screenOrder_, [](const ScreenDrawSource* a, const ScreenDrawSource* b) {
    return a->screenOrder() < b->screenOrder();
  });
  screenList_.Clear();
  for (ScreenDrawSource* s : screenOrder_) s->CollectScreenQuads(screenList_);

  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Keep the framebuffer's alpha opaque while colours blend.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  quad_.Use();
  Matrix4 ortho = glm::ortho(0.0f, float(width), 0.0f, float(height), -1.0f, 1.0f);
  glUniformMatrix4fv(quad_.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(ortho));
  glUniform1f(quad_.Uniform("uLodBias"), kScreenLodBias);
  int clip = -1;
  const std::vector<Rect>& clips = screenList_.clips();
  for (const ScreenQuad& q : screenList_.quads()) {
    if (q.clip != clip) {
      batch_->Flush();
      clip = q.clip;
      if (clip < 0) {
        glDisable(GL_SCISSOR_TEST);
      } else {
        // Pixels whose centres lie inside the rectangle, as the pointer's hit test counts them.
        const Rect& r = clips[size_t(clip)];
        int x0 = int(std::lround(r.x)), y0 = int(std::lround(r.y));
        int x1 = int(std::lround(r.xMax())), y1 = int(std::lround(r.yMax()));
        glEnable(GL_SCISSOR_TEST);
        glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
      }
    }
    Vector3 c[4];
    RectCorners(q.rect, c);
    batch_->Add(q.texture ? cache_->TextureFor(q.texture) : cache_->white(), c, q.uvMin, q.uvMax,
                q.color);
    ++stats_.quads;
  }
  batch_->Flush();
  glUniform1f(quad_.Uniform("uLodBias"), 0.0f);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
}

}  // namespace engine
