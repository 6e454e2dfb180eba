/*
 * Turns UTF-8 text into glyph images with stb_truetype. Text passes through DecodeUtf8,
 * Font::Resolve and BreakLines, then takes one of two ways: Layout places quads that point into
 * the pages of a FontAtlas, while PlaceBitmap and Draw render a whole string into a texture of its
 * own. A Font keeps a limited number of atlases, keyed by rounded pixel height, and an atlas
 * rasterises a glyph when it is first asked for. Layout boxes and texture rows have y up; the
 * placements for Draw have y down, so the rows are flipped when pixels are written.
 */
#include "engine/render/font.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "embedded_fonts.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STB_TRUETYPE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_truetype.h>
#pragma GCC diagnostic pop

namespace engine {

namespace {

// Stands in both for malformed UTF-8 and for characters the font lacks, if the font has a glyph
// for it.
constexpr uint32_t kReplacement = 0xFFFD;

// The range is half open, and a space at which the text was wrapped lies outside it. The width
// includes kerning.
struct Line {
  size_t begin = 0, end = 0;  // into the resolved code points
  float width = 0.0f;
};

// A tab counts too, since Resolve has already made it a space. A no-break space (U+00A0) does not,
// so it holds words together.
bool IsBreakable(uint32_t c) { return c == ' '; }

}  // namespace

// Never fails: a malformed sequence becomes one replacement character and decoding goes on behind
// it. For example E2 82 41 gives U+FFFD and then 'A', because only the bytes that really continue
// the sequence are consumed.
std::vector<uint32_t> DecodeUtf8(std::string_view s) {
  std::vector<uint32_t> out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    int extra = 0;
    // The smallest value that needs this sequence length. Anything lower is an overlong form: C0
    // 80 decodes to 0, below 0x80, and is replaced.
    uint32_t cp = 0, min = 0;
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    } else if ((b & 0xE0) == 0xC0) {
      extra = 1, cp = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2, cp = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3, cp = b & 0x07, min = 0x10000;
    } else {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    size_t k = 0;  // continuation bytes present
    while (k < static_cast<size_t>(extra) && i + 1 + k < s.size() &&
           (static_cast<unsigned char>(s[i + 1 + k]) & 0xC0) == 0x80) {
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + 1 + k]) & 0x3F);
      ++k;
    }
    // Besides cut-off and overlong sequences this rejects values past the end of Unicode and the
    // surrogates, which are not characters by themselves.
    if (k < static_cast<size_t>(extra) || cp < min || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(kReplacement);
      i += 1 + k;
      continue;
    }
    out.push_back(cp);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

// stbtt_fontinfo refers to the font bytes instead of copying them, so they must stay in place as
// long as the font. `owned` holds them for FromBytes and stays empty for the built-in font, whose
// bytes are part of the program.
struct Font::Impl {
  std::vector<uint8_t> owned;
  const uint8_t* data = nullptr;
  stbtt_fontinfo info{};
  int ascent = 0, descent = 0, lineGap = 0;  // font units; descent negative

  // Maps ascent minus descent to px, so a size here is not the em size. With ascent 1900 and
  // descent -500, 24 px gives 24 / 2400 = 0.01, and the ascent is 19 px.
  float Scale(float px) const { return stbtt_ScaleForPixelHeight(&info, px); }
  bool Init(const uint8_t* bytes, size_t size, std::string* error) {
    data = bytes;
    int offset = size >= 12 ? stbtt_GetFontOffsetForIndex(data, 0) : -1;
    if (offset < 0 || !stbtt_InitFont(&info, data, offset)) {
      if (error) *error = "not a TrueType font";
      return false;
    }
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
    // This sum is the divisor in Scale, so it must be positive before any size is computed.
    if (ascent - descent <= 0) {
      if (error) *error = "the font has no vertical metrics";
      return false;
    }
    return true;
  }
};

Font::Font() : impl_(std::make_unique<Impl>()) {}
Font::~Font() = default;

