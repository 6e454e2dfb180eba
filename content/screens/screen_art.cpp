#include "content/screens/screen_art.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/font.h"

namespace content {

using namespace engine;

Picture::Picture(int width, int height)
    : width_(width), height_(height), pixels_(size_t(width) * size_t(height), Color::Clear()) {}

namespace {

// `c` at `coverage` composited over `d`. Called for every texel of a picture, so it stays small
// enough to be inlined wherever it is used.
[[gnu::always_inline]] inline void Blend(Color& d, const Color& c, float coverage) {
  float a = math::Clamp01(c.a * coverage);
  if (a <= 0.0f) return;
  float outA = a + d.a * (1.0f - a);
  d = Color((c.r * a + d.r * d.a * (1.0f - a)) / outA, (c.g * a + d.g * d.a * (1.0f - a)) / outA,
            (c.b * a + d.b * d.a * (1.0f - a)) / outA, outA);
}

}  // namespace

void Picture::FillRoundedRect(const Rect& r, float radius, const Color& top, const Color& bottom) {
  radius = std::min(radius, std::min(r.width, r.height) * 0.5f);
  int x0 = std::max(0, int(std::floor(r.x))), x1 = std::min(width_, int(std::ceil(r.xMax())));
  int y0 = std::max(0, int(std::floor(r.y))), y1 = std::min(height_, int(std::ceil(r.yMax())));
  Vector2 c(r.x + r.width * 0.5f, r.y + r.height * 0.5f);
  Vector2 half(r.width * 0.5f - radius, r.height * 0.5f - radius);
  // Inside the straight edges a texel is at least the radius from the edge, which covers it
  // whole from half a texel on; a sharper corner needs the distance to the nearer edge itself.
  const bool sharp = radius < 0.5f;
  const float inner = math::Clamp01(0.5f + radius);
  for (int y = y0; y < y1; ++y) {
    float t = r.height > 0 ? ((float(y) + 0.5f) - r.y) / r.height : 0.0f;
    Color col = Lerp(bottom, top, t);
    Color* row = pixels_.data() + size_t(y) * size_t(width_);
    const float py = float(y) + 0.5f - c.y;
    const float qy = std::max(std::fabs(py) - half.y, 0.0f);
    for (int x = x0; x < x1; ++x) {
      const float px = float(x) + 0.5f - c.x;
      const float qx = std::max(std::fabs(px) - half.x, 0.0f);
      if (qx <= 0.0f && qy <= 0.0f) {
        const float depth = std::min(half.x - std::fabs(px), half.y - std::fabs(py));
        Blend(row[x], col, sharp ? math::Clamp01(0.5f + radius + depth) : inner);
        continue;
      }
      float dist = glm::length(Vector2(qx, qy)) - radius;  // signed distance to the edge
      Blend(row[x], col, math::Clamp01(0.5f - dist));
    }
  }
}

namespace {

// The largest of each texel and its neighbours up to `reach` texels to the left and the right,
// in each row (texels beyond the edge count as empty: coverage is never below 0). Windows of
// 1, 2, 4, ... texels each from the one before, then two of the largest that fit.
void RowMax(const std::vector<float>& in, std::vector<float>& out, int w, int h, int reach,
            std::vector<float>& span, std::vector<float>& next) {
  out.resize(in.size());
  const int window = 2 * reach + 1;
  const int padded = w + 2 * reach;
  span.assign(size_t(padded), 0.0f);
  next.resize(size_t(padded));
  for (int y = 0; y < h; ++y) {
    const float* src = in.data() + size_t(y) * w;
    std::fill(span.begin(), span.end(), 0.0f);
    std::copy(src, src + w, span.begin() + reach);
    int have = 1;
    while (have * 2 <= window) {
      for (int i = 0; i + have < padded; ++i) {
        float a = span[size_t(i)], b = span[size_t(i + have)];
        next[size_t(i)] = a < b ? b : a;
      }
      for (int i = padded - have; i < padded; ++i) next[size_t(i)] = span[size_t(i)];
      span.swap(next);
      have *= 2;
    }
    float* dst = out.data() + size_t(y) * w;
    const int rest = window - have;
    for (int x = 0; x < w; ++x) {
      float a = span[size_t(x)], b = span[size_t(x + rest)];
      dst[x] = a < b ? b : a;
    }
  }
}

// The same down each column.
void ColumnMax(const std::vector<float>& in, std::vector<float>& out, int w, int h, int reach,
               std::vector<float>& span, std::vector<float>& next) {
  out.resize(in.size());
  const int window = 2 * reach + 1;
  const int padded = h + 2 * reach;
  const size_t row = size_t(w);
  span.assign(size_t(padded) * row, 0.0f);
  next.resize(span.size());
  std::copy(in.begin(), in.end(), span.begin() + size_t(reach) * row);
  int have = 1;
  while (have * 2 <= window) {
    const size_t shift = size_t(have) * row;
    for (size_t i = 0; i + shift < span.size(); ++i) {
      float a = span[i], b = span[i + shift];
      next[i] = a < b ? b : a;
    }
    std::copy(span.end() - ptrdiff_t(shift), span.end(), next.end() - ptrdiff_t(shift));
    span.swap(next);
    have *= 2;
  }
  const size_t rest = size_t(window - have) * row;
  for (size_t i = 0; i < in.size(); ++i) {
    float a = span[i], b = span[i + rest];
    out[i] = a < b ? b : a;
  }
}

// One cross step: each texel's largest with its four neighbours (the edges as empty).
void CrossMax(std::vector<float>& m, int w, int h, std::vector<float>& before) {
  before = m;
  for (int y = 0; y < h; ++y) {
    const float* mid = before.data() + size_t(y) * w;
    const float* up = y + 1 < h ? mid + w : mid;
    const float* down = y > 0 ? mid - w : mid;
    float* out = m.data() + size_t(y) * w;
    auto column = [&](int x) {
      float v = mid[x];
      v = v < up[x] ? up[x] : v;
      return v < down[x] ? down[x] : v;
    };
    if (w == 1) {
      out[0] = column(0);
      continue;
    }
    // The edges apart, so that the loop over the inside has no branch.
    out[0] = std::max(column(0), mid[1]);
    for (int x = 1; x + 1 < w; ++x) {
      float v = column(x);
      v = v < mid[x - 1] ? mid[x - 1] : v;
      out[x] = v < mid[x + 1] ? mid[x + 1] : v;
    }
    out[w - 1] = std::max(column(w - 1), mid[w - 2]);
  }
}

// Grows a coverage mask by `steps` texels, alternating square (3 x 3) and cross steps, the first
// a square, so that the growth stays round (an octagon) rather than square. Growing by one shape
// and then another is growing by both at once, in either order, so the square steps are taken
// together as one square of their combined size (a row pass and a column pass), then the cross
// steps one by one. Taking the maximum is exact: the result is the same texel for texel.
void Grow(std::vector<float>& m, int w, int h, int steps) {
  if (w <= 0 || h <= 0 || steps <= 0) return;
  const int squares = (steps + 1) / 2, crosses = steps / 2;
  std::vector<float> rows, span, next;
  RowMax(m, rows, w, h, squares, span, next);
  ColumnMax(rows, m, w, h, squares, span, next);
  for (int i = 0; i < crosses; ++i) CrossMax(m, w, h, rows);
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
  float coverage[256];  // each byte's coverage, without a division per texel
  for (int i = 0; i < 256; ++i) coverage[i] = float(i) / 255.0f;
  for (int y = 0; y < gh; ++y) {
    for (int x = 0; x < gw; ++x)
      fill[size_t(y + R) * w + x + R] = coverage[px[(size_t(y) * gw + x) * 4 + 3]];
  }
  std::vector<float> ring = fill;
  Grow(ring, w, h, R);
  int ox = int(std::lround(center.x - w * 0.5f)), oy = int(std::lround(center.y - h * 0.5f));
  auto layer = [&](const std::vector<float>& mask, int dy, const Color* flat) {
    // Only the mask's texels that land on the picture.
    const int xFrom = std::max(0, -ox), xTo = std::min(w, width_ - ox);
    for (int y = 0; y < h; ++y) {
      const int ty = oy + y + dy;
      if (ty < 0 || ty >= height_) continue;
      float t = float(y) / float(std::max(1, h - 1));
      Color col = flat ? *flat : Lerp(bottom, top, t);
      const float* cover = mask.data() + size_t(y) * w;
      Color* row = pixels_.data() + size_t(ty) * size_t(width_);
      for (int x = xFrom; x < xTo; ++x) {
        if (cover[x] > 0.0f) Blend(row[ox + x], col, cover[x]);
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
