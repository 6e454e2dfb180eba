// Textures: one painted by a recipe keeps its size and settings but has no pixels until
// something needs them, then paints once; and colour channels become bytes as std::lround would
// round them.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/render/model.h"

using namespace engine;

namespace {

TEST(Texture, APaintedTextureHasNoPixelsUntilTheyAreNeededAndPaintsOnce) {
  // Each way of needing the pixels paints them, once, before it acts.
  struct Use {
    const char* what;
    void (*use)(Texture2D&);
  };
  const Use uses[] = {
      {"pixels()", [](Texture2D& t) { EXPECT_EQ(t.pixels()[(1 * 3 + 2) * 4], 255); }},
      {"const pixels()",
       [](Texture2D& t) { EXPECT_EQ(static_cast<const Texture2D&>(t).pixels()[0], 10); }},
      {"GetPixel", [](Texture2D& t) { EXPECT_NEAR(t.GetPixel(0, 0).r, 10 / 255.0f, 1e-6f); }},
      {"SetPixel",
       [](Texture2D& t) {
         t.SetPixel(1, 0, Color(0, 0, 0, 1));
         EXPECT_EQ(t.pixels()[0], 10);  // the painted texel beside it is still there
         EXPECT_EQ(t.pixels()[4], 0);
       }},
  };
  for (const Use& u : uses) {
    SCOPED_TRACE(u.what);
    int painted = 0;
    auto t = Texture2D::Painted(3, 2, [&painted](Texture2D& tex) {
      ++painted;
      // Given white and opaque; what it reads of itself paints nothing again.
      EXPECT_EQ(tex.GetPixel(2, 1).a, 1.0f);
      tex.pixels()[0] = 10;
    });
    t->filter = TextureFilter::Nearest;
    t->repeat = false;
    EXPECT_EQ(t->width(), 3);
    EXPECT_EQ(t->height(), 2);
    EXPECT_FALSE(t->pixelsMade());
    EXPECT_EQ(painted, 0);
    u.use(*t);
    EXPECT_TRUE(t->pixelsMade());
    EXPECT_EQ(t->pixels().size(), 3u * 2u * 4u);
    t->GetPixel(0, 0);
    EXPECT_EQ(painted, 1);
    EXPECT_EQ(t->filter, TextureFilter::Nearest);
  }
  // Without a recipe it is a plain white texture; sizes are at least 1.
  auto plain = Texture2D::Painted(0, 2, nullptr);
  EXPECT_TRUE(plain->pixelsMade());
  EXPECT_EQ(plain->width(), 1);
  EXPECT_EQ(plain->GetPixel(0, 1).g, 1.0f);
}

TEST(Texture, ColourBytesRoundAsLroundDoesAndClampWithNaNAsZero) {
  const float below = std::nextafter(0.5f / 255.0f, 0.0f);
  const float values[] = {-1.0f,         0.0f, below,  0.5f / 255.0f,
                          1.5f / 255.0f, 0.2f, 0.5f,   std::nextafter(1.0f, 0.0f),
                          1.0f,          2.0f, 1e-30f, std::numeric_limits<float>::infinity()};
  for (float f : values) {
    SCOPED_TRACE(f);
    const float c = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
    EXPECT_EQ(ColorByte(f), static_cast<uint8_t>(std::lround(c * 255.0f)));
  }
  EXPECT_EQ(ColorByte(std::nanf("")), 0);
  EXPECT_EQ(ColorByte(-std::numeric_limits<float>::infinity()), 0);
}

}  // namespace
