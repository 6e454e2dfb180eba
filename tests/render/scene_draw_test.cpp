// The 3D scene drawn and read back: placement by the camera's projection, culling, materials
// and their copies, the sky, fog, blob shadows, world sprites and particles.
#include <functional>

#include "engine/render/font.h"
#include "gl_fixture.h"

namespace {

using engine::Color;
using engine::Material;
using engine::Mesh;
using engine::Vector3;
using rendertest::GlTest;
using rendertest::kHeight;
using rendertest::kWidth;
using rendertest::Near;
using rendertest::Rgb;

bool Reddish(const Rgb& c) { return c.r > 120 && c.r > c.g + 60 && c.r > c.b + 60; }
bool Greenish(const Rgb& c) { return c.g > 100 && c.g > c.r + 50 && c.g > c.b + 50; }

TEST_F(GlTest, BoxAppearsWhereTheCameraProjectsIt) {
  engine::Camera* cam = nullptr;
  Build([&] {
    cam = &MakeCamera({0, 4, -10}, {0, 0, 0});
    MakeMesh("Box", Mesh::Box({1, 1, 1}), {1.5f, 0.5f, 2.0f}, Material::Create(Color(1, 0, 0)));
  });
  Frames(1);
  Draw();
  Vector3 centre = cam->WorldToScreenPoint({1.5f, 0.5f, 2.0f});
  ASSERT_GT(centre.z, 0.0f);
  EXPECT_GT(centre.x, kWidth * 0.5f);  // right of the middle, as the box is at +x
  EXPECT_TRUE(Reddish(At(centre))) << At(centre);
  // The mirror place on the left is sky.
  Vector3 mirror = cam->WorldToScreenPoint({-1.5f, 0.5f, 2.0f});
  EXPECT_FALSE(Reddish(At(mirror))) << At(mirror);
  // Lit: the top face (toward the sun) is brighter than the front face.
  Vector3 top = cam->WorldToScreenPoint({1.5f, 1.0f, 2.15f});
  Vector3 front = cam->WorldToScreenPoint({1.5f, 0.25f, 1.5f});
  EXPECT_GT(At(top).r, At(front).r) << At(top) << " " << At(front);
}

TEST_F(GlTest, MeshesOutOfViewAreSkippedAndThoseAtItsEdgesDrawn) {
  engine::Camera* cam = nullptr;
  Build([&] {
    cam = &MakeCamera({0, 0, 0}, {0, 0, 10});
    auto red = Material::Create(Color(1, 0, 0));
    MakeMesh("Ahead", Mesh::Box({1, 1, 1}), {0, 0, 10}, red);
    MakeMesh("Behind", Mesh::Box({1, 1, 1}), {0, 0, -10}, red);
    MakeMesh("FarLeft", Mesh::Box({1, 1, 1}), {-40, 0, 10}, red);
    MakeMesh("BeyondFar", Mesh::Box({1, 1, 1}), {0, 0, 400}, red);
    // Its centre is out of view but its long side reaches in.
    MakeMesh("Edge", Mesh::Box({12, 1, 1}), {-8, 3, 10}, red);
  });
  Frames(1);
  Draw();
  EXPECT_EQ(renderer->stats().meshes, 2);
  EXPECT_EQ(renderer->stats().culled, 3);
  EXPECT_TRUE(Reddish(At(1, cam->WorldToScreenPoint({-2.5f, 3, 10}).y)));
}

TEST_F(GlTest, ClosedMeshesAreSeenFromOutsideAndCulledFromInside) {
  struct Case {
    const char* name;
    std::function<std::shared_ptr<Mesh>()> make;
  } cases[] = {
      {"box",
       [] {
         return Mesh::Box({2, 2, 2});
       }},
      {"sphere", [] { return Mesh::Sphere(1.0f); }},
      {"cylinder", [] { return Mesh::Cylinder(1.0f, 2.0f); }},
      {"capsule", [] { return Mesh::Capsule(1.0f, 3.0f); }},
      {"torus", [] { return Mesh::Torus(1.0f, 0.45f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rt.reset();
    rt = std::make_unique<engine::Runtime>();
    rt->screen().SetResolution(kWidth, kHeight);
    engine::Camera* cam = nullptr;
    engine::MeshRenderer* mesh = nullptr;
    Build([&] {
      cam = &MakeCamera({0, 0, -8}, {0, 0, 0});
      mesh = &MakeMesh(c.name, c.make(), {0, 0, 0}, Material::Create(Color(1, 0, 0)));
    });
    Frames(1);
    Draw();
    // The torus has a hole in the middle: look at its ring.
    Vector3 p = std::string(c.name) == "torus" ? Vector3(1.0f, 0.0f, 0.0f) : Vector3(0.0f);
    EXPECT_TRUE(Reddish(At(cam->WorldToScreenPoint(p)))) << At(cam->WorldToScreenPoint(p));
    if (std::string(c.name) == "torus") continue;
    // From inside, every face is a back face.
    cam->transform().SetPosition({0, 0, 0});
    cam->nearClip = 0.05f;
    Draw();
    EXPECT_FALSE(Reddish(At(kWidth / 2, kHeight / 2))) << At(kWidth / 2, kHeight / 2);
  }
}

TEST_F(GlTest, MaterialCopyRecoloursOneObjectOnly) {
  engine::Camera* cam = nullptr;
  engine::MeshRenderer *a = nullptr, *b = nullptr;
  auto shared = Material::Create(Color(1, 0, 0), "Shared");
  Build([&] {
    cam = &MakeCamera({0, 2, -10}, {0, 0, 0});
    a = &MakeMesh("A", Mesh::Box({1, 1, 1}), {-1.2f, 0, 0}, shared);
    b = &MakeMesh("B", Mesh::Box({1, 1, 1}), {1.2f, 0, 0}, shared);
  });
  a->material().color = Color(0, 1, 0);
  Frames(1);
  Draw();
  EXPECT_TRUE(Greenish(At(cam->WorldToScreenPoint({-1.2f, 0, 0}))));
  EXPECT_TRUE(Reddish(At(cam->WorldToScreenPoint({1.2f, 0, 0}))));
  EXPECT_EQ(shared->color, Color(1, 0, 0));
  // A change to the shared material still reaches the renderer that kept it.
  shared->color = Color(0, 0, 1);
  Draw();
  Rgb right = At(cam->WorldToScreenPoint({1.2f, 0, 0}));
  EXPECT_GT(right.b, right.r + 60) << right;
  EXPECT_TRUE(Greenish(At(cam->WorldToScreenPoint({-1.2f, 0, 0}))));
}

TEST_F(GlTest, HiddenAndDisabledRenderersAndDestroyedObjectsAreNotDrawn) {
  engine::Camera* cam = nullptr;
  engine::MeshRenderer *hidden = nullptr, *disabled = nullptr, *gone = nullptr;
  Build([&] {
    cam = &MakeCamera({0, 0, -10}, {0, 0, 0});
    auto red = Material::Create(Color(1, 0, 0));
    hidden = &MakeMesh("Hidden", Mesh::Box({1, 1, 1}), {-1.5f, 2, 0}, red);
    disabled = &MakeMesh("Disabled", Mesh::Box({1, 1, 1}), {1.5f, 2, 0}, red);
    gone = &MakeMesh("Gone", Mesh::Box({1, 1, 1}), {0, -2, 0}, red);
  });
  Frames(1);
  Draw();
  for (Vector3 p : {Vector3(-1.5f, 2, 0), Vector3(1.5f, 2, 0), Vector3(0, -2, 0)})
    ASSERT_TRUE(Reddish(At(cam->WorldToScreenPoint(p))));
  size_t meshesBefore = renderer->cache().meshCount();
  hidden->gameObject().SetActive(false);
  disabled->SetEnabled(false);
  rt->Destroy(gone->gameObject());
  Frames(1);
  Draw();
  for (Vector3 p : {Vector3(-1.5f, 2, 0), Vector3(1.5f, 2, 0), Vector3(0, -2, 0)})
    EXPECT_FALSE(Reddish(At(cam->WorldToScreenPoint(p)))) << p.x << "," << p.y;
  // The destroyed object's mesh left the GPU with it.
  EXPECT_EQ(renderer->cache().meshCount(), meshesBefore - 1);
}

TEST_F(GlTest, EditedMeshesAndTexturesAreUploadedAgain) {
  engine::Camera* cam = nullptr;
  engine::MeshRenderer* r = nullptr;
  auto tex = std::make_shared<engine::Texture2D>(2, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) tex->SetPixel(x, y, Color(1, 0, 0));
  auto mat = Material::Create(Color::White());
  mat->mainTexture = tex;
  mat->unlit = true;
  Build([&] {
    cam = &MakeCamera({0, 0, -5}, {0, 0, 0});
    r = &MakeMesh("Quad", Mesh::Quad(1, 1), {0, 0, 0}, mat);
  });
  Frames(1);
  Draw();
  ASSERT_TRUE(Near(At(cam->WorldToScreenPoint({0, 0, 0})), {255, 0, 0}));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) tex->SetPixel(x, y, Color(0, 1, 0));
  tex->Touch();
  for (auto& v : r->mesh->vertices) v.position.x += 1.5f;  // moved right by 1.5
  r->mesh->Touch();
  Draw();
  EXPECT_FALSE(Greenish(At(cam->WorldToScreenPoint({0, 0, 0}))));
  EXPECT_TRUE(Near(At(cam->WorldToScreenPoint({1.5f, 0, 0})), {0, 255, 0}))
      << At(cam->WorldToScreenPoint({1.5f, 0, 0}));
}

// Drawn a few times smaller than its texels, a texture is sampled from its smaller levels once its
// chain is up: those show what the texture holds now, never what it held before it was edited.
TEST_F(GlTest, ATextureDrawnSmallShowsItsEditsInEveryLevel) {
  engine::Camera* cam = nullptr;
  auto tex = std::make_shared<engine::Texture2D>(100, 60);  // sides of no power of two
  auto paint = [&](const Color& c) {
    for (int y = 0; y < tex->height(); ++y)
      for (int x = 0; x < tex->width(); ++x) tex->SetPixel(x, y, c);
  };
  paint(Color(1, 0, 0));
  auto mat = Material::Create(Color::White());
  mat->mainTexture = tex;
  mat->unlit = true;
  Build([&] {
    cam = &MakeCamera({0, 0, -5}, {0, 0, 0});
    MakeMesh("Quad", Mesh::Quad(1, 1), {0, 0, 0}, mat);
  });
  Frames(1);
  const Vector3 middle = cam->WorldToScreenPoint({0, 0, 0});
  for (const Color& c : {Color(1, 0, 0), Color(0, 1, 0), Color(0, 0, 1)}) {
    if (c.r < 1.0f) {
      paint(c);
      tex->Touch();
    }
    const Rgb want{int(c.r * 255), int(c.g * 255), int(c.b * 255)};
    for (int frame = 0; frame < 3; ++frame) {  // uploaded, then its chain made from it
      Draw();
      EXPECT_TRUE(Near(At(middle), want)) << "frame " << frame << ": " << At(middle);
    }
  }
}

TEST_F(GlTest, TransparentObjectsBlendBackToFront) {
  engine::Camera* cam = nullptr;
  engine::MeshRenderer *nearQuad = nullptr, *farQuad = nullptr;
  Build([&] {
    cam = &MakeCamera({0, 0, -5}, {0, 0, 0});
    // Made near first, so creation order alone would draw the far one over it.
    auto red = Material::Create(Color(1, 0, 0, 0.5f));
    red->unlit = true;
    auto green = Material::Create(Color(0, 1, 0, 0.5f));
    green->unlit = true;
    nearQuad = &MakeMesh("Near", Mesh::Quad(2, 2), {0, 0, -1}, red);
    farQuad = &MakeMesh("Far", Mesh::Quad(2, 2), {0, 0, 1}, green);
  });
  Frames(1);
  Draw();
  Rgb c = At(cam->WorldToScreenPoint({0, 0, 0}));
  EXPECT_GT(c.r, c.g + 40) << c;  // the near red is on top
  // Moving them swaps the order.
  nearQuad->transform().SetPosition({0, 0, 2});
  Draw();
  c = At(cam->WorldToScreenPoint({0, 0, 0}));
  EXPECT_GT(c.g, c.r + 40) << c;
  (void)farQuad;
}

TEST_F(GlTest, MainTextureScaleTilesTheTexture) {
  engine::Camera* cam = nullptr;
  auto tex = std::make_shared<engine::Texture2D>(2, 1);
  tex->SetPixel(0, 0, Color(1, 0, 0));
  tex->SetPixel(1, 0, Color(0, 1, 0));
  tex->filter = engine::TextureFilter::Nearest;
  auto mat = Material::Create(Color::White());
  mat->mainTexture = tex;
  mat->unlit = true;
  Build([&] {
    cam = &MakeCamera({0, 0, -5}, {0, 0, 0});
    MakeMesh("Quad", Mesh::Quad(2, 1), {0, 0, 0}, mat);
  });
  Frames(1);
  Draw();
  // Scale 1: red on the left half, green on the right.
  EXPECT_TRUE(Near(At(cam->WorldToScreenPoint({-0.5f, 0, 0})), {255, 0, 0}));
  EXPECT_TRUE(Near(At(cam->WorldToScreenPoint({0.5f, 0, 0})), {0, 255, 0}));
  // Scale 2 across: red, green, red, green.
  mat->mainTextureScale = {2.0f, 1.0f};
  Draw();
  const Rgb expected[] = {{255, 0, 0}, {0, 255, 0}, {255, 0, 0}, {0, 255, 0}};
  for (int i = 0; i < 4; ++i) {
    Rgb c = At(cam->WorldToScreenPoint({-0.75f + 0.5f * i, 0, 0}));
    EXPECT_TRUE(Near(c, expected[i])) << i << " " << c;
  }
}

TEST_F(GlTest, SkyGradientAndFogTowardTheHorizon) {
  engine::Camera* cam = nullptr;
  Build([&] {
    cam = &MakeCamera({0, 1, 0}, {0, 1, 10});
    cam->skyTop = Color(0.0f, 0.0f, 1.0f);
    cam->skyBottom = Color(1.0f, 1.0f, 1.0f);
    cam->fogStart = 5.0f;
    cam->fogEnd = 40.0f;
    auto red = Material::Create(Color(1, 0, 0));
    MakeMesh("Near", Mesh::Box({1, 1, 1}), {-1.0f, 1, 4}, red);
    MakeMesh("Far", Mesh::Box({6, 6, 1}), {3.0f, 1, 38}, red);
  });
  Frames(1);
  Draw();
  Rgb top = At(kWidth / 2, kHeight - 2), horizon = At(2, kHeight / 2 + 2);
  EXPECT_GT(top.b - top.r, horizon.b - horizon.r + 80) << top << " " << horizon;
  // Fog pulls the far box toward the horizon colour; the near one stays red.
  Rgb nearBox = At(cam->WorldToScreenPoint({-1.0f, 1, 4}));
  Rgb farBox = At(cam->WorldToScreenPoint({3.0f, 1, 38}));
  EXPECT_TRUE(Reddish(nearBox)) << nearBox;
  EXPECT_GT(farBox.g, nearBox.g + 100) << farBox << " vs " << nearBox;
}

TEST_F(GlTest, BlobShadowDarkensTheGroundUnderACharacter) {
  engine::Camera* cam = nullptr;
  engine::MeshRenderer* body = nullptr;
  Build([&] {
    cam = &MakeCamera({0, 6, -6}, {0, 0, 0});
    MakeMesh("Ground", Mesh::Plane(20, 20), {0, 0, 0}, Material::Create(Color(1, 1, 1)));
    body =
        &MakeMesh("Body", Mesh::Sphere(0.3f), {2.0f, 1.0f, 0.0f}, Material::Create(Color(1, 0, 0)));
    body->castShadow = true;
    body->shadowRadius = 0.8f;
  });
  Frames(1);
  Draw();
  // Just in front of the body's foot, where the sphere does not cover the ground.
  Rgb shadowed = At(cam->WorldToScreenPoint({2.0f, 0.0f, -0.55f}));
  Rgb open = At(cam->WorldToScreenPoint({-2.0f, 0.0f, -0.55f}));
  EXPECT_LT(shadowed.r + shadowed.g + shadowed.b, open.r + open.g + open.b - 30)
      << shadowed << " vs " << open;
  body->castShadow = false;
  Draw();
  EXPECT_TRUE(Near(At(cam->WorldToScreenPoint({2.0f, 0.0f, -0.55f})), open, 8));
}

struct FakeParticles : engine::ParticleDrawSource {
  std::vector<engine::ParticleQuad> quads;
  engine::Material material;
  void CollectQuads(std::vector<engine::ParticleQuad>& out) const override {
    out.insert(out.end(), quads.begin(), quads.end());
  }
  const engine::Material* quadMaterial() const override { return &material; }
  bool visible() const override { return true; }
};

TEST_F(GlTest, WorldSpritesAndParticlesFaceTheCamera) {
  engine::Camera* cam = nullptr;
  engine::SpriteRenderer* number = nullptr;
  Build([&] {
    cam = &MakeCamera({0, 0, -6}, {0, 0, 0});
    auto& go = engine::GameObject::Create("WallNumber");
    go.transform().SetPosition({-1.0f, 1.0f, 0});
    number = &go.AddComponent<engine::SpriteRenderer>();
    // Left half yellow, right half magenta: a mirrored sprite shows.
    auto tex = std::make_shared<engine::Texture2D>(8, 4);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 8; ++x) tex->SetPixel(x, y, x < 4 ? Color(1, 1, 0) : Color(1, 0, 1));
    tex->filter = engine::TextureFilter::Nearest;
    number->sprite = engine::Sprite::FromTexture(tex, 4.0f);  // 2 x 1 units
  });
  FakeParticles particles;
  particles.material.color = Color(0, 1, 0);
  particles.quads.push_back({{1.2f, -1.0f, 0.0f}, 0.8f, 45.0f, Color::White()});
  rt->System<engine::RenderRegistry>().AddParticles(&particles);
  Frames(1);
  Draw();
  EXPECT_TRUE(Near(At(cam->WorldToScreenPoint({-1.5f, 1.0f, 0})), {255, 255, 0}))
      << At(cam->WorldToScreenPoint({-1.5f, 1.0f, 0}));
  EXPECT_TRUE(Near(At(cam->WorldToScreenPoint({-0.5f, 1.0f, 0})), {255, 0, 255}));
  EXPECT_TRUE(Near(At(cam->WorldToScreenPoint({1.2f, -1.0f, 0})), {0, 255, 0}, 10));
  // Seen from behind, a billboard still shows its face the right way round.
  number->billboard = true;
  cam->transform().SetPosition({0, 0, 6});
  cam->transform().LookAt(Vector3(0, 0, 0));
  Draw();
  Vector3 c = cam->WorldToScreenPoint({-1.0f, 1.0f, 0});
  EXPECT_TRUE(Near(At(c - Vector3(12, 0, 0)), {255, 255, 0})) << At(c - Vector3(12, 0, 0));
  EXPECT_TRUE(Near(At(c + Vector3(12, 0, 0)), {255, 0, 255})) << At(c + Vector3(12, 0, 0));
  rt->System<engine::RenderRegistry>().RemoveParticles(&particles);
}

}  // namespace
