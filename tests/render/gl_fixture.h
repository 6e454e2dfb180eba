#pragma once
// Render tests: a fresh runtime and renderer per test, drawing into an offscreen 108 x 192
// target (one GL context for the whole program), with the pixels read back.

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

inline engine::OffscreenContext* SharedContext(std::string* error) {
  static std::string why;
  static std::unique_ptr<engine::OffscreenContext> ctx =
      engine::OffscreenContext::Create(kWidth, kHeight, &why);
  if (error) *error = why;
  return ctx.get();
}

struct Rgb {
  int r, g, b;
};

class GlTest : public testsupport::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    std::string error;
    engine::OffscreenContext* ctx = SharedContext(&error);
    ASSERT_NE(ctx, nullptr) << error;
    // Another test may have made its own context current.
    ASSERT_TRUE(ctx->MakeCurrent());
    renderer = std::make_unique<engine::GlRenderer>();
    ASSERT_TRUE(renderer->Init(&error)) << error;
    rt->screen().SetResolution(kWidth, kHeight);
  }
  void TearDown() override {
    renderer.reset();
    RuntimeTest::TearDown();
  }

  // Draws the current scene and keeps its pixels.
  void Draw() {
    renderer->Draw(*rt, kWidth, kHeight);
    pixels = engine::GlRenderer::ReadPixels(kWidth, kHeight);
  }
  // Pixel at screen coordinates (y up, like the runtime's screen).
  Rgb At(int x, int y) const {
    size_t i = (static_cast<size_t>(y) * kWidth + x) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
  }
  Rgb At(const engine::Vector3& screen) const {
    return At(std::clamp(int(screen.x), 0, kWidth - 1), std::clamp(int(screen.y), 0, kHeight - 1));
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