// Built on the first call and never destroyed, so the reference stays good until the program ends,
// even while other statics are torn down. Throws if the embedded font can't be found or read.
Font& Font::Default() {
  static Font* font = [] {
    const embedded_fonts::File* f = embedded_fonts::Find("DejaVuSans-Bold.ttf");
    if (!f) throw std::runtime_error("the built-in font is missing from the program");
    auto* fnt = new Font();
    std::string error;
    if (!fnt->impl_->Init(f->data, f->size, &error))
      throw std::runtime_error("the built-in font is broken: " + error);
    return fnt;
  }();
  return *font;
}

// Copies the bytes, so the caller may free its own afterwards. On failure returns null and fills
// `error` if one is given.
std::unique_ptr<Font> Font::FromBytes(const uint8_t* data, size_t size, std::string* error) {
  if (!data || size < 12) {
    if (error) *error = "not a TrueType font (too short)";
    return nullptr;
  }
  std::unique_ptr<Font> f(new Font());
  // The copy comes before Init, which must be given the address that the font keeps using.
  f->impl_->owned.assign(data, data + size);
  if (!f->impl_->Init(f->impl_->owned.data(), size, error)) return nullptr;
  return f;
}

// Index 0 is the font's "missing glyph" box, hence not a hit.
bool Font::HasGlyph(uint32_t cp) const {
  return stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(cp)) != 0;
}

// Chooses what is drawn for a code point: a tab becomes a space, other control characters become
// 0, which the layout loops skip, and a missing glyph becomes U+FFFD or else '?'. A newline would
// become 0 as well, so ResolveAll keeps it away from here.
uint32_t Font::Resolve(uint32_t cp) const {
  if (cp == '\t') return ' ';
  if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return 0;
  if (HasGlyph(cp)) return cp;
  if (HasGlyph(kReplacement)) return kReplacement;
  return '?';
}

float Font::Ascent(float px) const { return impl_->ascent * impl_->Scale(px); }
// The font stores the descent as a negative number; callers get a positive distance below the
// baseline.
float Font::Descent(float px) const { return -impl_->descent * impl_->Scale(px); }
float Font::LineHeight(float px) const {
  return (impl_->ascent - impl_->descent + impl_->lineGap) * impl_->Scale(px);
}

// Not rounded; Layout rounds only where a glyph is drawn, so the fractions don't add up to an
// error along the line.
float Font::Advance(uint32_t cp, float px) const {
  int advance = 0, bearing = 0;
  stbtt_GetCodepointHMetrics(&impl_->info, static_cast<int>(cp), &advance, &bearing);
  return advance * impl_->Scale(px);
}

float Font::Kerning(uint32_t a, uint32_t b, float px) const {
  return stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(a), static_cast<int>(b)) *
         impl_->Scale(px);
}

// The top of '0' above the baseline, or 70% of the ascent if the font has no outline for it.
float Font::FigureHeight(float px) const {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (!stbtt_GetCodepointBox(&impl_->info, '0', &x0, &y0, &x1, &y1)) return Ascent(px) * 0.7f;
  return y1 * impl_->Scale(px);
}

