// Text in the world drawn and read back: a label sits centred on its object, as high as its
// size, faces the camera from any side, wears an outline that stands out from its letters, and
// draws nothing while hidden, empty or behind something.
#include <algorithm>
#include <cmath>
#include <functional>

#include "gl_fixture.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::TextMesh;
using engine::Vector3;
using rendertest::GlTest;
using rendertest::Rgb;

constexpr int kW = 216;
constexpr int kH = 384;

// The pixels that pass a test: how many, and the box around them (screen pixels, y up).
struct Ink {
  int count = 0;
  int x0 = kW, y0 = kH, x1 = -1, y1 = -1;
  float cx() const { return (x0 + x1 + 1) * 0.5f; }
  float cy() const { return (y0 + y1 + 1) * 0.5f; }
  int width() const { return count ? x1 - x0 + 1 : 0; }
  int height() const { return count ? y1 - y0 + 1 : 0; }
};

class WorldTextDraw : public GlTest {
 protected:
  WorldTextDraw() : GlTest(kW, kH) {}

  template <typename Test>
  Ink Find(Test test) const {
    Ink ink;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        if (!test(At(x, y))) continue;
        ++ink.count;
        ink.x0 = std::min(ink.x0, x), ink.x1 = std::max(ink.x1, x);
        ink.y0 = std::min(ink.y0, y), ink.y1 = std::max(ink.y1, y);
      }
    return ink;
  }

  TextMesh& MakeLabel(const char* text, const Vector3& at, float size, const Color& color) {
    GameObject& go = GameObject::Create("Label");
    go.transform().SetPosition(at);
    auto& t = go.AddComponent<TextMesh>();
    t.text = text;
    t.size = size;
    t.color = color;
    return t;
  }

  // The height of a label of `size` on the screen at `distance` (vertical field of view 50).
  static float OnScreen(float size, float distance) {
    return size / (2.0f * distance * std::tan(25.0f * engine::math::kDeg2Rad)) * kH;
  }
};

bool Yellow(const Rgb& c) { return c.r > 200 && c.g > 200 && c.b < 90; }
bool Dark(const Rgb& c) { return c.r < 60 && c.g < 60 && c.b < 70; }
bool White(const Rgb& c) { return c.r > 246 && c.g > 246 && c.b > 246; }
bool Navy(const Rgb& c) { return c.r < 50 && c.g < 50 && c.b < 80; }

TEST_F(WorldTextDraw, ALabelIsCentredOnItsObjectAsHighAsItsSizeWithADarkOutline) {
  engine::Camera* cam = nullptr;
  const Vector3 at{0.5f, 3.0f, 0.0f};
  Build([&] {
    cam = &MakeCamera({0, 3, -10}, {0, 3, 0});
    MakeLabel("ID:0", at, 1.0f, Color(1, 1, 0));
  });
  Frames(1);
  Draw();
  Vector3 p = cam->WorldToScreenPoint(at);
  Ink letters = Find(Yellow);
  ASSERT_GT(letters.count, 80) << "no letters";
  EXPECT_NEAR(letters.cx(), p.x, 3.0f);
  EXPECT_NEAR(letters.cy(), p.y, 3.0f);
  // `size` is the font's line; capitals and figures take about two thirds of it.
  float line = OnScreen(1.0f, 10.0f);
  EXPECT_GT(letters.height(), line * 0.5f) << line;
  EXPECT_LT(letters.height(), line * 0.8f) << line;
  EXPECT_GT(letters.width(), letters.height() * 2);  // four characters side by side
  // Light letters get a dark outline, close around them.
  Ink outline = Find(Dark);
  EXPECT_GT(outline.count, letters.count / 3);
  EXPECT_GE(outline.x0, letters.x0 - 6);
  EXPECT_LE(outline.x1, letters.x1 + 6);
  EXPECT_GE(outline.y0, letters.y0 - 6);
  EXPECT_LE(outline.y1, letters.y1 + 6);
}

TEST_F(WorldTextDraw, ALabelFacesTheCameraFromEverySide) {
  engine::Camera* cam = nullptr;
  const Vector3 at{0.0f, 3.0f, 0.0f};
  Build([&] {
    cam = &MakeCamera({0, 3, -10}, at);
    MakeLabel("ID:12", at, 1.0f, Color(1, 1, 0));
  });
  Frames(1);
  Draw();
  const Ink front = Find(Yellow);
  ASSERT_GT(front.count, 80);
  struct View {
    const char* what;
    Vector3 eye;
  };
  const View views[] = {{"from the side", {10, 3, 0}},
                        {"from behind", {0, 3, 10}},
                        {"from above, at an angle", {-5, 10, -5.4f}}};
  for (const View& v : views) {
    SCOPED_TRACE(v.what);
    cam->transform().SetPosition(v.eye);
    cam->transform().LookAt(at);
    Draw();
    Ink ink = Find(Yellow);
    Vector3 p = cam->WorldToScreenPoint(at);
    // As wide as from the front, and not mirrored: the same letters in the same place.
    EXPECT_NEAR(ink.width(), front.width(), front.width() * 0.1f);
    EXPECT_NEAR(ink.height(), front.height(), 3);
    EXPECT_NEAR(ink.cx(), p.x, 3.0f);
    EXPECT_NEAR(ink.count, front.count, front.count * 0.15f);
  }
}

