// The texels a texture goes to the GPU with: premultiplied by their alpha, and halved level by
// level down to one texel, whatever the sizes.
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

TEST(Mipmaps, PremultipliedTexelsWeighColourByAlpha) {
  const std::vector<uint8_t> in = {255, 128, 0,   255,  // opaque: as it is
                                   255, 255, 255, 0,    // clear white: nothing
                                   200, 100, 50,  128,  // half: half of each colour
                                   255, 255, 255, 1};
  std::vector<uint8_t> out;
  engine::PremultiplyAlpha(in.data(), 4, out);
  EXPECT_EQ(out,
            (std::vector<uint8_t>{255, 128, 0, 255, 0, 0, 0, 0, 100, 50, 25, 128, 1, 1, 1, 1}));
}

TEST(Mipmaps, AnEdgeKeepsItsColourWhenHalved) {
  // Opaque red beside clear black and beside clear white: the level below is red at half its
  // alpha either way, not a darker or a paler red.
  for (uint8_t clear : {uint8_t(0), uint8_t(255)}) {
    const std::vector<uint8_t> in = {255, 0, 0, 255, clear, clear, clear, 0,
                                     255, 0, 0, 255, clear, clear, clear, 0};
    std::vector<uint8_t> pm, half;
    engine::PremultiplyAlpha(in.data(), 4, pm);
    int w = 0, h = 0;
    engine::HalveTexels(pm.data(), 2, 2, half, w, h);
    ASSERT_EQ(w, 1);
    ASSERT_EQ(h, 1);
    const Texel t = At(half, 1, 0, 0);
    // Divided back out, as the shaders do.
    EXPECT_EQ(t[3], 128);
    EXPECT_NEAR(t[0] * 255.0 / t[3], 255.0, 2.0);
    EXPECT_EQ(t[1], 0);
    EXPECT_EQ(t[2], 0);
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
    // One colour all over, a third clear: every level keeps it, to the last texel.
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
    const Texel t = At(px, 1, 0, 0);
    // The colour, with as much alpha as the picture has of it.
    EXPECT_NEAR(t[3], 255.0 * coloured / (c.width * c.height), 8);
    if (t[3] > 0) {
      EXPECT_NEAR(t[1] * 255.0 / t[3], 180, 6);
      EXPECT_NEAR(t[0] * 255.0 / t[3], 90, 6);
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