namespace {

// Splits resolved code points (0 = skip, '\n' = line break) into lines.
std::vector<Line> BreakLines(const Font& font, const std::vector<uint32_t>& cps, float px,
                             float maxWidth) {
  // Skipped code points (0) leave `prev` alone, so the characters on both sides of one are still
  // kerned as a pair. Layout walks the line the same way, which keeps its pen in step with these
  // widths.
  auto width = [&](size_t b, size_t e) {
    float w = 0.0f;
    uint32_t prev = 0;
    for (size_t i = b; i < e; ++i) {
      uint32_t c = cps[i];
      if (c == 0) continue;
      if (prev) w += font.Kerning(prev, c, px);
      w += font.Advance(c, px);
      prev = c;
    }
    return w;
  };
  std::vector<Line> lines;
  // Empty text has no lines and thus no height, while a lone "\n" gives two empty lines.
  if (cps.empty()) return lines;
  size_t start = 0;
  auto push = [&](size_t b, size_t e) { lines.push_back({b, e, width(b, e)}); };
  // Runs one step past the end, so that the end of the text closes the last line as a newline
  // would.
  for (size_t i = 0; i <= cps.size(); ++i) {
    if (i == cps.size() || cps[i] == '\n') {
      if (maxWidth <= 0.0f) {
        push(start, i);
      } else {
        // Greedy wrap of [start, i).
        size_t b = start;
        // Each pass takes one line from b. With glyphs 10 wide, no kerning and maxWidth 35, "aa
        // bb" reaches 40 at the first 'b', goes back to the space, pushes "aa" and starts again at
        // "bb".
        while (true) {
          size_t e = b, lastSpace = SIZE_MAX;
          while (e < i) {
            if (IsBreakable(cps[e])) lastSpace = e;
            // The first character is taken even if it is too wide, or the loop would never
            // advance. Spaces may hang over the edge, so only a visible character forces a break.
            if (width(b, e + 1) > maxWidth && e > b && !IsBreakable(cps[e])) break;
            ++e;
          }
          if (e >= i) {
            push(b, i);
            break;
          }
          // A space at b itself doesn't count, as it would give an empty line. Without a usable
          // space the word is cut before the character that did not fit.
          if (lastSpace != SIZE_MAX && lastSpace > b) {
            push(b, lastSpace);
            b = lastSpace + 1;
          } else {
            push(b, e);
            b = e;
          }
          while (b < i && IsBreakable(cps[b])) ++b;
          if (b >= i) break;
        }
      }
      start = i + 1;
    }
  }
  return lines;
}

// Replaces in place and removes nothing, so the line ranges index this same vector. '\r' becomes
// 0, which makes "\r\n" a single line break.
std::vector<uint32_t> ResolveAll(const Font& font, std::string_view text,
                                 uint32_t (Font::*resolve)(uint32_t) const) {
  std::vector<uint32_t> cps = DecodeUtf8(text);
  for (uint32_t& c : cps) {
    if (c == '\n') continue;
    if (c == '\r') {
      c = 0;
      continue;
    }
    c = (font.*resolve)(c);
  }
  return cps;
}

// The spacing stretches only the steps between baselines. Ascent plus descent equals px, so three
// lines are px + 2 * LineHeight * spacing high.
float BlockHeight(const Font& f, float px, int lines, float spacing) {
  if (lines <= 0) return 0.0f;
  return f.Ascent(px) + f.Descent(px) + (lines - 1) * f.LineHeight(px) * spacing;
}

}  // namespace

// Goes through the same steps as Layout, so for equal text, size and options it returns Layout's
// `size`.
Vector2 Font::Measure(std::string_view text, float px, const TextLayoutOptions& o) const {
  if (px <= 0.0f) return Vector2(0.0f);
  auto cps = ResolveAll(*this, text, &Font::Resolve);
  auto lines = BreakLines(*this, cps, px, o.maxWidth);
  float w = 0.0f;
  for (const Line& l : lines) w = std::max(w, l.width);
  return {w, BlockHeight(*this, px, static_cast<int>(lines.size()), o.lineSpacing)};
}

// Rounds to coarser steps as sizes grow, so that similar sizes share an atlas: 70 px has step 4,
// 70 / 4 = 17.5 rounds to 18, and the height is 72.
int Font::AtlasHeightFor(float px) {
  float p = std::max(px, 1.0f);
  int step = p <= 32.0f ? 1 : p <= 64.0f ? 2 : p <= 128.0f ? 4 : 16;
  int h = static_cast<int>(std::lround(p / step)) * step;
  return std::clamp(h, 1, kMaxAtlasHeight);
}

// Returns the atlas for this size, making it if needed. A later call with another size may evict
// and destroy it, so the reference should not be kept across calls.
FontAtlas& Font::Atlas(float px) {
  int h = AtlasHeightFor(px);
  auto it = atlases_.find(h);
  if (it == atlases_.end()) {
    // Evicts before inserting, so the new atlas can't be the victim. `uses_` grows with each call,
    // which makes the smallest `lastUse_` the least recently used one.
    if (atlases_.size() >= kMaxAtlases) {
      auto oldest = atlases_.begin();
      for (auto a = atlases_.begin(); a != atlases_.end(); ++a)
        if (a->second->lastUse_ < oldest->second->lastUse_) oldest = a;
      atlases_.erase(oldest);
    }
    it = atlases_.emplace(h, std::unique_ptr<FontAtlas>(new FontAtlas(*this, h))).first;
  }
  it->second->lastUse_ = ++uses_;
  return *it->second;
}

