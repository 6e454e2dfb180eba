// The smaller levels a texture is drawn from: halved level by level down to one texel, whatever
// the sizes, with an edge keeping its colour.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/render/mipmaps.h"

namespace {

using Texel = std::array<int, 4>;

Texel At(const std::vector<uint8_t>& px, int width, int x, int y) {
  const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 4;
  return {px[i], px[i + 1], px[i + 2], px[i + 3]};
}

TEST(Mipmaps, AnEdgeKeepsItsColourWhenHalved) {
  // Two columns of opaque red beside two of clear black, or of clear white (4 x 2): the level
  // below is red where the red was, and red at no alpha beside it, not a darker or paler red.
  for (uint8_t clear : {uint8_t(0), uint8_t(255)}) {
    SCOPED_TRACE(int(clear));
    const uint8_t r[4] = {255, 0, 0, 255}, c[4] = {clear, clear, clear, 0};
    std::vector<uint8_t> in;
    for (int y = 0; y < 2; ++y)
      for (const uint8_t* t : {r, r, c, c}) in.insert(in.end(), t, t + 4);
    std::vector<uint8_t> half;
    int w = 0, h = 0;
    engine::HalveTexels(in.data(), 4, 2, half, w, h);
    ASSERT_EQ(w, 2);
    ASSERT_EQ(h, 1);
    EXPECT_EQ(At(half, 2, 0, 0), (Texel{255, 0, 0, 255}));
    EXPECT_EQ(At(half, 2, 1, 0), (Texel{255, 0, 0, 0}));
    // Half of each, mixed in one texel: red at half alpha.
    const std::vector<uint8_t> mixed = {255, 0, 0, 255, clear, clear, clear, 0,
                                        255, 0, 0, 255, clear, clear, clear, 0};
    engine::HalveTexels(mixed.data(), 2, 2, half, w, h);
    EXPECT_EQ(At(half, 1, 0, 0), (Texel{255, 0, 0, 128}));
  }
}

TEST(Mipmaps, AnySizeHalvesDownToOneTexel) {
  struct Case {
    int width, height, levels;
  };
  // Powers of two, odd sizes (the screens' pictures), thin strips and a single texel.
  for (Case c : {Case{64, 64, 7}, Case{855, 394, 10}, Case{45, 112, 7}, Case{64, 8, 7},
                 Case{1, 5, 3}, Case{3, 1, 2}, Case{1, 1, 1}}) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    // One colour, a third of it clear black: every level keeps the colour, to the last texel.
    std::vector<uint8_t> px(size_t(c.width) * size_t(c.height) * 4);
    int coloured = 0;
    for (size_t i = 0; i < px.size(); i += 4) {
      const bool clear = (i / 4) % 3 == 0;
      coloured += clear ? 0 : 1;
      px[i] = clear ? 0 : 90;
      px[i + 1] = clear ? 0 : 180;
      px[i + 2] = clear ? 0 : 30;
      px[i + 3] = clear ? 0 : 255;
    }
    int w = c.width, h = c.height, levels = 1;
    std::vector<uint8_t> next;
    while (w > 1 || h > 1) {
      const int ow = w, oh = h;
      engine::HalveTexels(px.data(), w, h, next, w, h);
      EXPECT_EQ(w, std::max(ow / 2, 1));
      EXPECT_EQ(h, std::max(oh / 2, 1));
      ASSERT_EQ(next.size(), size_t(w) * size_t(h) * 4);
      px.swap(next);
      ++levels;
    }
    EXPECT_EQ(levels, c.levels);
    // The colour, with about as much alpha as the picture has of it.
    const Texel t = At(px, 1, 0, 0);
    EXPECT_NEAR(t[3], 255.0 * coloured / (c.width * c.height), 8);
    if (t[3] > 0) {
      EXPECT_EQ(t, (Texel{90, 180, 30, t[3]}));
    }
  }
}

TEST(Mipmaps, TheLastTexelOfAnOddRowTakesInThree) {
  // 5 x 1: the texels below cover 0-1 and 2-4.
  const std::vector<uint8_t> in = {0, 0,   0,  255, 30, 0,   0,   255, 60, 0,
                                   0, 255, 90, 0,   0,  255, 120, 0,   0,  255};
  std::vector<uint8_t> out;
  int w = 0, h = 0;
  engine::HalveTexels(in.data(), 5, 1, out, w, h);
  ASSERT_EQ(w, 2);
  ASSERT_EQ(h, 1);
  EXPECT_EQ(out[0], 15);
  EXPECT_EQ(out[4], 90);
}

}  // namespace
