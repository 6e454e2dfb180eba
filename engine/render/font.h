#pragma once
// Text from a TrueType font: measuring, laying out lines, glyph atlases and text drawn into its
// own sprite. No GPU is needed; the GL renderer uploads the atlas pages like any texture.
//
// Sizes are "pixel heights": the distance from the font's highest ascender to its lowest
// descender, in pixels (a line without its line gap). Layout coordinates are pixels with y up,
// like the screen.
//
// The built-in font (Font::Default()) is DejaVu Sans Bold cut down to Latin text (ASCII, Latin-1,
// Latin Extended-A and common punctuation); characters it lacks draw as U+FFFD.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input.h"
#include "engine/math/math.h"
#include "engine/render/model.h"

namespace engine {

// UTF-8 to code points; each malformed byte sequence becomes one U+FFFD.
std::vector<uint32_t> DecodeUtf8(std::string_view text);

enum class HorizontalAlign { Left, Center, Right };
enum class VerticalAlign { Top, Middle, Bottom };

struct TextLayoutOptions {
  HorizontalAlign horizontal = HorizontalAlign::Left;
  VerticalAlign vertical = VerticalAlign::Top;
  // Wrap at spaces so that no line is wider than this (a word wider than it breaks between
  // characters); 0 never wraps. Explicit '\n' always starts a new line.
  float maxWidth = 0.0f;
  float lineSpacing = 1.0f;  // multiplies the font's line height
};

// One glyph to draw: a textured rectangle.
struct GlyphQuad {
  Rect rect;  // pixels, y up
  Rect uv;    // texture coordinates 0..1 in `page` (v up: texture rows run bottom-up)
  int page = 0;
  uint32_t codepoint = 0;
};

struct TextLayout {
  std::vector<GlyphQuad> quads;  // glyphs with ink only (no spaces), in reading order
  Vector2 size{0.0f};            // widest line, height of all lines
  int lineCount = 0;
  Rect bounds;  // the block of lines as placed in the box
};

class Font;

// The eight ways an outline is pushed out from the letters (scaled by its width): across, up and
// down, and the diagonals.
inline constexpr Vector2 kOutlineDirections[8] = {
    {1, 0}, {-1, 0}, {0, 1}, {0, -1}, {0.7f, 0.7f}, {-0.7f, 0.7f}, {0.7f, -0.7f}, {-0.7f, -0.7f}};

// A texture's size in texels.
struct TextureSize {
  int width = 1;
  int height = 1;
};

// The glyphs of one font at one pixel height, rasterised on first use into RGBA pages (white,
// coverage in alpha). Pages are appended when full; existing glyphs never move, and a page's
// `version` is bumped whenever glyphs are added to it.
class FontAtlas {
 public:
  struct Glyph {
    int page = 0;
    Rect texel;            // the bitmap in its page, texels, y up
    Vector2 offset{0.0f};  // bitmap's bottom-left corner from the pen position on the baseline
    bool empty = true;     // no ink (space)
  };

  int pixelHeight() const { return pixelHeight_; }
  int pageSize() const { return pageSize_; }
  const std::vector<std::shared_ptr<Texture2D>>& pages() const { return pages_; }
  const Glyph& Get(uint32_t codepoint);

 private:
  friend class Font;

  FontAtlas(const Font& font, int pixelHeight);
  void NewPage();
  uint64_t lastUse_ = 0;

  const Font& font_;
  int pixelHeight_;
  int pageSize_;
  std::vector<std::shared_ptr<Texture2D>> pages_;
  std::map<uint32_t, Glyph> glyphs_;
  int penX_ = 0, penY_ = 0, rowHeight_ = 0;  // shelf packing, from the top of the page
};

class Font {
 public:
  // The font built into the program. Always available.
  static Font& Default();
  // A font from TrueType bytes (copied); nullptr and a message in `error` when they are not one.
  static std::unique_ptr<Font> FromBytes(const uint8_t* data, size_t size, std::string* error);

  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  bool HasGlyph(uint32_t codepoint) const;
  float Ascent(float pixelHeight) const;      // above the baseline
  float Descent(float pixelHeight) const;     // below the baseline, positive
  float LineHeight(float pixelHeight) const;  // baseline to baseline
  float Advance(uint32_t codepoint, float pixelHeight) const;
  float Kerning(uint32_t left, uint32_t right, float pixelHeight) const;
  // Height of the figures (the digit zero's ink) above the baseline.
  float FigureHeight(float pixelHeight) const;

  // Width of the widest line and height of all lines, as Layout would place them.
  Vector2 Measure(std::string_view text, float pixelHeight,
                  const TextLayoutOptions& options = {}) const;

  // Places the text's glyphs in `box` (pixels, y up) by the alignment of `options`, using the
  // atlas for this size. Glyph rectangles start on whole pixels so small text stays crisp.
  TextLayout Layout(std::string_view text, float pixelHeight, const Rect& box,
                    const TextLayoutOptions& options = {});

  // The atlas for a pixel height. Heights are rounded (finer for small text) and capped at
  // kMaxAtlasHeight; Layout scales glyph rectangles from the atlas's height to the one asked.
  // At most kMaxAtlases are kept: text whose size animates would otherwise make one per size, so
  // making another drops the one used longest ago (its pages go with it, unless still held).
  FontAtlas& Atlas(float pixelHeight);
  static constexpr int kMaxAtlasHeight = 256;
  static constexpr size_t kMaxAtlases = 16;
  static int AtlasHeightFor(float pixelHeight);
  size_t atlasCount() const { return atlases_.size(); }

  // The text drawn into a texture of its own: `color` with the glyphs' coverage in alpha, lines
  // centred, the texture as wide as the widest line and as high as the lines, plus `padding`
  // transparent texels on every side.
  std::shared_ptr<Texture2D> RenderToTexture(std::string_view text, float pixelHeight,
                                             const Color& color, int padding = 1) const;
  // The size of the texture RenderToTexture makes, found without drawing it.
  TextureSize RenderSize(std::string_view text, float pixelHeight, int padding = 1) const;
  // Draws as RenderToTexture does into every pixel of `texture`, which is meant to be of
  // RenderSize's size (text that overhangs a smaller one is cut off at its edges).
  void RenderInto(Texture2D& texture, std::string_view text, float pixelHeight, const Color& color,
                  int padding = 1) const;

 private:
  friend class FontAtlas;
  struct Impl;
  struct TextBitmap;
  Font();
  TextBitmap PlaceBitmap(std::string_view text, float pixelHeight, int padding) const;
  void Draw(const TextBitmap& bitmap, Texture2D& texture, float pixelHeight,
            const Color& color) const;
  uint32_t Resolve(uint32_t codepoint) const;  // the code point drawn for it
  std::unique_ptr<Impl> impl_;
  std::map<int, std::unique_ptr<FontAtlas>> atlases_;
  uint64_t uses_ = 0;
};

// `text` as a sprite of the built-in font (for digits and badges): see Font::RenderToTexture. Its
// texture is painted when first drawn (Texture2D::Painted). The sprite covers the whole texture at
// 100 texels per world unit. Its pivot is centred across, and up the texture at the middle of the
// figures' height (not of the line box, whose descender room would make digits sit high), so that a
// sprite placed at a point centres its digits on it.
std::shared_ptr<Sprite> MakeGlyphSprite(const std::string& text, float pixelHeight, Color color);

}  // namespace engine