// Wrapping follows o.maxWidth alone; the box only aligns the result, and text may stick out of it.
// Not const, since it may create atlases and glyphs.
TextLayout Font::Layout(std::string_view text, float px, const Rect& box,
                        const TextLayoutOptions& o) {
  TextLayout out;
  if (px <= 0.0f) return out;
  auto cps = ResolveAll(*this, text, &Font::Resolve);
  auto lines = BreakLines(*this, cps, px, o.maxWidth);
  out.lineCount = static_cast<int>(lines.size());
  float blockW = 0.0f;
  for (const Line& l : lines) blockW = std::max(blockW, l.width);
  float blockH = BlockHeight(*this, px, out.lineCount, o.lineSpacing);
  out.size = {blockW, blockH};

  float top = box.yMax();
  // With box.y 0, a box 100 high and a block 40 high, the top is (100 + 40) / 2 = 70 and the block
  // spans 30 to 70.
  if (o.vertical == VerticalAlign::Middle) top = box.y + (box.height + blockH) * 0.5f;
  if (o.vertical == VerticalAlign::Bottom) top = box.y + blockH;
  auto lineX = [&](float w) {
    if (o.horizontal == HorizontalAlign::Center) return box.x + (box.width - w) * 0.5f;
    if (o.horizontal == HorizontalAlign::Right) return box.xMax() - w;
    return box.x;
  };
  float blockX = lineX(blockW);
  out.bounds = {blockX, top - blockH, blockW, blockH};

  FontAtlas& atlas = Atlas(px);
  // Scales from the atlas's rounded height to the wanted one: 70 px drawn from an atlas of 72
  // gives about 0.97. Advances and kerning are computed at px itself and need no scaling.
  float k = px / static_cast<float>(atlas.pixelHeight());
  float inv = 1.0f / static_cast<float>(atlas.pageSize());
  // Whole-number baselines and line starts keep the glyphs sharp on the pixel grid.
  float baseline = std::round(top - Ascent(px));
  float step = LineHeight(px) * o.lineSpacing;
  for (const Line& l : lines) {
    float pen = std::round(lineX(l.width));
    uint32_t prev = 0;
    for (size_t i = l.begin; i < l.end; ++i) {
      uint32_t c = cps[i];
      if (c == 0) continue;
      if (prev) pen += Kerning(prev, c, px);
      const FontAtlas::Glyph& g = atlas.Get(c);
      if (!g.empty) {
        GlyphQuad q;
        q.codepoint = c;
        q.page = g.page;
        // Only the drawn position is rounded; the pen keeps its fraction for the next glyph.
        q.rect = {std::round(pen + g.offset.x * k), baseline + g.offset.y * k, g.texel.width * k,
                  g.texel.height * k};
        q.uv = {g.texel.x * inv, g.texel.y * inv, g.texel.width * inv, g.texel.height * inv};
        out.quads.push_back(q);
      }
      // Glyphs without a quad, such as spaces, still move the pen.
      pen += Advance(c, px);
      prev = c;
    }
    baseline = std::round(baseline - step);
  }
  return out;
}

// Where RenderToTexture puts each glyph and how big its texture is.
struct Font::TextBitmap {
  // x and baseline are the exact pen position, with y down from the block's top. The box x0..y1 is
  // relative to the floored x and the rounded baseline, and Draw must combine them in the same
  // way.
  struct Placed {
    uint32_t cp;
    float x, baseline;
    int x0, y0, x1, y1;
  };
  std::vector<Placed> placed;
  int originX = 0, originY = 0;  // the block's top-left corner in the texture, y down
  int width = 1, height = 1;
};

