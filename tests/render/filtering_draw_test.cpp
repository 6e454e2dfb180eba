// Textures drawn smaller than their texels: a tiled ground running to the horizon and a picture
// shrunk on the screen are drawn from their smaller levels, so far tiles blend to their mean colour
// instead of breaking into rings and stripes, and a shrunk picture keeps its colours at its edges.
// A texture's smaller levels are made at the frame after its first: each picture is drawn twice.
#include <cmath>

#include "engine/ui/ui.h"
#include "gl_fixture.h"

namespace {

using engine::Color;
using engine::Material;
using engine::Mesh;
using engine::Vector3;
using rendertest::GlTest;
using rendertest::Rgb;

// Two tones in squares of 8 texels, like the course's tiles.
std::shared_ptr<engine::Texture2D> Checker(bool linear) {
  auto tex = std::make_shared<engine::Texture2D>(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      tex->SetPixel(x, y, (x / 8 + y / 8) % 2 ? Color(0, 0, 0) : Color(1, 1, 1));
  tex->filter = linear ? engine::TextureFilter::Linear : engine::TextureFilter::Nearest;
  return tex;
}

class Filtering : public GlTest {
 protected:
  Filtering() : GlTest(240, 240) {}
};

TEST_F(Filtering, FarTilesBlendToTheirMeanInsteadOfShimmering) {
  for (bool linear : {true, false}) {
    SCOPED_TRACE(linear ? "linear" : "nearest");
    engine::Camera* cam = nullptr;
    auto mat = Material::Create(Color::White());
    mat->mainTexture = Checker(linear);
    mat->mainTextureScale = {200.0f, 200.0f};  // tiles of a fifth of a unit
    mat->unlit = true;
    Build([&] {
      cam = &MakeCamera({0, 3.0f, -2}, {0, 0, 12});
      cam->fogStart = cam->fogEnd = 1000.0f;
      MakeMesh("Ground", Mesh::Plane(80, 80), {0, 0, 38}, mat);
    });
    Frames(1);
    Draw();
    Draw();
    // A band of the ground far away, between 20 and 40 units out, where a tile is a fraction of
    // a pixel: its pixels are the tiles' mean grey, all alike.
    const int from = int(cam->WorldToScreenPoint({0, 0, 20}).y);
    const int to = int(cam->WorldToScreenPoint({0, 0, 40}).y);
    ASSERT_GT(to - from, 8) << "the band is on the screen";
    double sum = 0, squares = 0;
    int n = 0;
    for (int y = from; y <= to; ++y) {
      for (int x = width_ / 4; x < width_ * 3 / 4; ++x) {
        const double v = At(x, y).g;
        sum += v;
        squares += v * v;
        ++n;
      }
    }
    const double mean = sum / n, spread = std::sqrt(std::max(0.0, squares / n - mean * mean));
    EXPECT_NEAR(mean, 127.5, 20.0);
    EXPECT_LT(spread, 12.0) << "the far tiles shimmer";
    for (auto* r : rt->System<engine::RenderRegistry>().renderers) rt->Destroy(r->gameObject());
    rt->Destroy(cam->gameObject());
    Frames(1);
  }
}

TEST_F(Filtering, AShrunkPictureKeepsItsColourAtItsEdges) {
  // A red disc on a clear background, drawn at an eighth of its size over a light grey: every
  // pixel of its rim lies between the red and the grey, never darker (clear texels being black,
  // as the screens' art has them) nor lighter (clear texels being white, as the font's and the
  // particles' are).
  for (Color clear : {Color(0, 0, 0, 0), Color(1, 1, 1, 0)}) {
    SCOPED_TRACE(clear.r > 0 ? "clear white" : "clear black");
    auto tex = std::make_shared<engine::Texture2D>(256, 256);
    for (int y = 0; y < 256; ++y) {
      for (int x = 0; x < 256; ++x) {
        const float d = std::hypot(x - 127.5f, y - 127.5f);
        tex->SetPixel(x, y, d < 100 ? Color(1, 0, 0, 1) : clear);
      }
    }
    tex->repeat = false;
    engine::GameObject* root = nullptr;
    Build([&] {
      engine::GameObject& canvas = engine::CreateCanvas("Canvas");
      root = &canvas;
      auto place = [&](const char* name, float from, float to) -> engine::Image& {
        auto& go = engine::CreateUIObject(name, &canvas.transform());
        auto& rect = static_cast<engine::RectTransform&>(go.transform());
        rect.SetAnchors({from, from}, {to, to});
        rect.sizeDelta = {0, 0};
        return go.AddComponent<engine::Image>();
      };
      place("Behind", 0.0f, 1.0f).color = Color(0.9f, 0.9f, 0.9f);
      // 32 pixels across.
      place("Disc", 0.5f - 16.0f / 240.0f, 0.5f + 16.0f / 240.0f).sprite =
          engine::Sprite::FromTexture(tex);
    });
    Frames(1);
    Draw();
    Draw();
    const Rgb behind = At(2, 2);
    ASSERT_GT(behind.r, 220);
    int outside = 0;
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        const Rgb c = At(x, y);
        outside += c.r < behind.r - 8 || c.g > behind.g + 8 || c.b > behind.b + 8 ? 1 : 0;
      }
    }
    EXPECT_EQ(outside, 0) << "a ring round the disc of a colour it does not have";
    const Rgb middle = At(width_ / 2, height_ / 2);
    EXPECT_TRUE(rendertest::Near(middle, {255, 0, 0})) << middle;
    rt->Destroy(*root);
    Frames(1);
  }
}

}  // namespace
