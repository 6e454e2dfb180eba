#include "content/screens/screen_art.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/font.h"

namespace content {

using namespace engine;

Picture::Picture(int width, int height)
    : width_(width), height_(height), pixels_(size_t(width) * size_t(height), Color::Clear()) {}

void Picture::Over(int x, int y, const Color& c, float coverage) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  float a = math::Clamp01(c.a * coverage);
  if (a <= 0.0f) return;
  Color& d = pixels_[size_t(y) * size_t(width_) + size_t(x)];
  float outA = a + d.a * (1.0f - a);
  auto mix = [&](float s, float dst) { return (s * a + dst * d.a * (1.0f - a)) / outA; };
  d = Color(mix(c.r, d.r), mix(c.g, d.g), mix(c.b, d.b), outA);
}

void Picture::FillRoundedRect(const Rect& r, float radius, const Color& top, const Color& bottom) {
  radius = std::min(radius, std::min(r.width, r.height) * 0.5f);
  int x0 = std::max(0, int(std::floor(r.x))), x1 = std::min(width_, int(std::ceil(r.xMax())));
  int y0 = std::max(0, int(std::floor(r.y))), y1 = std::min(height_, int(std::ceil(r.yMax())));
  Vector2 c(r.x + r.width * 0.5f, r.y + r.height * 0.5f);
  Vector2 half(r.width * 0.5f - radius, r.height * 0.5f - radius);
  for (int y = y0; y < y1; ++y) {
    float t = r.height > 0 ? ((float(y) + 0.5f) - r.y) / r.height : 0.0f;
    Color col = Lerp(bottom, top, t);
    for (int x = x0; x < x1; ++x) {
      Vector2 p(float(x) + 0.5f - c.x, float(y) + 0.5f - c.y);
      Vector2 q = glm::max(glm::abs(p) - half, Vector2(0.0f));
      float dist = glm::length(q) - radius;  // signed distance to the edge
      Over(x, y, col, math::Clamp01(0.5f - dist));
    }
  }
}

namespace {

// Grows a coverage mask by one texel, alternating square and cross steps so that repeated
// growth stays round (an octagon) rather than square. Both take each texel's maximum with its
// left and right neighbours first; a square step then takes those row maxima from the rows above
// and below (the maximum over 3 x 3), a cross step the plain texels above and below.
void Dilate(std::vector<float>& m, int w, int h, bool square, std::vector<float>& rows,
            std::vector<float>& before) {
  rows.resize(m.size());
  for (int y = 0; y < h; ++y) {
    const float* in = m.data() + size_t(y) * w;
    float* out = rows.data() + size_t(y) * w;
    for (int x = 0; x < w; ++x) {
      float v = in[x];
      if (x > 0) v = std::max(v, in[x - 1]);
      if (x + 1 < w) v = std::max(v, in[x + 1]);
      out[x] = v;
    }
  }
  if (!square) before = m;
  const std::vector<float>& vertical = square ? rows : before;
  for (int y = 0; y < h; ++y) {
    float* out = m.data() + size_t(y) * w;
    const float* mid = rows.data() + size_t(y) * w;
    const float* up = y + 1 < h ? vertical.data() + size_t(y + 1) * w : nullptr;
    const float* down = y > 0 ? vertical.data() + size_t(y - 1) * w : nullptr;
    for (int x = 0; x < w; ++x) {
      float v = mid[x];
      if (up) v = std::max(v, up[x]);
      if (down) v = std::max(v, down[x]);
      out[x] = v;
    }
  }
}

}  // namespace

void Picture::DrawText(const std::string& text, float pixelHeight, const Vector2& center,
                       const Color& top, const Color& bottom, const Color& outlineColor,
                       float outline, float shadow) {
  auto glyphs = Font::Default().RenderToTexture(text, pixelHeight, Color::White(), 2);
  int R = int(std::ceil(std::max(0.0f, outline)));
  int gw = glyphs->width(), gh = glyphs->height();
  int w = gw + 2 * R, h = gh + 2 * R;
  std::vector<float> fill(size_t(w) * h, 0.0f);
  const std::vector<uint8_t>& px = glyphs->pixels();
  for (int y = 0; y < gh; ++y) {
    for (int x = 0; x < gw; ++x)
      fill[size_t(y + R) * w + x + R] = px[(size_t(y) * gw + x) * 4 + 3] / 255.0f;
  }
  std::vector<float> ring = fill, rows, before;
  for (int i = 0; i < R; ++i) Dilate(ring, w, h, i % 2 == 0, rows, before);
  int ox = int(std::lround(center.x - w * 0.5f)), oy = int(std::lround(center.y - h * 0.5f));
  auto layer = [&](const std::vector<float>& mask, int dy, const Color* flat) {
    for (int y = 0; y < h; ++y) {
      float t = float(y) / float(std::max(1, h - 1));
      Color col = flat ? *flat : Lerp(bottom, top, t);
      for (int x = 0; x < w; ++x) {
        float cov = mask[size_t(y) * w + x];
        if (cov > 0.0f) Over(ox + x, oy + y + dy, col, cov);
      }
    }
  };
  if (shadow > 0.0f) {
    Color s = outlineColor;
    s.a *= 0.45f;
    layer(ring, -int(std::lround(shadow)), &s);
  }
  if (R > 0) layer(ring, 0, &outlineColor);
  layer(fill, 0, nullptr);
}