// Places text without wrapping, each line centred in the block. RenderSize and the two render
// methods all use it, so the same arguments give the same texture size and positions.
Font::TextBitmap Font::PlaceBitmap(std::string_view text, float px, int padding) const {
  padding = std::max(padding, 0);
  px = std::max(px, 1.0f);
  auto cps = ResolveAll(*this, text, &Font::Resolve);
  auto lines = BreakLines(*this, cps, px, 0.0f);
  float blockW = 0.0f;
  for (const Line& l : lines) blockW = std::max(blockW, l.width);
  float blockH = BlockHeight(*this, px, static_cast<int>(lines.size()), 1.0f);
  float scale = impl_->Scale(px);

  // Placements in a frame with y down from the block's top-left; ink may stick out of the box.
  TextBitmap out;
  // Starts from the block itself, so the texture covers the whole block even where the ink is
  // smaller, and grows where ink sticks out.
  float minX = 0.0f, minY = 0.0f, maxX = blockW, maxY = blockH;
  float baseline = Ascent(px);
  for (const Line& l : lines) {
    float pen = (blockW - l.width) * 0.5f;
    uint32_t prev = 0;
    for (size_t i = l.begin; i < l.end; ++i) {
      uint32_t c = cps[i];
      if (c == 0) continue;
      if (prev) pen += Kerning(prev, c, px);
      TextBitmap::Placed p{c, pen, baseline, 0, 0, 0, 0};
      // The fraction of the pen position goes into the rasteriser: a pen at 12.25 draws at column
      // 12 with the outline shifted by 0.25.
      float shift = pen - std::floor(pen);
      stbtt_GetCodepointBitmapBoxSubpixel(&impl_->info, static_cast<int>(c), scale, scale, shift,
                                          0.0f, &p.x0, &p.y0, &p.x1, &p.y1);
      if (p.x1 > p.x0 && p.y1 > p.y0) {
        float gx = std::floor(pen) + p.x0, gy = std::round(baseline) + p.y0;
        minX = std::min(minX, gx);
        minY = std::min(minY, gy);
        maxX = std::max(maxX, gx + (p.x1 - p.x0));
        maxY = std::max(maxY, gy + (p.y1 - p.y0));
        out.placed.push_back(p);
      }
      pen += Advance(c, px);
      prev = c;
    }
    baseline += LineHeight(px);
  }
  // minX is at most 0. Ink that starts at -2 with padding 1 gives an origin of 3, which puts that
  // ink at column 1, right after the padding.
  out.originX = padding - static_cast<int>(std::floor(minX));
  out.originY = padding - static_cast<int>(std::floor(minY));
  int w = static_cast<int>(std::ceil(maxX - std::floor(minX))) + 2 * padding;
  int h = static_cast<int>(std::ceil(maxY - std::floor(minY))) + 2 * padding;
  // Empty text without padding still gets a 1 x 1 texture.
  out.width = std::max(w, 1);
  out.height = std::max(h, 1);
  return out;
}

TextureSize Font::RenderSize(std::string_view text, float px, int padding) const {
  TextBitmap b = PlaceBitmap(text, px, padding);
  return {b.width, b.height};
}

std::shared_ptr<Texture2D> Font::RenderToTexture(std::string_view text, float px,
                                                 const Color& color, int padding) const {
  const TextBitmap b = PlaceBitmap(text, px, padding);
  auto tex = std::make_shared<Texture2D>(b.width, b.height);
  tex->filter = TextureFilter::Linear;
  tex->repeat = false;
  Draw(b, *tex, px, color);
  return tex;
}

// The texture should have the size RenderSize gives for the same text, size and padding. In a
// smaller one the glyphs are clipped at the right and bottom.
void Font::RenderInto(Texture2D& texture, std::string_view text, float px, const Color& color,
                      int padding) const {
  Draw(PlaceBitmap(text, px, padding), texture, px, color);
}

