// The game's screens drawn and read back at a phone's shape: the title, and the clear and failed
// sequences at their end with their buttons. The pictures are saved under ui-screens/ too.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/scenes.h"
#include "engine/engine.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/gl/offscreen_context.h"
#include "engine/render/png.h"
#include "game/flow/game_main.h"
#include "game/screens/result_ui.h"
#include "game/screens/title_ui.h"
#include "render/gl_fixture.h"

using namespace engine;
using game::GameMain;
using State = game::GameMain::GameState;

namespace {

constexpr int kW = 540;
constexpr int kH = 960;  // half the canvas's reference size: canvas units are 2 pixels

using rendertest::Rgb;

class ScreensTest : public rendertest::GlTest {
 protected:
  ScreensTest() : GlTest(kW, kH) {}
  void SetUp() override {
    GlTest::SetUp();
    content::RegisterScenes(*rt);
    rt->LoadSceneNow(content::kMainScene);
  }
  bool RunUntil(const std::function<bool()>& done, int limit = 900) {
    for (int i = 0; i < limit && !done(); ++i) Frames(1);
    return done();
  }
  void PlayFromTitle() {
    GameMain::Instance()->m_title->SimpleFadeOut();
    ASSERT_TRUE(RunUntil([] { return GameMain::Instance()->CurrentState() == State::Game; }));
  }
  void Draw(const std::string& name) {
    GlTest::Draw();
    std::filesystem::create_directories(UI_SCREENS_DIR);
    std::string error;
    EXPECT_TRUE(WritePng(std::string(UI_SCREENS_DIR) + "/" + name + ".png", kW, kH, pixels, &error))
        << error;
  }
  // The share of pixels in a canvas rectangle (centre and size in canvas units) that pass.
  float Share(Vector2 center, Vector2 size, const std::function<bool(Rgb)>& test) const {
    int x0 = int((center.x - size.x / 2) / 2), x1 = int((center.x + size.x / 2) / 2);
    int y0 = int((center.y - size.y / 2) / 2), y1 = int((center.y + size.y / 2) / 2);
    int n = 0, hit = 0;
    for (int y = std::max(0, y0); y < std::min(kH, y1); ++y) {
      for (int x = std::max(0, x0); x < std::min(kW, x1); ++x) {
        ++n;
        hit += test(At(x, y)) ? 1 : 0;
      }
    }
    return n ? float(hit) / float(n) : 0.0f;
  }
  game::ResultUi& Result() { return *GameMain::Instance()->m_result; }
};

bool Gold(Rgb c) { return c.r > 200 && c.g > 110 && c.g < 235 && c.b < 110; }
bool Green(Rgb c) { return c.g > 150 && c.g > c.r + 40 && c.g > c.b + 40; }
bool Orange(Rgb c) { return c.r > 200 && c.g > 90 && c.g < 180 && c.b < 90; }
bool Slate(Rgb c) { return c.b > 110 && c.b > c.r + 25 && c.r < 150; }
bool White(Rgb c) { return c.r > 235 && c.g > 225 && c.b > 205; }

// Where the overlay puts things, in canvas units (1080 x 1920, y up).
const Vector2 kButton{540, 1920 * 0.25f}, kButtonSize{560, 180};
const Vector2 kClearBanner{540, 1920 * 0.63f}, kLoseBanner{540, 1920 * 0.6f};
const Vector2 kBannerSize{820, 180};

TEST_F(ScreensTest, TheTitleShowsTheNameAndThePrompt) {
  Frames(75);  // the screen has faded in
  Draw("title");
  // The name's warm letters around the upper third, the white prompt near the bottom.
  float warm = Share({540, 1920 * 0.71f}, {820, 340},
                     [](Rgb c) { return c.r > 220 && c.g > 90 && c.b < 140; });
  EXPECT_GT(warm, 0.18f);
  EXPECT_GT(Share({540, 1920 * 0.2f}, {600, 80}, White), 0.15f);
}

TEST_F(ScreensTest, TheClearSequenceEndsWithTheBannerAndTheNextButton) {
  PlayFromTitle();
  GameMain::Instance()->ChangeState(State::Success);
  ASSERT_TRUE(RunUntil([&] { return Result().m_nextButton->activeSelf(); }));
  Frames(12);  // the confetti in full flight
  Draw("result_clear");
  EXPECT_GT(Share(kClearBanner, kBannerSize, Gold), 0.25f);
  EXPECT_GT(Share(kClearBanner, kBannerSize, White), 0.08f);  // the letters
  EXPECT_GT(Share(kButton, kButtonSize * 0.8f, Green), 0.5f);
  EXPECT_LT(Share(kButton, kButtonSize, Orange), 0.01f);  // no Retry
  // The picture round the overlay is not dimmed (the debug menu's button has the top-left corner).
  Rgb sky = At(kW - 20, kH - 20);
  EXPECT_GT(sky.r + sky.g + sky.b, 3 * 150);
}

TEST_F(ScreensTest, TheFailedSequenceEndsDimmedWithTheBannerAndTheRetryButton) {
  PlayFromTitle();
  Frames(1);
  Draw("before_failed");
  Rgb before = At(kW - 20, kH - 20);  // the debug menu's button has the top-left corner
  GameMain::Instance()->ChangeState(State::Failed);
  ASSERT_TRUE(RunUntil([&] { return Result().m_retryButton->activeSelf(); }));
  Frames(5);
  Draw("result_failed");
  Rgb after = At(kW - 20, kH - 20);
  EXPECT_NEAR(after.r, before.r / 2, 8);
  EXPECT_NEAR(after.g, before.g / 2, 8);
  EXPECT_NEAR(after.b, before.b / 2, 8);
  EXPECT_GT(Share(kLoseBanner, kBannerSize, Slate), 0.25f);
  EXPECT_GT(Share(kLoseBanner, kBannerSize, White), 0.08f);
  EXPECT_GT(Share(kButton, kButtonSize * 0.8f, Orange), 0.4f);
  EXPECT_LT(Share(kButton, kButtonSize, Green), 0.01f);  // no Next
}

}  // namespace
