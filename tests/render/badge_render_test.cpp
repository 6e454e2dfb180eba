// The level badge drawn over a walking character: its digits (white, outlined) sit on the point
// the camera projects from the character's badge target, frame after frame while the character
// walks, and grow while the badge pops. The frames are saved under badge-frames/ for a look.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/models/characters.h"
#include "content/models/level_badge.h"
#include "engine/engine.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/gl/offscreen_context.h"
#include "engine/render/png.h"
#include "game/player/anim_controller.h"
#include "game/screens/level_ui.h"
#include "render/gl_fixture.h"

using namespace engine;

namespace {

constexpr int kW = 270;
constexpr int kH = 480;  // a quarter of the canvas's reference size

// Walks along +x at a steady pace, running.
class Walk : public Behaviour {
 public:
  Ref<game::AnimController> controller;
  float speed = 2.0f;
  void Update() override {
    Vector3 p = transform().position();
    p.x += speed * Time::deltaTime();
    transform().SetPosition(p);
    if (controller) controller->SetAnimation(game::AnimController::AnimState::Move);
  }
};

struct Ink {
  int white = 0;
  int dark = 0;
  float cx = 0.0f, cy = 0.0f;  // centre of the white pixels
};

class BadgeDrawTest : public rendertest::GlTest {
 protected:
  BadgeDrawTest() : GlTest(kW, kH) {}
  void SetUp() override {
    GlTest::SetUp();

    Build([&] {
      GameObject& cam = GameObject::Create("Main Camera");
      cam.SetTag("MainCamera");
      cam.transform().SetPosition({0, 9, -11});
      cam.transform().LookAt(Vector3(0, 1, 2));
      camera = &cam.AddComponent<Camera>();

      GameObject& ground = GameObject::Create("Ground");
      auto& g = ground.AddComponent<MeshRenderer>();
      g.mesh = Mesh::Plane(40, 40);
      g.SetSharedMaterial(Material::Create(Color(0.2f, 0.45f, 0.25f), "Ground"));

      GameObject& walker = GameObject::Create("Walker");
      walker.transform().SetPosition({-2.5f, 0, 0});
      content::HumanoidModel model = content::BuildPlayerModel(
          1, &walker.transform(), Material::Create(Color(0.95f, 0.45f, 0.3f), "PlayerBody"));
      model.root->transform().SetRotation(math::LookRotation(Vector3(1, 0, 0)));
      walker.AddComponent<Walk>().controller = model.animController;
      target = model.levelUiTarget;

      GameObject& canvas = CreateCanvas("GameUi");
      badge = &content::BuildLevelBadge(&canvas.transform());
    });
    badge->Init(target, 42);
  }

  void Draw(const std::string& name) {
    GlTest::Draw();
    std::filesystem::create_directories(BADGE_FRAMES_DIR);
    WritePng(std::string(BADGE_FRAMES_DIR) + "/" + name + ".png", kW, kH, pixels);
  }
  // The badge's ink in a box around a screen point: white digits and their dark outline.
  Ink InkAround(const Vector3& p, int halfWidth = 30, int below = 12, int above = 26) const {
    Ink ink;
    for (int y = int(p.y) - below; y <= int(p.y) + above; ++y) {
      for (int x = int(p.x) - halfWidth; x <= int(p.x) + halfWidth; ++x) {
        if (x < 0 || y < 0 || x >= kW || y >= kH) continue;
        const uint8_t* c = &pixels[(size_t(y) * kW + x) * 4];
        // At a quarter of its size a digit is drawn from its picture's smaller levels, whose
        // texels mix the thin white strokes with their outline: light, not pure white.
        if (c[0] >= 215 && c[1] >= 215 && c[2] >= 215) {
          ++ink.white;
          ink.cx += x + 0.5f;
          ink.cy += y + 0.5f;
        } else if (c[0] <= 70 && c[1] <= 70 && c[2] <= 90) {
          ++ink.dark;
        }
      }
    }
    if (ink.white > 0) {
      ink.cx /= ink.white;
      ink.cy /= ink.white;
    }
    return ink;
  }
  Vector3 Projected() const { return camera->WorldToScreenPoint(target->position()); }

  Camera* camera = nullptr;
  Transform* target = nullptr;
  game::LevelUi* badge = nullptr;
};

TEST_F(BadgeDrawTest, TheBadgeStaysOnItsWalkingCharacter) {
  Frames(1);
  Draw("walk0");
  const Vector3 start = Projected();
  for (int step = 1; step <= 4; ++step) {
    Frames(40);
    Draw("walk" + std::to_string(step));
    Vector3 p = Projected();
    Ink ink = InkAround(p);
    EXPECT_GT(ink.white, 40) << "step " << step << ": white digits at the projected point";
    EXPECT_GT(ink.dark, 40) << "step " << step << ": with their outline";
    EXPECT_NEAR(ink.cx, p.x, 3.0f) << "step " << step;
    EXPECT_NEAR(ink.cy, p.y, 3.0f) << "step " << step;
  }
  Vector3 end = Projected();
  ASSERT_GT(end.x - start.x, 60.0f) << "the character walked across the screen";
  EXPECT_LT(InkAround(start, 20, 10, 10).white, 5) << "nothing left behind where it started";
}

TEST_F(BadgeDrawTest, APopDrawsTheNumberBiggerAndThenBack) {
  Frames(2);
  Draw("rest");
  Ink rest = InkAround(Projected(), 45, 25, 45);
  badge->ChangeLevel(43);
  Frames(5);  // about a third of the pop: near its peak
  Draw("pop");
  Ink pop = InkAround(Projected(), 45, 25, 45);
  EXPECT_GT(pop.white, rest.white * 1.5f);
  EXPECT_NEAR(pop.cx, Projected().x, 3.0f);
  Frames(30);
  Draw("after");
  Ink after = InkAround(Projected(), 45, 25, 45);
  EXPECT_NEAR(float(after.white), float(rest.white), rest.white * 0.25f);
}

}  // namespace