// Overwrites every pixel of the texture. px must be the value the placements were made with,
// because the glyph boxes depend on the scale.
void Font::Draw(const TextBitmap& b, Texture2D& tex, float px, const Color& color) const {
  px = std::max(px, 1.0f);
  const float scale = impl_->Scale(px);
  std::vector<uint8_t> coverage(static_cast<size_t>(tex.width()) * tex.height(), 0);
  std::vector<uint8_t> bitmap;
  for (const TextBitmap::Placed& p : b.placed) {
    int gw = p.x1 - p.x0, gh = p.y1 - p.y0;
    bitmap.assign(static_cast<size_t>(gw) * gh, 0);
    float shift = p.x - std::floor(p.x);
    stbtt_MakeCodepointBitmapSubpixel(&impl_->info, bitmap.data(), gw, gh, gw, scale, scale, shift,
                                      0.0f, static_cast<int>(p.cp));
    int ox = b.originX + static_cast<int>(std::floor(p.x)) + p.x0;
    int oy = b.originY + static_cast<int>(std::round(p.baseline)) + p.y0;
    for (int y = 0; y < gh; ++y) {
      int ty = oy + y;
      if (ty < 0 || ty >= tex.height()) continue;
      for (int x = 0; x < gw; ++x) {
        int tx = ox + x;
        if (tx < 0 || tx >= tex.width()) continue;
        uint8_t& dst = coverage[static_cast<size_t>(ty) * tex.width() + tx];
        // Neighbouring glyph boxes can overlap; taking the maximum keeps the empty part of one
        // from erasing the ink of the other.
        dst = std::max(dst, bitmap[static_cast<size_t>(y) * gw + x]);
      }
    }
  }
  uint8_t r = ColorByte(color.r), g = ColorByte(color.g), bl = ColorByte(color.b);
  float a = math::Clamp01(color.a);
  auto& px8 = tex.pixels();
  for (int y = 0; y < tex.height(); ++y) {
    int row = tex.height() - 1 - y;  // texture rows run bottom-up
    for (int x = 0; x < tex.width(); ++x) {
      size_t i = (static_cast<size_t>(row) * tex.width() + x) * 4;
      // Transparent pixels get the text colour as well, so linear filtering doesn't mix another
      // colour into the edges. Only alpha carries the shape.
      px8[i] = r;
      px8[i + 1] = g;
      px8[i + 2] = bl;
      uint8_t cover = coverage[static_cast<size_t>(y) * tex.width() + x];
      px8[i + 3] = a >= 1.0f ? cover : static_cast<uint8_t>(std::lround(cover * a));
    }
  }
}

// ---------------------------------------------------------------- atlas

FontAtlas::FontAtlas(const Font& font, int pixelHeight)
    : font_(font),
      pixelHeight_(pixelHeight),
      // A page holds a few dozen glyphs at least; the screens use a handful of letters at each
      // size, and a page is made, cleared and uploaded whole.
      pageSize_(pixelHeight <= 24    ? 256
                : pixelHeight <= 128 ? 512
                                     : 1024) {}

// Starts an empty page and puts the pen at its top left. Earlier pages stay in the list, since
// cached glyphs refer to them by index. Here and in Get only alpha is written.
void FontAtlas::NewPage() {
  auto page = std::make_shared<Texture2D>(pageSize_, pageSize_);
  page->filter = TextureFilter::Linear;
  page->repeat = false;
  auto& p = page->pixels();
  for (size_t i = 3; i < p.size(); i += 4) p[i] = 0;
  pages_.push_back(std::move(page));
  penX_ = penY_ = rowHeight_ = 0;
}

