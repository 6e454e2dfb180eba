// Tap and slide input: press, hold and release, the 0.1-inch slide threshold, activation rules.

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "game/flow/game_input.h"
#include "support/fixture.h"

using namespace engine;
using game::GameInput;

namespace {

// The tests drive a GameInput of their own, without a scene, through the runtime's pointer queue.
// Step plays one frame, and the answers are read after it. At the fixture's 400 dpi a distance in
// pixels divided by 400 is the slide in inches.
class InputTest : public testsupport::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    rt->screen().SetResolution(1080, 1920);
    rt->screen().SetDpi(400.0f);
    input.IsActive(true);
  }
  // One frame: the queued pointer events, then the sample.
  void Step(std::initializer_list<PointerEvent> events = {}) {
    for (const auto& e : events) rt->input().QueuePointer(e);
    // BeginFrame turns the queued events into this frame's pointer state. Sampling before it would
    // read the previous frame.
    rt->input().BeginFrame();
    input.InputUpdate();
  }
  static PointerEvent Down(float x, float y) { return {PointerPhase::Down, x, y}; }
  static PointerEvent Move(float x, float y) { return {PointerPhase::Move, x, y}; }
  static PointerEvent Up(float x, float y) { return {PointerPhase::Up, x, y}; }
  bool Slide() {
    Vector3 v;
    return input.GetSlide(v);
  }

  GameInput input;
};

TEST_F(InputTest, ATapWithoutMovementNeverSlides) {
  Step({Down(500, 500)});
  EXPECT_TRUE(input.IsTap());
  EXPECT_TRUE(input.IsTapDown());
  EXPECT_EQ(input.TapDownPos(), Vector3(500, 500, 0));
  EXPECT_FALSE(Slide());
  Step();
  EXPECT_TRUE(input.IsTap());
  // The press flag lasts for one sample, while IsTap holds until the release.
  EXPECT_FALSE(input.IsTapDown());
  Step({Up(500, 500)});
  EXPECT_FALSE(input.IsTap());
  EXPECT_TRUE(input.IsTapUp());
  EXPECT_FALSE(Slide());
  EXPECT_EQ(input.TapPos(), Vector3(0.0f));
  EXPECT_EQ(input.TapDownPos(), Vector3(0.0f));
}

TEST_F(InputTest, SlideStartsJustPastATenthOfAnInch) {
  struct Case {
    float dx;  // pixels at 400 dpi: 40 px = 0.1 inch
    bool slides;
  };
  // The limit itself does not count: 40 / 400 is 0.1 and no slide, 40.5 / 400 is 0.10125 and one.
  for (Case c : {Case{10, false}, Case{40, false}, Case{40.5f, true}, Case{200, true}}) {
    SCOPED_TRACE(c.dx);
    GameInput fresh;
    fresh.IsActive(true);
    // A new input carries over neither a slide flag nor a start point from the case before. The Up
    // at the end does the same for the runtime's pointer.
    input = fresh;
    Step({Down(100, 100)});
    Step({Move(100 + c.dx, 100)});
    EXPECT_EQ(Slide(), c.slides);
    Step({Up(100 + c.dx, 100)});
  }
}

TEST_F(InputTest, ASlideStaysASlideUntilReleasedEvenBackAtItsStart) {
  Step({Down(100, 100)});
  Step({Move(300, 100)});
  ASSERT_TRUE(Slide());
  Step({Move(100, 100)});
  Vector3 v;
  // The distance is now 0, below the threshold, yet the slide goes on: the threshold only decides
  // when it starts.
  EXPECT_TRUE(input.GetSlide(v));
  EXPECT_NEAR(glm::length(v), 0.0f, 1e-6);
  Step({Up(100, 100)});
  EXPECT_FALSE(Slide());
}