TEST_F(WorldTextDraw, DarkLettersGetALightOutline) {
  Build([&] {
    MakeCamera({0, 3, -8}, {0, 3, 0});
    MakeLabel("ID:3", {0, 3, 0}, 1.0f, Color(0.1f, 0.1f, 0.2f));
  });
  Frames(1);
  Draw();
  Ink letters = Find(Navy);
  Ink outline = Find(White);  // the sky is never this white
  ASSERT_GT(letters.count, 80);
  EXPECT_GT(outline.count, letters.count / 3);
  EXPECT_NEAR(outline.cx(), letters.cx(), 3.0f);
  EXPECT_NEAR(outline.cy(), letters.cy(), 3.0f);
}

TEST_F(WorldTextDraw, HiddenEmptyOrCoveredLabelsDrawNothing) {
  TextMesh* label = nullptr;
  engine::MeshRenderer* wall = nullptr;
  Build([&] {
    MakeCamera({0, 3, -10}, {0, 3, 0});
    label = &MakeLabel("ID:7", {0, 3, 0}, 1.0f, Color(1, 1, 0));
    wall = &MakeMesh("Wall", engine::Mesh::Box({4, 2, 0.2f}), {0, 3, -3},
                     engine::Material::Create(Color(0.2f, 0.6f, 0.2f)));
    wall->SetEnabled(false);
  });
  Frames(1);
  Draw();
  ASSERT_GT(Find(Yellow).count, 80);
  struct Case {
    const char* what;
    std::function<void(bool)> set;
  };
  const Case cases[] = {
      {"its object hidden", [&](bool on) { label->gameObject().SetActive(on); }},
      {"the renderer disabled", [&](bool on) { label->SetEnabled(on); }},
      {"no text", [&](bool on) { label->text = on ? "ID:7" : ""; }},
      {"a size of 0", [&](bool on) { label->size = on ? 1.0f : 0.0f; }},
      {"behind a wall", [&](bool on) { wall->SetEnabled(!on); }},
      {"behind the camera",
       [&](bool on) {
         label->transform().SetPosition({0, 3, on ? 0 : -20});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.set(false);
    Draw();
    EXPECT_EQ(Find(Yellow).count, 0);
    EXPECT_EQ(Find(Dark).count, 0);
    c.set(true);
    Draw();
    EXPECT_GT(Find(Yellow).count, 80);
  }
}

// A camera made for a wider screen opens its view up on this tall one, so labels show smaller
// than its field of view alone would make them: their glyphs come from the atlas for the height
// they really show at.
TEST_F(WorldTextDraw, ALabelOnANarrowScreenTakesGlyphsOfTheHeightItShowsAt) {
  engine::Camera* cam = nullptr;
  TextMesh* label = nullptr;
  Build([&] {
    cam = &MakeCamera({0, 3, -10}, {0, 3, 0});
    cam->minimumAspect = 1.0f;
    label = &MakeLabel("", {0, 3, 0}, 1.0f, Color(1, 1, 0));
  });
  Frames(1);
  engine::Font& font = engine::Font::Default();
  // What changes when glyphs are added to an atlas: its pages and their versions.
  auto state = [&](int atlasHeight) {
    uint64_t n = 0;
    for (const auto& page : font.Atlas(float(atlasHeight)).pages()) n += 1 + page->version;
    return n;
  };
  struct Case {
    const char* text;  // glyphs drawn nowhere else, so that they land in one atlas only
    float size;
    int atlasHeight;
  };
  // Up the screen's 384 pixels the view spans 2 * 10 * tan(25 degrees) * 16 / 9 = 16.6 units
  // 10 units away.
  const Case cases[] = {
      {"@", 1.55f, 48},  // 36 pixels high (64 by the field of view alone)
      {"~&", 0.9f, 24},  // 21 pixels (37)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    for (const char* ch = c.text; *ch; ++ch) ASSERT_TRUE(font.HasGlyph(uint32_t(*ch))) << *ch;
    label->text = c.text;
    label->size = c.size;
    const uint64_t before[] = {state(24), state(48), state(96)};
    Draw();
    ASSERT_GT(Find(Yellow).count, 0) << "the label is not drawn";
    const int heights[] = {24, 48, 96};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(state(heights[i]) != before[i], heights[i] == c.atlasHeight)
          << "atlas " << heights[i];
    }
  }
}

}  // namespace
