// The built-in font: decoding, measuring, layout, atlases and text sprites (no GPU needed).
#include "engine/render/font.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::Color;
using engine::DecodeUtf8;
using engine::Font;
using engine::Rect;
using engine::TextLayoutOptions;
using engine::Texture2D;

// Ink extent of a texture's alpha: columns and rows that hold any coverage (rows bottom-up).
struct Ink {
  int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
  bool any() const { return maxX >= 0; }
};
Ink InkOf(const Texture2D& t, int x0, int y0, int w, int h) {
  Ink ink;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x)
      if (t.pixels()[(static_cast<size_t>(y) * t.width() + x) * 4 + 3] > 64) {
        ink.minX = std::min(ink.minX, x), ink.maxX = std::max(ink.maxX, x);
        ink.minY = std::min(ink.minY, y), ink.maxY = std::max(ink.maxY, y);
      }
  return ink;
}
int InkInRow(const Texture2D& t, int y) {
  int n = 0;
  for (int x = 0; x < t.width(); ++x)
    n += t.pixels()[(static_cast<size_t>(y) * t.width() + x) * 4 + 3] > 128;
  return n;
}

TEST(Utf8, DecodesAndReplacesMalformedSequences) {
  struct Case {
    std::string in;
    std::vector<uint32_t> out;
  } cases[] = {
      {"Ab", {'A', 'b'}},
      {"\xC3\xA9", {0xE9}},
      {"\xE2\x82\xAC!", {0x20AC, '!'}},
      {"\xF0\x9F\x98\x80", {0x1F600}},
      {"a\xE2\x82", {'a', 0xFFFD}},          // cut short at the end
      {"\xFFx", {0xFFFD, 'x'}},              // not a lead byte
      {"\xC0\xAF", {0xFFFD}},                // overlong '/'
      {"\xED\xA0\x80", {0xFFFD}},            // a surrogate
      {"\xE2(\xA1", {0xFFFD, '(', 0xFFFD}},  // a lead byte without its continuation
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeUtf8(c.in), c.out) << c.in;
}

TEST(Font, CarriesTheGameCharactersAndKerning) {
  Font& f = Font::Default();
  for (uint32_t c = 0x20; c < 0x7F; ++c) EXPECT_TRUE(f.HasGlyph(c)) << c;
  for (uint32_t c : {0xE9u, 0xD7u, 0x2026u, 0x20ACu, 0xFFFDu}) EXPECT_TRUE(f.HasGlyph(c)) << c;
  // The cut-down font keeps the kerning pairs between the glyphs it keeps.
  EXPECT_LT(f.Kerning('A', 'V', 64.0f), -1.0f);
  EXPECT_LT(f.Measure("AV", 64.0f).x, f.Advance('A', 64.0f) + f.Advance('V', 64.0f) - 1.0f);
  // Sizes are line boxes without the gap.
  EXPECT_NEAR(f.Ascent(100.0f) + f.Descent(100.0f), 100.0f, 0.01f);
  EXPECT_GE(f.LineHeight(100.0f), 100.0f);
}

TEST(Font, RejectsBytesThatAreNotAFont) {
  std::string error;
  const uint8_t junk[] = "definitely not a TrueType font, just text";
  EXPECT_EQ(Font::FromBytes(junk, sizeof junk, &error), nullptr);
  EXPECT_FALSE(error.empty());
  error.clear();
  EXPECT_EQ(Font::FromBytes(junk, 3, &error), nullptr);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(Font::FromBytes(nullptr, 0, nullptr), nullptr);
}

TEST(Font, MeasuresLinesAndWraps) {
  Font& f = Font::Default();
  const float px = 40.0f;
  EXPECT_EQ(f.Measure("", px), engine::Vector2(0.0f));
  EXPECT_EQ(f.Measure("abc", 0.0f), engine::Vector2(0.0f));
  auto one = f.Measure("Level", px);
  auto two = f.Measure("Level\nUp", px);
  EXPECT_FLOAT_EQ(two.x, one.x);  // the wider line
  EXPECT_NEAR(two.y - one.y, f.LineHeight(px), 0.01f);
  EXPECT_NEAR(f.Measure("a\r\nb", px).y, two.y, 0.01f);  // CR LF is one break

  TextLayoutOptions wrap;
  wrap.maxWidth = f.Measure("start the", px).x + 1.0f;
  auto layout = f.Layout("tap to start the game", px, Rect{0, 0, wrap.maxWidth, 500}, wrap);
  EXPECT_EQ(layout.lineCount, 3);  // "tap to" / "start the" / "game"
  for (const auto& q : layout.quads) EXPECT_LE(q.rect.xMax(), wrap.maxWidth + 2.0f);
  // A word wider than the limit breaks between characters instead of overflowing.
  wrap.maxWidth = f.Advance('W', px) * 2.5f;
  auto word = f.Layout("WWWWWW", px, Rect{0, 0, wrap.maxWidth, 500}, wrap);
  EXPECT_EQ(word.lineCount, 3);
  EXPECT_EQ(word.quads.size(), 6u);
}

