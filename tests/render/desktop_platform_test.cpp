// The desktop driver's screenshots: frame N drawn, saved as an upright PNG and the run stopped;
// bad requests refused with a clear line. Uses a window under a display (Xvfb) and the
// offscreen context without one.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/platform/desktop/desktop.h"
#include "engine/render/model.h"
#include "support/fixture.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace {

using engine::Color;

class DesktopScreenshot : public testsupport::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name)
      if (c == '/') c = '_';
    path = (std::filesystem::temp_directory_path() / ("shot_" + name + ".png")).string();
    std::filesystem::remove(path);
    // A red box above the middle of the view, sky everywhere else.
    Build([&] {
      auto& cam = engine::GameObject::Create("Camera");
      cam.SetTag("MainCamera");
      cam.transform().SetPosition({0, 0, -10});
      cam.AddComponent<engine::Camera>();
      auto& box = engine::GameObject::Create("Box");
      box.transform().SetPosition({0, 2.5f, 0});
      auto& r = box.AddComponent<engine::MeshRenderer>();
      r.mesh = engine::Mesh::Box({2, 2, 2});
      r.SetSharedMaterial(engine::Material::Create(Color(1, 0, 0)));
    });
  }
  void TearDown() override {
    std::filesystem::remove(path);
    RuntimeTest::TearDown();
  }
  std::string path;
};

class DesktopScreenshotWindow : public DesktopScreenshot,
                                public ::testing::WithParamInterface<bool> {};

TEST_P(DesktopScreenshotWindow, SavesFrameNUprightAndStops) {
  engine::DesktopSettings settings;
  settings.width = 90;
  settings.height = 160;
  settings.vsync = false;
  settings.hidden = GetParam();
  engine::DesktopPlatform platform(settings);
  engine::RunOptions run;
  run.screenshotPath = path;
  run.screenshotFrame = 3;
  int framesStarted = 0;
  run.beforeFrame = [&](engine::Runtime&, int) { ++framesStarted; };
  ASSERT_EQ(platform.Run(*rt, run), 0);
  EXPECT_EQ(framesStarted, 4);  // frames 0 to 3
  // Frames of exactly 1/60 s make the picture repeatable.
  EXPECT_NEAR(rt->time().time, 4.0 / 60.0, 1e-6);

  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load(path.c_str(), &w, &h, &n, 4);
  ASSERT_NE(px, nullptr) << "no PNG at " << path;
  EXPECT_EQ(w, rt->screen().width());
  EXPECT_EQ(h, rt->screen().height());
  EXPECT_GT(h, w);  // portrait
  auto at = [&](int x, int yFromTop) {
    const unsigned char* p = px + (static_cast<size_t>(yFromTop) * w + x) * 4;
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  // The box is above the middle: in a PNG, whose first row is the top, that is the upper half.
  auto box = at(w / 2, h / 2 - int(h * 0.27f));
  EXPECT_GT(box[0], 120);
  EXPECT_LT(box[1], 60);
  auto below = at(w / 2, h / 2 + int(h * 0.27f));
  EXPECT_LT(below[0], below[2]) << "sky-blue below the box";
  stbi_image_free(px);
}

INSTANTIATE_TEST_SUITE_P(ShownAndHidden, DesktopScreenshotWindow, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Hidden" : "Shown"; });

TEST_F(DesktopScreenshot, RefusesWhatCannotBeDone) {
  engine::DesktopSettings settings;
  settings.width = 90;
  settings.height = 160;
  struct Case {
    const char* what;
    std::string path;
    int frame;
    int frames;
    int status;
    const char* line;
  } cases[] = {
      {"no frame given", path, -1, -1, 2, "--at-frame"},
      {"the run ends first", path, 10, 5, 1, "could not be saved: the run ended before frame 10"},
      {"an unwritable place", "/nonexistent-folder/shot.png", 0, -1, 1,
       "could not be saved: no file can be made in /nonexistent-folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::LogCapture log;
    engine::DesktopPlatform platform(settings);
    engine::RunOptions run;
    run.screenshotPath = c.path;
    run.screenshotFrame = c.frame;
    run.frames = c.frames;
    EXPECT_EQ(platform.Run(*rt, run), c.status);
    EXPECT_TRUE(log.Contains(c.line));
    EXPECT_FALSE(std::filesystem::exists(c.path));
    // A caller that asks is told why instead, for a message of its own.
    if (c.status != 1) continue;
    engine::LogCapture quiet;
    std::string why;
    run.screenshotError = &why;
    EXPECT_EQ(engine::DesktopPlatform(settings).Run(*rt, run), 1);
    const std::string reason = std::string(c.line).substr(std::strlen("could not be saved: "));
    EXPECT_NE(why.find(reason), std::string::npos) << why;
    EXPECT_FALSE(quiet.Contains("could not be saved"));
  }
}

}  // namespace
