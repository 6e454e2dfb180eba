#include "content/models/digit_sprites.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/render/font.h"

namespace content {

using engine::Color;
using engine::Sprite;
using engine::Texture2D;

namespace {

// Paints `text` with its outline into `out`, which has the size of the glyphs' texture.
void PaintOutlinedText(Texture2D& out, const std::string& text, float pixelHeight,
                       const Color& fill, const Color& outline, int r) {
  std::shared_ptr<Texture2D> glyphs =
      engine::Font::Default().RenderToTexture(text, pixelHeight, Color::White(), r + 1);
  const int w = glyphs->width(), h = glyphs->height();
  std::vector<float> cover(static_cast<size_t>(w) * h);
  float coverage[256];  // each byte's coverage, without a division per texel
  for (int i = 0; i < 256; ++i) coverage[i] = float(i) / 255.0f;
  const std::vector<uint8_t>& alpha = glyphs->pixels();
  for (size_t i = 0; i < cover.size(); ++i) cover[i] = coverage[alpha[i * 4 + 3]];
  // The outline is the glyph grown by a disc of radius r: per row, the widest coverage within k
  // texels for every k up to r (each from the one before), then per texel the rows of the disc.
  std::vector<std::vector<float>> rowMax(static_cast<size_t>(r) + 1);
  rowMax[0] = cover;
  for (int k = 1; k <= r; ++k) {
    const std::vector<float>& prev = rowMax[size_t(k - 1)];
    std::vector<float>& cur = rowMax[size_t(k)];
    cur.resize(prev.size());
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        size_t i = size_t(y) * w + x;
        float m = prev[i];
        if (x > 0) m = std::max(m, prev[i - 1]);
        if (x + 1 < w) m = std::max(m, prev[i + 1]);
        cur[i] = m;
      }
    }
  }
  std::vector<int> halfWidth(static_cast<size_t>(2 * r + 1));
  for (int dy = -r; dy <= r; ++dy) {
    halfWidth[size_t(dy + r)] =
        static_cast<int>(std::floor(std::sqrt(float(r * r - dy * dy)) + 0.5f));
  }
  std::vector<uint8_t>& px = out.pixels();
  std::vector<float> grown(static_cast<size_t>(w));
  for (int y = 0; y < h; ++y) {
    // The rows of the disc, a whole row at a time.
    std::fill(grown.begin(), grown.end(), 0.0f);
    for (int dy = -r; dy <= r; ++dy) {
      int yy = y + dy;
      if (yy < 0 || yy >= h) continue;
      int k = std::min(halfWidth[size_t(dy + r)], r);
      const float* src = rowMax[size_t(k)].data() + size_t(yy) * w;
      for (int x = 0; x < w; ++x) grown[size_t(x)] = std::max(grown[size_t(x)], src[x]);
    }
    for (int x = 0; x < w; ++x) {
      float af = cover[size_t(y) * w + x];
      float ao = grown[size_t(x)];
      ao *= outline.a;
      float a = af + ao * (1.0f - af);
      Color c(0, 0, 0, 0);
      if (a > 0.0f) {
        c.r = (fill.r * af + outline.r * ao * (1.0f - af)) / a;
        c.g = (fill.g * af + outline.g * ao * (1.0f - af)) / a;
        c.b = (fill.b * af + outline.b * ao * (1.0f - af)) / a;
        c.a = a;
      }
      uint8_t* p = px.data() + (size_t(y) * w + x) * 4;
      p[0] = engine::ColorByte(c.r);
      p[1] = engine::ColorByte(c.g);
      p[2] = engine::ColorByte(c.b);
      p[3] = engine::ColorByte(c.a);
    }
  }
}

}  // namespace

std::shared_ptr<Sprite> OutlinedTextSprite(const std::string& text, float pixelHeight,
                                           const Color& fill, const Color& outline,
                                           int outlineWidth) {
  const int r = std::max(0, outlineWidth);
  const engine::TextureSize size = engine::Font::Default().RenderSize(text, pixelHeight, r + 1);
  auto out = Texture2D::Painted(size.width, size.height,
                                [text, pixelHeight, fill, outline, r](Texture2D& t) {
                                  PaintOutlinedText(t, text, pixelHeight, fill, outline, r);
                                });
  out->filter = engine::TextureFilter::Linear;
  out->repeat = false;
  auto sprite = Sprite::FromTexture(out, 100.0f);
  sprite->name = text;
  return sprite;
}

std::shared_ptr<game::SpriteList> DigitSpriteList() {
  static const std::shared_ptr<game::SpriteList> list = [] {
    auto l = std::make_shared<game::SpriteList>();
    const Color fill = Color::White();
    const Color outline(0.1f, 0.12f, 0.2f, 1.0f);
    for (int d = 0; d <= 9; ++d) {
      l->m_Sprites.push_back(OutlinedTextSprite(std::to_string(d), 96.0f, fill, outline, 7));
    }
    // The blank: a space from the same font, as wide as its advance and fully clear.
    l->m_Sprites.push_back(OutlinedTextSprite(" ", 96.0f, fill, outline, 7));
    return l;
  }();
  return list;
}

}  // namespace content