void Picture::CopyTo(Texture2D& t) const {
  std::vector<uint8_t>& px = t.pixels();
  const size_t n = std::min(pixels_.size(), px.size() / 4);
  for (size_t i = 0; i < n; ++i) {
    const Color& c = pixels_[i];
    px[i * 4] = ColorByte(c.r);
    px[i * 4 + 1] = ColorByte(c.g);
    px[i * 4 + 2] = ColorByte(c.b);
    px[i * 4 + 3] = ColorByte(c.a);
  }
}

std::shared_ptr<Texture2D> Picture::texture() const {
  auto t = std::make_shared<Texture2D>(width_, height_);
  t->repeat = false;
  CopyTo(*t);
  return t;
}

std::shared_ptr<Sprite> Picture::sprite() const { return Sprite::FromTexture(texture()); }

std::shared_ptr<Sprite> PaintedSprite(int width, int height, std::function<void(Picture&)> draw) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  auto texture =
      Texture2D::Painted(width, height, [width, height, draw = std::move(draw)](Texture2D& t) {
        Picture p(width, height);
        draw(p);
        p.CopyTo(t);
      });
  texture->repeat = false;
  return Sprite::FromTexture(std::move(texture));
}

std::shared_ptr<Sprite> ButtonSprite(int width, int height) {
  return PaintedSprite(width, height, [](Picture& p) {
    const float w = float(p.width()), h = float(p.height());
    float lip = h * 0.1f, r = h * 0.3f;
    p.FillRoundedRect({0, 0, w, h - 2}, r, Color(0.62f, 0.62f, 0.66f), Color(0.5f, 0.5f, 0.55f));
    p.FillRoundedRect({0, lip, w, h - lip}, r, Color(1, 1, 1), Color(0.86f, 0.86f, 0.88f));
    // A soft highlight across the top half.
    p.FillRoundedRect({r * 0.5f, h * 0.55f, w - r, h * 0.3f}, h * 0.15f, Color(1, 1, 1, 0.35f),
                      Color(1, 1, 1, 0.0f));
  });
}

std::shared_ptr<Sprite> BannerSprite(const std::string& text, int width, int height,
                                     const Color& fillTop, const Color& fillBottom,
                                     const Color& edge) {
  return PaintedSprite(width, height, [=](Picture& p) {
    float h = float(p.height()), w = float(p.width());
    float band = h * 0.62f;
    float y = (h - band) * 0.5f;
    // Ribbon tails behind the band, then the band with its edge.
    p.FillRoundedRect({0, y - h * 0.08f, w * 0.22f, band}, h * 0.08f, edge, edge);
    p.FillRoundedRect({w * 0.78f, y - h * 0.08f, w * 0.22f, band}, h * 0.08f, edge, edge);
    p.FillRoundedRect({w * 0.06f, y - 6, w * 0.88f, band + 12}, h * 0.12f, edge, edge);
    p.FillRoundedRect({w * 0.06f + 6, y, w * 0.88f - 12, band}, h * 0.1f, fillTop, fillBottom);
    p.DrawText(text, band * 1.05f, {w * 0.5f, h * 0.5f}, Color(1, 1, 1), Color(1.0f, 0.96f, 0.86f),
               Color(edge.r * 0.6f, edge.g * 0.6f, edge.b * 0.6f, 1.0f), h * 0.045f, h * 0.03f);
  });
}

std::shared_ptr<Sprite> TitleSprite(const std::string& text, float pixelHeight, const Color& top,
                                    const Color& bottom, const Color& outline) {
  TextLayoutOptions o;
  o.horizontal = HorizontalAlign::Center;
  Vector2 size = Font::Default().Measure(text, pixelHeight, o);
  float pad = pixelHeight * 0.12f;
  return PaintedSprite(int(size.x + pad * 2), int(size.y + pad * 2), [=](Picture& p) {
    p.DrawText(text, pixelHeight, {p.width() * 0.5f, p.height() * 0.5f + pad * 0.2f}, top, bottom,
               outline, pixelHeight * 0.06f, pixelHeight * 0.05f);
  });
}

}  // namespace content
