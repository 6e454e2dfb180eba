// Particles drawn where they meet the scene: a big opaque quad standing half in the ground fades
// into it over a short way instead of ending in a hard line, from a copy of the scene's depth on
// a framebuffer that has one (the window, screenshots) and from the ground plane on a multisampled
// one (the browser's canvas). And however near the camera a particle comes, it looks no larger
// than its source allows.
#include <cmath>

#include "gl_fixture.h"

namespace {

using engine::Color;
using engine::Material;
using engine::Mesh;
using engine::Vector3;
using rendertest::GlTest;

struct Quads : engine::ParticleDrawSource {
  std::vector<engine::ParticleQuad> quads;
  engine::Material material;
  float most = 0.0f;
  void CollectQuads(std::vector<engine::ParticleQuad>& out) const override {
    out.insert(out.end(), quads.begin(), quads.end());
  }
  const engine::Material* quadMaterial() const override { return &material; }
  bool visible() const override { return true; }
  float maxScreenSize() const override { return most; }
};

// A framebuffer of its own with four samples a pixel, drawn into and resolved into the bound one
// for reading, as the browser's antialiased canvas is.
class Multisampled {
 public:
  Multisampled(int width, int height) : width_(width), height_(height) {
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target_);
    glGenRenderbuffers(2, buffers_);
    glBindRenderbuffer(GL_RENDERBUFFER, buffers_[0]);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, buffers_[1]);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_DEPTH24_STENCIL8, width, height);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers_[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              buffers_[1]);
    complete_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  ~Multisampled() {
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(target_));
    glDeleteFramebuffers(1, &fbo_);
    glDeleteRenderbuffers(2, buffers_);
  }
  bool complete() const { return complete_; }
  void Resolve() {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(target_));
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(target_));
  }

 private:
  int width_, height_;
  GLint target_ = 0;
  GLuint fbo_ = 0, buffers_[2] = {0, 0};
  bool complete_ = false;
};

class SoftParticles : public GlTest {
 protected:
  SoftParticles() : GlTest(160, 240) {}
  void SetUp() override {
    GlTest::SetUp();
    Build([&] {
      // Looking down on it as the game's camera does.
      cam = &MakeCamera({0, 6, -6}, {0, 1, 0});
      auto ground = Material::Create(Color(0.0f, 0.3f, 0.9f));
      ground->unlit = true;
      MakeMesh("Ground", Mesh::Plane(40, 40), {0, 0, 0}, ground);
    });
    Frames(1);
    // A red square 4 units across, standing on its middle in the ground: the ground hides its
    // lower half.
    quads.material.color = Color(1, 0, 0);
    quads.quads.push_back({{0, 0, 0}, 4.0f, 0.0f, Color::White()});
    rt->System<engine::RenderRegistry>().AddParticles(&quads);
  }
  void TearDown() override {
    rt->System<engine::RenderRegistry>().RemoveParticles(&quads);
    GlTest::TearDown();
  }
  // How red the picture is up the middle column, from where the square meets the ground (0:
  // the ground's blue, 1: the square's red), one value a row.
  std::vector<float> RedUpFromTheGround() const {
    const int x = int(cam->WorldToScreenPoint({0, 0, 0}).x);
    const int from = int(std::lround(cam->WorldToScreenPoint({0, 0, 0}).y));
    const int to = int(cam->WorldToScreenPoint({0, 1.9f, 0}).y);
    std::vector<float> red;
    for (int y = from; y <= to; ++y) red.push_back(float(At(x, y).r) / 255.0f);
    return red;
  }
  // Fades in from nearly nothing at the ground to whole within the square, with no hard step.
  static void ExpectSoft(const std::vector<float>& red) {
    ASSERT_GT(red.size(), 20u);
    EXPECT_LT(red[1], 0.35f) << "a hard edge at the ground";
    EXPECT_GT(red.back(), 0.95f) << "the square's top is faded";
    float step = 0.0f;
    for (size_t i = 1; i < red.size(); ++i) step = std::max(step, red[i] - red[i - 1]);
    EXPECT_LT(step, 0.2f) << "the fade jumps";
  }

  engine::Camera* cam = nullptr;
  Quads quads;
};

TEST_F(SoftParticles, FadeIntoTheSceneFromACopyOfItsDepth) {
  // The ground plane the renderer knows is far below: only the depth of the drawn ground can
  // make the square fade where it meets it.
  rt->System<engine::RenderRegistry>().settings.groundHeight = -50.0f;
  Draw();
  ExpectSoft(RedUpFromTheGround());
}

TEST_F(SoftParticles, FadeIntoTheGroundPlaneOnAMultisampledFramebuffer) {
  Multisampled target(width_, height_);
  ASSERT_TRUE(target.complete());
  renderer->Draw(*rt, width_, height_);
  target.Resolve();
  pixels = engine::GlRenderer::ReadPixels(width_, height_);
  ExpectSoft(RedUpFromTheGround());
}

TEST_F(SoftParticles, WorldSpritesDoNotFade) {
  // The same square as a world sprite standing in the ground stays whole up to the ground line.
  rt->System<engine::RenderRegistry>().RemoveParticles(&quads);
  Build([&] {
    auto& go = engine::GameObject::Create("Sign");
    auto& sprite = go.AddComponent<engine::SpriteRenderer>();
    auto tex = std::make_shared<engine::Texture2D>(4, 4);
    sprite.sprite = engine::Sprite::FromTexture(tex, 1.0f);  // 4 x 4 units
    sprite.color = Color(1, 0, 0);
  });
  Frames(1);
  Draw();
  std::vector<float> red = RedUpFromTheGround();
  ASSERT_GT(red.size(), 20u);
  EXPECT_GT(red[1], 0.9f);
  rt->System<engine::RenderRegistry>().AddParticles(&quads);
}

TEST_F(SoftParticles, AParticleLooksNoLargerThanItsSourceAllows) {
  // Half the screen's height at this distance, held to a fifth of it.
  rt->System<engine::RenderRegistry>().RemoveParticles(&quads);
  cam->transform().SetPosition({0, 10, -8});
  cam->transform().LookAt(Vector3(0, 10, 0));
  const float fov = cam->verticalFieldOfView(float(width_) / float(height_));
  const float half = 0.5f * 2.0f * 8.0f * std::tan(fov * 0.5f * engine::math::kDeg2Rad);
  Quads big;
  big.material.color = Color(1, 0, 0);
  big.quads.push_back({{0, 10, 0}, half, 0.0f, Color::White()});
  rt->System<engine::RenderRegistry>().AddParticles(&big);
  auto redRows = [&] {
    Draw();
    int rows = 0;
    for (int y = 0; y < height_; ++y) {
      const rendertest::Rgb c = At(width_ / 2, y);
      rows += c.r > 200 && c.g < 80 ? 1 : 0;
    }
    return rows;
  };
  EXPECT_NEAR(redRows(), height_ / 2, 3);
  big.most = 0.2f;
  EXPECT_NEAR(redRows(), height_ / 5, 3);
  rt->System<engine::RenderRegistry>().RemoveParticles(&big);
  rt->System<engine::RenderRegistry>().AddParticles(&quads);
}

}  // namespace