TEST(Font, PlacesTheBlockByAlignment) {
  Font& f = Font::Default();
  const Rect box{100, 200, 600, 300};
  struct Case {
    engine::HorizontalAlign h;
    engine::VerticalAlign v;
    float cx, cy;  // expected centre of the block, relative to the box's corner
  };
  const float px = 50.0f;
  auto size = f.Measure("Retry", px);
  Case cases[] = {
      {engine::HorizontalAlign::Left, engine::VerticalAlign::Top, size.x / 2, 300 - size.y / 2},
      {engine::HorizontalAlign::Center, engine::VerticalAlign::Middle, 300, 150},
      {engine::HorizontalAlign::Right, engine::VerticalAlign::Bottom, 600 - size.x / 2, size.y / 2},
  };
  for (const Case& c : cases) {
    TextLayoutOptions o;
    o.horizontal = c.h;
    o.vertical = c.v;
    auto l = f.Layout("Retry", px, box, o);
    ASSERT_EQ(l.quads.size(), 5u);
    EXPECT_NEAR(l.bounds.x + l.bounds.width / 2, box.x + c.cx, 0.5f);
    EXPECT_NEAR(l.bounds.y + l.bounds.height / 2, box.y + c.cy, 0.5f);
    // The ink lies inside the block (give or take a pixel of bearing).
    for (const auto& q : l.quads) {
      EXPECT_GE(q.rect.x, l.bounds.x - 2);
      EXPECT_LE(q.rect.xMax(), l.bounds.xMax() + 2);
      EXPECT_GE(q.rect.y, l.bounds.y - 1);
      EXPECT_LE(q.rect.yMax(), l.bounds.yMax() + 1);
    }
  }
}

TEST(Font, AtlasHoldsUprightGlyphsAndMarksChanges) {
  Font& f = Font::Default();
  auto& atlas = f.Atlas(48.0f);
  EXPECT_EQ(atlas.pixelHeight(), 48);
  auto l = f.Layout("T", 48.0f, Rect{0, 0, 200, 100});
  ASSERT_EQ(l.quads.size(), 1u);
  const auto& q = l.quads[0];
  const Texture2D& page = *atlas.pages()[q.page];
  int x0 = int(q.uv.x * page.width()), y0 = int(q.uv.y * page.height());
  int w = int(q.uv.width * page.width()), h = int(q.uv.height * page.height());
  Ink ink = InkOf(page, x0, y0, w, h);
  ASSERT_TRUE(ink.any());
  // The bar of the T is at the top of its rectangle: rows run bottom-up.
  auto rowInk = [&](int y) {
    int n = 0;
    for (int x = x0; x < x0 + w; ++x)
      n += page.pixels()[(size_t(y) * page.width() + x) * 4 + 3] > 128;
    return n;
  };
  EXPECT_GT(rowInk(ink.maxY - 1), 2 * rowInk(ink.minY + 1));
  // A space has no ink; a glyph first drawn later bumps its page's version.
  EXPECT_TRUE(f.Layout(" ", 48.0f, Rect{0, 0, 100, 100}).quads.empty());
  uint32_t before = atlas.pages().back()->version;
  f.Layout("\xC3\x85", 48.0f, Rect{0, 0, 100, 100});  // Å, not drawn at this size yet
  EXPECT_GT(atlas.pages().back()->version, before);
  // Characters the font lacks draw as the replacement glyph rather than vanishing.
  auto cjk = f.Layout("\xE3\x81\x82", 48.0f, Rect{0, 0, 100, 100});
  ASSERT_EQ(cjk.quads.size(), 1u);
  EXPECT_EQ(cjk.quads[0].codepoint, 0xFFFDu);
  // Big text reuses a capped atlas and scales its glyphs up.
  auto big = f.Layout("T", 600.0f, Rect{0, 0, 1000, 1000});
  ASSERT_EQ(big.quads.size(), 1u);
  EXPECT_NEAR(big.quads[0].rect.height / q.rect.height, 600.0f / 48.0f, 0.6f);
}