TEST_F(InputTest, TheSlideVectorIsInInchesWhateverTheDensity) {
  for (float dpi : {160.0f, 480.0f}) {
    SCOPED_TRACE(dpi);
    rt->screen().SetDpi(dpi);
    GameInput fresh;
    fresh.IsActive(true);
    input = fresh;
    Step({Down(100, 100)});
    // At 160 dpi this is 80 and 40 pixels, at 480 dpi 240 and 120; both must read as 0.5 and 0.25
    // inch.
    Step({Move(100 + dpi * 0.5f, 100 + dpi * 0.25f)});  // half an inch right, a quarter up
    Vector3 v;
    ASSERT_TRUE(input.GetSlide(v));
    EXPECT_NEAR(v.x, 0.5f, 1e-5);
    EXPECT_NEAR(v.y, 0.25f, 1e-5);
    Step({Up(0, 0)});
  }
}

TEST_F(InputTest, AnUnknownDensityFallsBackInsteadOfDividingByZero) {
  rt->screen().SetDpi(0.0f);
  Step({Down(100, 100)});
  // As many pixels as the fallback density make exactly one inch. The y distance is 0, which
  // divided by a density of 0 would give NaN, so y is checked for that.
  Step({Move(100 + Screen::kFallbackDpi, 100)});
  Vector3 v;
  EXPECT_TRUE(input.GetSlide(v));
  EXPECT_NEAR(v.x, 1.0f, 1e-5);
  EXPECT_TRUE(std::isfinite(v.y));
}

TEST_F(InputTest, PressAndReleaseInOneFrameLeaveNothingBehind) {
  // The release lies 800 pixels away on both axes, far past the threshold, but it ends the touch
  // in the same sample, so no slide is left.
  Step({Down(100, 100), Up(900, 900)});
  EXPECT_TRUE(input.IsTapDown());
  EXPECT_TRUE(input.IsTapUp());
  EXPECT_FALSE(Slide());
  EXPECT_EQ(input.TapPos(), Vector3(0.0f));
  EXPECT_EQ(input.TapDownPos(), Vector3(0.0f));
}

TEST_F(InputTest, WhileInactiveEverythingReadsOff) {
  input.IsActive(false);
  Step({Down(300, 300)});
  EXPECT_FALSE(input.IsTap());
  EXPECT_FALSE(input.IsTapDown());
  EXPECT_FALSE(input.IsTapUp());
  EXPECT_EQ(input.TapPos(), Vector3(0.0f));
}

TEST_F(InputTest, ATouchHeldWhenInputComesOnDoesNotSteer) {
  input.IsActive(false);
  Step({Down(100, 100)});
  input.IsActive(true);
  // The pointer moved 500 pixels, 1.25 inches, and still does not count, since the slide has no
  // start point.
  Step({Move(600, 100)});
  EXPECT_FALSE(Slide());  // no press was seen while active
  Step({Up(600, 100)});
  Step({Down(100, 100)});
  Step({Move(600, 100)});
  EXPECT_TRUE(Slide());
}

TEST_F(InputTest, ASlideInterruptedBySwitchingOffResumesFromTheNewTouch) {
  Step({Down(100, 100)});
  Step({Move(400, 100)});
  ASSERT_TRUE(Slide());
  input.IsActive(false);
  Step({Up(400, 100)});  // lifted while off: the slide flag survives
  rt->input().QueuePointer(Move(700, 200));
  // Step is not used here because it would also sample. Only the pointer's place must be up to
  // date, as IsActive(true) takes it as the new start.
  rt->input().BeginFrame();
  input.IsActive(true);  // the slide is measured afresh from where the pointer is
  EXPECT_EQ(input.TapDownPos(), Vector3(700, 200, 0));
  input.InputUpdate();
  Step({Down(700, 200)});
  Vector3 v;
  EXPECT_TRUE(input.GetSlide(v));  // a slide from the first frame of the next touch
  EXPECT_NEAR(glm::length(v), 0.0f, 1e-6);
}

}  // namespace
