#pragma once
// Render tests: a fresh runtime and renderer per test, drawing into an offscreen target (one GL
// context for the whole program, 108 x 192 unless a test asks for another size), with the pixels
// read back.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/gl/offscreen_context.h"
#include "engine/render/model.h"
#include "support/fixture.h"

namespace rendertest {

constexpr int kWidth = 108;
constexpr int kHeight = 192;

inline engine::OffscreenContext* SharedContext(int width, int height, std::string* error) {
  static std::string why;
  static std::unique_ptr<engine::OffscreenContext> ctx =
      engine::OffscreenContext::Create(width, height, &why);
  if (error) *error = why;
  return ctx.get();
}

struct Rgb {
  int r, g, b;
};

class GlTest : public testsupport::RuntimeTest {
 protected:
  explicit GlTest(int width = kWidth, int height = kHeight) : width_(width), height_(height) {}

  void SetUp() override {
    RuntimeTest::SetUp();
    std::string error;
    engine::OffscreenContext* ctx = SharedContext(width_, height_, &error);
    ASSERT_NE(ctx, nullptr) << error;
    // Another test may have made its own context current, or drawn at another size.
    ASSERT_TRUE(ctx->MakeCurrent());
    ctx->Resize(width_, height_);
    renderer = std::make_unique<engine::GlRenderer>();
    ASSERT_TRUE(renderer->Init(&error)) << error;
    rt->screen().SetResolution(width_, height_);
  }
  void TearDown() override {
    renderer.reset();
    RuntimeTest::TearDown();
  }

  // Draws the current scene and keeps its pixels.
  void Draw() {
    renderer->Draw(*rt, width_, height_);
    pixels = engine::GlRenderer::ReadPixels(width_, height_);
  }
  // Pixel at screen coordinates (y up, like the runtime's screen).
  Rgb At(int x, int y) const {
    size_t i = (static_cast<size_t>(y) * width_ + x) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
  }
  Rgb At(const engine::Vector3& screen) const {
    return At(std::clamp(int(screen.x), 0, width_ - 1), std::clamp(int(screen.y), 0, height_ - 1));
  }

  // A camera tagged as the main one, at `position` looking at `target`.
  engine::Camera& MakeCamera(const engine::Vector3& position, const engine::Vector3& target) {
    auto& go = engine::GameObject::Create("Camera");
    go.SetTag("MainCamera");
    go.transform().SetPosition(position);
    go.transform().LookAt(target);
    return go.AddComponent<engine::Camera>();
  }
  engine::MeshRenderer& MakeMesh(const std::string& name, std::shared_ptr<engine::Mesh> mesh,
                                 const engine::Vector3& position,
                                 std::shared_ptr<engine::Material> material) {
    auto& go = engine::GameObject::Create(name);
    go.transform().SetPosition(position);
    auto& r = go.AddComponent<engine::MeshRenderer>();
    r.mesh = std::move(mesh);
    r.SetSharedMaterial(std::move(material));
    return r;
  }

  const int width_;
  const int height_;
  std::unique_ptr<engine::GlRenderer> renderer;
  std::vector<uint8_t> pixels;
};

// Channel-wise closeness (llvmpipe and other rasterisers differ by a few steps).
inline bool Near(const Rgb& a, const Rgb& b, int tolerance = 6) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}
inline std::ostream& operator<<(std::ostream& o, const Rgb& c) {
  return o << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

}  // namespace rendertest
