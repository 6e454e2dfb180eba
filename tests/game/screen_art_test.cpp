// The overlays' pictures: a rounded rectangle covers its inside whole at any corner radius, down
// to square corners, and its edges by how much of each texel they take.

#include <gtest/gtest.h>

#include "content/screens/screen_art.h"
#include "engine/engine.h"

using namespace engine;

namespace {

// The alpha of each texel of a 16 x 16 picture with `r` filled at `radius`.
Texture2D Filled(const Rect& r, float radius) {
  content::Picture p(16, 16);
  p.FillRoundedRect(r, radius, Color::White(), Color::White());
  Texture2D t(16, 16);
  p.CopyTo(t);
  return t;
}

TEST(ScreenArt, ARoundedRectangleCoversItsInsideWholeAtAnyRadius) {
  for (float radius : {0.0f, 0.2f, 0.5f, 3.0f}) {
    Texture2D t = Filled({2, 2, 12, 12}, radius);
    EXPECT_FLOAT_EQ(t.GetPixel(8, 8).a, 1.0f) << "radius " << radius;
    EXPECT_FLOAT_EQ(t.GetPixel(2, 8).a, 1.0f) << "the edge's texel, radius " << radius;
    EXPECT_FLOAT_EQ(t.GetPixel(1, 8).a, 0.0f) << "outside, radius " << radius;
  }
  // Square corners fill the corner texel; a round one leaves it partly open.
  EXPECT_FLOAT_EQ(Filled({2, 2, 12, 12}, 0.0f).GetPixel(2, 2).a, 1.0f);
  EXPECT_LT(Filled({2, 2, 12, 12}, 3.0f).GetPixel(2, 2).a, 0.5f);
  // An edge halfway through a texel covers half of it.
  EXPECT_NEAR(Filled({2.5f, 2, 11.5f, 12}, 0.0f).GetPixel(2, 8).a, 0.5f, 0.01f);
}

}  // namespace
