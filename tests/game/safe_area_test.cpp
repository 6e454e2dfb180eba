// Safe-area padding: the panel's anchors are the safe area's fractions of the screen, computed
// on the first frame and again when the orientation (or, within one orientation, the safe area
// or the resolution) changes, and every frame while the orientation is unknown.

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "game/screens/padding_safe_area.h"
#include "support/fixture.h"

using namespace engine;
using game::PaddingSafeArea;

namespace {

class SafeAreaTest : public testsupport::RuntimeTest {
 protected:
  RectTransform& MakePanel() {
    RectTransform* r = nullptr;
    Build([&] {
      GameObject& canvas = CreateCanvas("Overlay");
      GameObject& panel = CreateUIObject("Panel", &canvas.transform());
      r = static_cast<RectTransform*>(&panel.transform());
      r->sizeDelta = {300, 200};
      panel.AddComponent<PaddingSafeArea>();
    });
    return *r;
  }
  Screen& screen() { return rt->screen(); }
};

TEST_F(SafeAreaTest, AnchorsAreTheSafeAreaAsFractionsOfTheScreen) {
  struct Case {
    const char* what;
    int w, h;
    Rect safe;
    Vector2 min, max;
  };
  const Case cases[] = {
      {"no cut-outs", 1080, 2400, {0, 0, 1080, 2400}, {0, 0}, {1, 1}},
      {"a notch at the top", 1080, 2400, {0, 0, 1080, 2300}, {0, 0}, {1, 2300.0f / 2400.0f}},
      {"a bar at the bottom and rounded sides",
       1000,
       2000,
       {50, 100, 900, 1900},
       {0.05f, 0.05f},
       {0.95f, 1.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    screen().SetResolution(c.w, c.h);
    screen().SetSafeArea(c.safe);
    RectTransform& panel = MakePanel();
    Frames(1);
    EXPECT_FLOAT_EQ(panel.anchorMin.x, c.min.x);
    EXPECT_FLOAT_EQ(panel.anchorMin.y, c.min.y);
    EXPECT_FLOAT_EQ(panel.anchorMax.x, c.max.x);
    EXPECT_FLOAT_EQ(panel.anchorMax.y, c.max.y);
    EXPECT_EQ(panel.sizeDelta, Vector2(0, 0));
    // The panel covers exactly the safe area on screen.
    Rect onScreen = panel.screenRect();
    EXPECT_NEAR(onScreen.y + onScreen.height, c.safe.yMax(), 0.5f);
  }
}

TEST_F(SafeAreaTest, ARotationRecomputesInItsFirstFrameAndStayingPutNever) {
  screen().SetResolution(1080, 2400);
  screen().SetSafeArea({0, 0, 1080, 2300});
  screen().SetOrientation(DeviceOrientation::Portrait);
  RectTransform& panel = MakePanel();
  Frames(1);
  ASSERT_NEAR(panel.anchorMax.y, 0.9583f, 1e-4f);
  // Something else moves the anchors; while nothing changes they are left alone.
  panel.anchorMax = {0.5f, 0.5f};
  Frames(10);
  EXPECT_EQ(panel.anchorMax, Vector2(0.5f, 0.5f));
  // Landscape with the notch on the left.
  screen().SetResolution(2400, 1080);
  screen().SetSafeArea({100, 0, 2300, 1080});
  screen().SetOrientation(DeviceOrientation::LandscapeLeft);
  Frames(1);
  EXPECT_NEAR(panel.anchorMin.x, 100.0f / 2400.0f, 1e-5f);
  EXPECT_FLOAT_EQ(panel.anchorMax.y, 1.0f);
  // Turned flat: an orientation of its own.
  panel.anchorMin = {0.3f, 0.3f};
  screen().SetOrientation(DeviceOrientation::FaceUp);
  Frames(1);
  EXPECT_NEAR(panel.anchorMin.x, 100.0f / 2400.0f, 1e-5f);
}

TEST_F(SafeAreaTest, AnUnknownOrientationFollowsTheSafeAreaEveryFrame) {
  screen().SetResolution(1000, 2000);
  screen().SetOrientation(DeviceOrientation::Unknown);
  RectTransform& panel = MakePanel();
  Frames(1);
  EXPECT_EQ(panel.anchorMax, Vector2(1, 1));
  panel.anchorMax = {0.5f, 0.5f};
  Frames(1);
  EXPECT_EQ(panel.anchorMax, Vector2(1, 1));
  screen().SetSafeArea({0, 0, 1000, 1800});
  Frames(1);
  EXPECT_FLOAT_EQ(panel.anchorMax.y, 0.9f);
}

TEST_F(SafeAreaTest, AResizedWindowInOneOrientationIsFollowed) {
  // A browser or desktop window changes size without the device turning.
  screen().SetResolution(1000, 2000);
  screen().SetSafeArea({0, 0, 1000, 1900});
  RectTransform& panel = MakePanel();
  Frames(1);
  EXPECT_FLOAT_EQ(panel.anchorMax.y, 0.95f);
  screen().SetResolution(1000, 1900);
  screen().SetSafeArea({0, 0, 1000, 1800});
  Frames(1);
  EXPECT_NEAR(panel.anchorMax.y, 1800.0f / 1900.0f, 1e-6f);
  // A zero-sized screen (a minimised window) leaves the anchors as they were.
  screen().SetResolution(0, 0);
  Frames(1);
  EXPECT_NEAR(panel.anchorMax.y, 1800.0f / 1900.0f, 1e-6f);
}

}  // namespace
