// The screen-space canvas drawn and read back: images at their anchors with their groups'
// alpha, drawing order, hidden and disabled graphics, and text labels.
#include "engine/ui/ui.h"
#include "gl_fixture.h"

namespace {

using engine::CanvasGroup;
using engine::Color;
using engine::GameObject;
using engine::Image;
using engine::RectTransform;
using engine::Text;
using engine::Vector2;
using rendertest::GlTest;
using rendertest::kHeight;
using rendertest::kWidth;
using rendertest::Near;
using rendertest::Rgb;

// With no camera the screen is cleared to this.
const Rgb kBackground{51, 51, 56};

RectTransform& Rect(GameObject& go) { return static_cast<RectTransform&>(go.transform()); }

Image& MakeImage(const char* name, engine::Transform* parent, Vector2 anchorMin, Vector2 anchorMax,
                 Color color) {
  GameObject& go = engine::CreateUIObject(name, parent);
  Rect(go).SetAnchors(anchorMin, anchorMax);
  Rect(go).sizeDelta = {0, 0};
  auto& img = go.AddComponent<Image>();
  img.color = color;
  return img;
}

class CanvasDraw : public GlTest {};

TEST_F(CanvasDraw, ImageFillsItsAnchorsWithItsGroupsAlpha) {
  Image* img = nullptr;
  CanvasGroup* group = nullptr;
  Build([&] {
    GameObject& canvas = engine::CreateCanvas("Canvas");
    GameObject& panel = engine::CreateUIObject("Panel", &canvas.transform());
    Rect(panel).Stretch();
    group = &panel.AddComponent<CanvasGroup>();
    group->alpha = 0.5f;
    // The top-right quarter of the screen.
    img = &MakeImage("Red", &panel.transform(), {0.5f, 0.5f}, {1, 1}, Color(1, 0, 0));
  });
  Frames(1);
  Draw();
  const Rgb half{(255 + kBackground.r) / 2, kBackground.g / 2, kBackground.b / 2};
  EXPECT_TRUE(Near(At(kWidth * 3 / 4, kHeight * 3 / 4), half))
      << At(kWidth * 3 / 4, kHeight * 3 / 4);
  EXPECT_TRUE(Near(At(kWidth - 1, kHeight - 1), half));
  EXPECT_TRUE(Near(At(kWidth / 2 + 1, kHeight / 2 + 1), half));
  for (auto [x, y] : {std::pair{kWidth / 4, kHeight * 3 / 4},
                      {kWidth * 3 / 4, kHeight / 4},
                      {kWidth / 2 - 2, kHeight / 2 - 2}})
    EXPECT_TRUE(Near(At(x, y), kBackground)) << x << "," << y << " " << At(x, y);

  // Nested groups multiply; alpha 0 draws nothing; the image's own alpha counts too.
  img->gameObject().AddComponent<CanvasGroup>().alpha = 0.5f;
  img->color.a = 0.5f;
  Draw();
  const Rgb eighth{kBackground.r + (255 - kBackground.r) / 8, kBackground.g * 7 / 8,
                   kBackground.b * 7 / 8};
  EXPECT_TRUE(Near(At(kWidth * 3 / 4, kHeight * 3 / 4), eighth))
      << At(kWidth * 3 / 4, kHeight * 3 / 4);
  group->alpha = 0.0f;
  Draw();
  EXPECT_TRUE(Near(At(kWidth * 3 / 4, kHeight * 3 / 4), kBackground));
}

TEST_F(CanvasDraw, LaterSiblingsAndHigherCanvasesAreOnTop) {
  Image *under = nullptr, *over = nullptr, *child = nullptr, *top = nullptr;
  Build([&] {
    GameObject& low = engine::CreateCanvas("Low", 0);
    GameObject& high = engine::CreateCanvas("High", 5);
    // Made first, drawn last: sorting order beats creation order.
    top = &MakeImage("Top", &high.transform(), {0, 0}, {0.5f, 0.25f}, Color(1, 1, 1));
    under = &MakeImage("Under", &low.transform(), {0, 0}, {1, 0.5f}, Color(1, 0, 0));
    over = &MakeImage("Over", &low.transform(), {0, 0}, {0.5f, 0.5f}, Color(0, 1, 0));
    child = &MakeImage("Child", &under->transform(), {0.5f, 0}, {1, 0.5f}, Color(0, 0, 1));
  });
  Frames(1);
  Draw();
  EXPECT_TRUE(Near(At(kWidth / 4, kHeight / 16), {255, 255, 255}));     // top canvas
  EXPECT_TRUE(Near(At(kWidth / 4, kHeight * 3 / 8), {0, 255, 0}));      // later sibling
  EXPECT_TRUE(Near(At(kWidth * 3 / 4, kHeight / 16), {0, 0, 255}));     // child over parent
  EXPECT_TRUE(Near(At(kWidth * 3 / 4, kHeight * 3 / 8), {255, 0, 0}));  // parent alone

  // Hidden objects take their children with them; a disabled graphic alone goes.
  over->SetEnabled(false);
  under->gameObject().SetActive(false);
  top->gameObject().SetActive(false);
  Draw();
  for (auto [x, y] : {std::pair{kWidth / 4, kHeight / 16},
                      {kWidth / 4, kHeight * 3 / 8},
                      {kWidth * 3 / 4, kHeight / 16},
                      {kWidth * 3 / 4, kHeight * 3 / 8}})
    EXPECT_TRUE(Near(At(x, y), kBackground)) << x << "," << y << " " << At(x, y);
}

TEST_F(CanvasDraw, SpriteImagesShowTheirTexelsUpright) {
  Build([&] {
    GameObject& canvas = engine::CreateCanvas("Canvas");
    Image& img = MakeImage("Picture", &canvas.transform(), {0, 0}, {1, 1}, Color::White());
    // Bottom row red, top row blue.
    auto tex = std::make_shared<engine::Texture2D>(1, 2);
    tex->SetPixel(0, 0, Color(1, 0, 0));
    tex->SetPixel(0, 1, Color(0, 0, 1));
    tex->filter = engine::TextureFilter::Nearest;
    img.sprite = engine::Sprite::FromTexture(tex);
  });
  Frames(1);
  Draw();
  EXPECT_TRUE(Near(At(kWidth / 2, kHeight / 4), {255, 0, 0})) << At(kWidth / 2, kHeight / 4);
  EXPECT_TRUE(Near(At(kWidth / 2, kHeight * 3 / 4), {0, 0, 255}));
}

TEST_F(CanvasDraw, AScrollViewShowsItsContentOnlyWithinItsRectangle) {
  engine::ScrollRect* view = nullptr;
  Build([&] {
    GameObject& canvas = engine::CreateCanvas("Canvas");
    // The middle of the screen, x 27..81, y 48..144 (960 canvas units high).
    GameObject& v = engine::CreateUIObject("View", &canvas.transform());
    Rect(v).SetAnchors({0.25f, 0.25f}, {0.75f, 0.75f});
    Rect(v).sizeDelta = {0, 0};
    view = &v.AddComponent<engine::ScrollRect>();
    // Content twice as high, wider than the view: red on top, blue below.
    GameObject& c = engine::CreateUIObject("Content", &v.transform());
    Rect(c).SetAnchors({0, 1}, {1, 1});
    Rect(c).pivot = {0.5f, 1.0f};
    Rect(c).sizeDelta = {400, 1920};
    view->content = &Rect(c);
    MakeImage("Top", &c.transform(), {0, 0.5f}, {1, 1}, Color(1, 0, 0));
    MakeImage("Bottom", &c.transform(), {0, 0}, {1, 0.5f}, Color(0, 0, 1));
    // Drawn after the view, outside it: not clipped.
    MakeImage("After", &canvas.transform(), {0, 0}, {0.1f, 0.1f}, Color(0, 1, 0));
  });
  Frames(1);
  Draw();
  const int mid = kWidth / 2;
  EXPECT_TRUE(Near(At(mid, 140), {255, 0, 0})) << At(mid, 140);
  EXPECT_TRUE(Near(At(mid, 52), {255, 0, 0})) << At(mid, 52);
  EXPECT_TRUE(Near(At(28, 96), {255, 0, 0})) << At(28, 96);
  EXPECT_TRUE(Near(At(80, 96), {255, 0, 0})) << At(80, 96);
  // The content reaches beyond the view on every side but the top: none of it shows there.
  for (auto [x, y] : {std::pair{mid, 46}, {mid, 20}, {25, 96}, {83, 96}, {mid, 146}})
    EXPECT_TRUE(Near(At(x, y), kBackground)) << x << "," << y << " " << At(x, y);
  EXPECT_TRUE(Near(At(3, 3), {0, 255, 0})) << At(3, 3);

  // Scrolled to the bottom: the blue half fills the view, and still nothing spills.
  view->SetScrollOffset(view->maxScrollOffset());
  EXPECT_FLOAT_EQ(view->scrollOffset(), 960.0f);
  Draw();
  EXPECT_TRUE(Near(At(mid, 140), {0, 0, 255})) << At(mid, 140);
  EXPECT_TRUE(Near(At(mid, 52), {0, 0, 255})) << At(mid, 52);
  for (auto [x, y] : {std::pair{mid, 150}, {mid, 180}, {mid, 46}})
    EXPECT_TRUE(Near(At(x, y), kBackground)) << x << "," << y << " " << At(x, y);
}

// Pixels inside `r` that differ from the background, and the same count outside it.
std::pair<int, int> InkInside(const GlTest& t, const std::vector<uint8_t>& px,
                              const engine::Rect& r) {
  int in = 0, out = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      size_t i = (static_cast<size_t>(y) * kWidth + x) * 4;
      Rgb c{px[i], px[i + 1], px[i + 2]};
      if (Near(c, kBackground, 20)) continue;
      (r.Contains({x + 0.5f, y + 0.5f}) ? in : out)++;
    }
  (void)t;
  return {in, out};
}