TEST(Font, TextWhoseSizeAnimatesKeepsFewAtlases) {
  Font& f = Font::Default();
  // A pop-in from nothing to a big title, one size a frame.
  for (float px = 1.0f; px < 300.0f; px += 1.5f) f.Layout("Stage 3", px, Rect{0, 0, 1000, 400});
  EXPECT_LE(f.atlasCount(), Font::kMaxAtlases);
  // The sizes used last are the ones kept: drawing at them again makes no new atlas.
  auto& last = f.Atlas(299.0f);
  size_t pagesBefore = last.pages().size();
  auto again = f.Layout("Stage 3", 299.0f, Rect{0, 0, 1000, 400});
  EXPECT_EQ(&f.Atlas(299.0f), &last);
  EXPECT_EQ(last.pages().size(), pagesBefore);
  EXPECT_EQ(again.quads.size(), 6u);
}

TEST(GlyphSprite, DigitsAreInkedCentredAndOfOneHeight) {
  const Color gold{1.0f, 0.8f, 0.1f, 1.0f};
  int height = -1;
  for (char d = '0'; d <= '9'; ++d) {
    auto s = engine::MakeGlyphSprite(std::string(1, d), 64.0f, gold);
    ASSERT_TRUE(s && s->texture);
    const Texture2D& t = *s->texture;
    if (height < 0) height = t.height();
    EXPECT_EQ(t.height(), height) << d;
    EXPECT_EQ(s->rect.width, float(t.width()));
    Ink ink = InkOf(t, 0, 0, t.width(), t.height());
    ASSERT_TRUE(ink.any()) << d;
    // The pivot is at the digit's middle, so a sprite placed at a point centres on it.
    EXPECT_EQ(s->pivot.x, 0.5f);
    EXPECT_NEAR(s->pivot.y * t.height(), (ink.minY + ink.maxY + 1) / 2.0f, 1.5f) << d;
    EXPECT_NEAR((ink.minX + ink.maxX) / 2.0f, t.width() / 2.0f, t.width() * 0.2f) << d;
    // Coloured like asked; coverage only in alpha.
    Color c = t.GetPixel((ink.minX + ink.maxX) / 2, (ink.minY + ink.maxY) / 2);
    EXPECT_NEAR(c.r, gold.r, 0.01f);
    EXPECT_NEAR(c.g, gold.g, 0.01f);
  }
  // The "7" has its bar on top: the top inked row is wider than the bottom one.
  auto seven = engine::MakeGlyphSprite("7", 64.0f, gold);
  Ink ink = InkOf(*seven->texture, 0, 0, seven->texture->width(), seven->texture->height());
  EXPECT_GT(InkInRow(*seven->texture, ink.maxY - 2), 2 * InkInRow(*seven->texture, ink.minY + 2));
  // A blank is as high as the digits and has no ink at all.
  auto blank = engine::MakeGlyphSprite(" ", 64.0f, gold);
  EXPECT_EQ(blank->texture->height(), height);
  EXPECT_FALSE(
      InkOf(*blank->texture, 0, 0, blank->texture->width(), blank->texture->height()).any());
  // Half-transparent colour halves the coverage.
  auto faint = engine::MakeGlyphSprite("8", 64.0f, Color{1, 1, 1, 0.5f});
  uint8_t maxA = 0;
  for (size_t i = 3; i < faint->texture->pixels().size(); i += 4)
    maxA = std::max(maxA, faint->texture->pixels()[i]);
  EXPECT_NEAR(maxA, 128, 2);
}

TEST(TextTexture, ItsSizeIsKnownBeforeItIsDrawnAndAGlyphSpriteIsDrawnWhenFirstNeeded) {
  struct Case {
    std::string text;
    float px;
    int padding;
  };
  const Case cases[] = {
      {"0", 96.0f, 8},         {"Dumbbell\nDash", 176.0f, 2},
      {"AVAVA", 40.0f, 1},     {"fj\u00e9", 33.3f, 0},
      {" ", 96.0f, 8},         {"", 20.0f, 3},
      {"wide  \n.", 12.5f, 1}, {"x", 0.25f, -2},
  };
  Font& f = Font::Default();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " at " + std::to_string(c.px));
    auto drawn = f.RenderToTexture(c.text, c.px, Color::White(), c.padding);
    engine::TextureSize size = f.RenderSize(c.text, c.px, c.padding);
    EXPECT_EQ(size.width, drawn->width());
    EXPECT_EQ(size.height, drawn->height());
  }
  const Color gold{1.0f, 0.8f, 0.1f, 1.0f};
  auto s = engine::MakeGlyphSprite("42", 64.0f, gold);
  EXPECT_FALSE(s->texture->pixelsMade());
  EXPECT_EQ(s->rect.height, float(s->texture->height()));
  EXPECT_EQ(s->texture->pixels(), f.RenderToTexture("42", 64.0f, gold, 1)->pixels());
}

}  // namespace