// Rasterises a glyph on its first request and caches the entry either way, so blank glyphs are
// measured only once too.
const FontAtlas::Glyph& FontAtlas::Get(uint32_t cp) {
  constexpr int kBorder = 2;
  auto it = glyphs_.find(cp);
  if (it != glyphs_.end()) return it->second;
  Glyph g;
  const stbtt_fontinfo& info = font_.impl_->info;
  float scale = font_.impl_->Scale(static_cast<float>(pixelHeight_));
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetCodepointBitmapBox(&info, static_cast<int>(cp), scale, scale, &x0, &y0, &x1, &y1);
  int w = x1 - x0, h = y1 - y0;
  // Glyphs without ink, or too big for a page with their border, are not packed: on a page of 256
  // the limit is 252 texels each way.
  if (w > 0 && h > 0 && w + 2 * kBorder <= pageSize_ && h + 2 * kBorder <= pageSize_) {
    // Transparent texels around each glyph keep filtering from bleeding one glyph into the next,
    // also in the page's smaller levels (a label drawn smaller than its atlas height).
    if (pages_.empty()) NewPage();
    // Glyphs fill rows from left to right. On a page of 256, glyphs 20 wide take 24 each; ten end
    // at 240, and the eleventh would reach 264, so it opens a row below the tallest of the last
    // one.
    if (penX_ + w + 2 * kBorder > pageSize_) {
      penX_ = 0;
      penY_ += rowHeight_;
      rowHeight_ = 0;
    }
    // Checked after the row change, which may have moved penY_ too far down for this glyph.
    if (penY_ + h + 2 * kBorder > pageSize_) NewPage();
    std::vector<uint8_t> bitmap(static_cast<size_t>(w) * h);
    stbtt_MakeCodepointBitmap(&info, bitmap.data(), w, h, w, scale, scale, static_cast<int>(cp));
    Texture2D& page = *pages_.back();
    auto& px = page.pixels();
    int left = penX_ + kBorder, topRow = penY_ + kBorder;  // from the top of the page
    for (int y = 0; y < h; ++y) {
      int row = pageSize_ - 1 - (topRow + y);
      for (int x = 0; x < w; ++x)
        px[(static_cast<size_t>(row) * pageSize_ + left + x) * 4 + 3] =
            bitmap[static_cast<size_t>(y) * w + x];
    }
    page.Touch();
    g.page = static_cast<int>(pages_.size()) - 1;
    // The rectangle's y is its lowest row: with page size 256, topRow 2 and height 10 it is 244,
    // the row where the loop above put the glyph's last line.
    g.texel = {float(left), float(pageSize_ - topRow - h), float(w), float(h)};
    // stb's box has y down from the baseline, so -y1 is the glyph's bottom edge with y up, for
    // example -3 for a tail 3 below the baseline.
    g.offset = {float(x0), float(-y1)};
    g.empty = false;
    penX_ += w + 2 * kBorder;
    rowHeight_ = std::max(rowHeight_, h + 2 * kBorder);
  }
  return glyphs_.emplace(cp, g).first->second;
}

// Makes a sprite whose pivot is the middle of the figures' height, not of the texture, so that
// numbers look centred. The size is computed now, while the pixels are left to the painter, which
// captures its arguments by value.
std::shared_ptr<Sprite> MakeGlyphSprite(const std::string& text, float pixelHeight, Color color) {
  Font& font = Font::Default();
  constexpr int kPadding = 1;
  const TextureSize size = font.RenderSize(text, pixelHeight, kPadding);
  // The built-in font lives as long as the program, so the texture can draw it whenever.
  auto texture =
      Texture2D::Painted(size.width, size.height, [text, pixelHeight, color](Texture2D& t) {
        Font::Default().RenderInto(t, text, pixelHeight, color, kPadding);
      });
  texture->filter = TextureFilter::Linear;
  texture->repeat = false;
  auto sprite = Sprite::FromTexture(std::move(texture));
  sprite->name = text;
  // The last line's baseline, from the texture's bottom (ink below the descender would push it
  // up; the figures have none).
  int lines = std::max(1, static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1);
  float h = float(size.height);
  float baseline = kPadding + font.Descent(pixelHeight);
  // The middle of the first and last baselines plus half a figure. One line with padding 1,
  // descent 5 and figures 16 high gives 1 + 5 + 8 = 14 above the bottom.
  float middle = baseline + (lines - 1) * font.LineHeight(pixelHeight) * 0.5f +
                 font.FigureHeight(pixelHeight) * 0.5f;
  sprite->pivot = {0.5f, math::Clamp01(middle / h)};
  return sprite;
}

}  // namespace engine