TEST_F(CanvasDraw, TextLabelInksItsRectangleByAlignment) {
  Text* label = nullptr;
  Build([&] {
    GameObject& canvas = engine::CreateCanvas("Canvas");
    GameObject& go = engine::CreateUIObject("Label", &canvas.transform());
    Rect(go).SetAnchors({0, 0.5f}, {1, 0.75f});
    Rect(go).sizeDelta = {0, 0};
    label = &go.AddComponent<Text>();
    label->text = "Lv 12";
    label->fontSize = 120.0f;  // canvas units: 12 px on this 108 px wide screen
    label->color = Color(1, 1, 1);
    label->alignment = engine::TextAnchor::MiddleLeft;
  });
  Frames(1);
  Draw();
  engine::Rect box = Rect(label->gameObject()).screenRect();
  auto [in, out] = InkInside(*this, pixels, box);
  EXPECT_GT(in, 40) << "the label is blank";
  EXPECT_EQ(out, 0);
  // Left-aligned: the ink is in the left half of the rectangle.
  auto [leftHalf, rightOfIt] =
      InkInside(*this, pixels, engine::Rect{box.x, box.y, box.width / 2, box.height});
  EXPECT_EQ(leftHalf, in);
  label->alignment = engine::TextAnchor::MiddleRight;
  Draw();
  auto [rightIn, rightOut] = InkInside(
      *this, pixels, engine::Rect{box.x + box.width / 2, box.y, box.width / 2, box.height});
  EXPECT_GT(rightIn, 40);
  EXPECT_EQ(rightOut, 0);
  (void)rightOfIt;

  // An outline adds ink around the glyphs in its own colour.
  label->outlineColor = Color(0, 0, 0);
  label->outlineWidth = 10.0f;
  Draw();
  int dark = 0;
  for (size_t i = 0; i < pixels.size(); i += 4) dark += pixels[i] < 20 && pixels[i + 1] < 20;
  EXPECT_GT(dark, 20);
  // Empty text draws nothing.
  label->text.clear();
  label->outlineColor = Color::Clear();
  Draw();
  EXPECT_EQ(InkInside(*this, pixels, box).first, 0);
}

}  // namespace
