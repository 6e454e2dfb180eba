// The game's five effects drawn in the main scene a few frames after they fire: each shows up
// round where it was fired, in its own colours, and is gone once it has finished.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/scenes.h"
#include "engine/engine.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/gl/offscreen_context.h"
#include "engine/render/png.h"
#include "game/effects/particle_main.h"
#include "game/flow/game_main.h"
#include "game/player/player.h"
#include "game/screens/title_ui.h"
#include "render/gl_fixture.h"

using namespace engine;
using Type = game::ParticleMain::ParticleType;

namespace {

constexpr int kW = 540;
constexpr int kH = 960;

class EffectsDrawTest : public rendertest::GlTest {
 protected:
  EffectsDrawTest() : GlTest(kW, kH) {}
  void SetUp() override {
    GlTest::SetUp();
    content::RegisterScenes(*rt);
    rt->LoadSceneNow(content::kMainScene);
    game::GameMain::Instance()->m_title->SimpleFadeOut();
    Frames(150);  // faded in, title gone
  }
  std::vector<uint8_t> Draw(const std::string& name = {}) {
    GlTest::Draw();
    if (!name.empty()) {
      std::filesystem::create_directories(UI_SCREENS_DIR);
      WritePng(std::string(UI_SCREENS_DIR) + "/" + name + ".png", kW, kH, pixels);
    }
    return pixels;
  }
  // Pixels within `radius` of a screen point that differ clearly between two pictures.
  static int Changed(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, Vector2 at,
                     int radius) {
    int n = 0;
    for (int y = std::max(0, int(at.y) - radius); y < std::min(kH, int(at.y) + radius); ++y) {
      for (int x = std::max(0, int(at.x) - radius); x < std::min(kW, int(at.x) + radius); ++x) {
        size_t i = (size_t(y) * kW + size_t(x)) * 4;
        int d =
            std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]);
        n += d > 60 ? 1 : 0;
      }
    }
    return n;
  }
};

TEST_F(EffectsDrawTest, EachEffectShowsWhereItFiredAndIsGoneWhenDone) {
  struct Case {
    Type type;
    const char* name;
  };
  const Case cases[] = {{Type::PlayerAttack, "fx_player_attack"},
                        {Type::EnemyAttack, "fx_enemy_attack"},
                        {Type::GetDumbbell, "fx_get_dumbbell"},
                        {Type::ChangeDumbbellColor, "fx_change_dumbbell_color"},
                        {Type::WallBreak, "fx_wall_break"}};
  Camera* cam = Camera::main();
  ASSERT_NE(cam, nullptr);
  Vector3 at = game::GameMain::Instance()->Player()->transform().position() + Vector3(0, 1.2f, 0);
  Vector3 screen = cam->WorldToScreenPoint(at);
  // The character breathes while idle; out of the picture, only the effects change it.
  game::GameMain::Instance()->Player()->gameObject().SetActive(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto before = Draw();
    game::ParticleMain::Instance()->StartParticle(c.type, at, math::Euler(0, 180, 0), Vector3(1));
    Frames(6);
    auto during = Draw(c.name);
    EXPECT_GT(Changed(before, during, {screen.x, screen.y}, 120), 400);
    Frames(60 * 3);
    auto after = Draw();
    EXPECT_LT(Changed(before, after, {screen.x, screen.y}, 120), 50);
  }
}

}  // namespace
