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
#include "game/screens/camera_main.h"
#include "game/screens/title_ui.h"
#include "game/stage/dumbbell.h"
#include "game/stage/stage.h"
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
    // Drawn once: the scene's textures have their smaller levels from the next picture on, so
    // that pictures compared with each other differ only in what the test changes.
    GlTest::Draw();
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
    float scale;
  };
  // The colour change at the scale the dumbbells start it at; the others as they are made.
  const Case cases[] = {{Type::PlayerAttack, "fx_player_attack", 1.0f},
                        {Type::EnemyAttack, "fx_enemy_attack", 1.0f},
                        {Type::GetDumbbell, "fx_get_dumbbell", 1.0f},
                        {Type::ChangeDumbbellColor, "fx_change_dumbbell_color", 5.0f},
                        {Type::WallBreak, "fx_wall_break", 1.0f}};
  Camera* cam = Camera::main();
  ASSERT_NE(cam, nullptr);
  Vector3 at = game::GameMain::Instance()->Player()->transform().position() + Vector3(0, 1.2f, 0);
  Vector3 screen = cam->WorldToScreenPoint(at);
  // The character breathes while idle; out of the picture, only the effects change it.
  game::GameMain::Instance()->Player()->gameObject().SetActive(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto before = Draw();
    game::ParticleMain::Instance()->StartParticle(c.type, at, math::Euler(0, 180, 0),
                                                  Vector3(c.scale));
    Frames(6);
    auto during = Draw(c.name);
    EXPECT_GT(Changed(before, during, {screen.x, screen.y}, 120), 400);
    Frames(60 * 3);
    auto after = Draw();
    EXPECT_LT(Changed(before, after, {screen.x, screen.y}, 120), 50);
  }
}

// When the character beats an enemy, every dumbbell left on the course changes colour at once and
// plays its own effect (dozens at a time). Each must read as a sparkle at its dumbbell: what the
// effects add to the picture stays near the dumbbells and covers a small share of the screen, with
// the game's camera over a cluster and with a camera brought right down to one.
class ColourChangeDrawTest : public EffectsDrawTest {
 protected:
  struct Coverage {
    double share = 0.0;         // of the screen's pixels that the effects change
    double nearDumbbell = 1.0;  // of those, the share within a dumbbell's reach of one
    int sparkling = 0;          // dumbbells on screen with a sparkle at them
    int onScreen = 0;
  };

  // Every dumbbell still on the course, where the camera shows it, and how many pixels a world
  // unit spans there.
  struct Seen {
    Vector3 screen;
    float pixelsPerUnit;
  };
  std::vector<Seen> DumbbellsSeen() const {
    std::vector<Seen> out;
    std::vector<game::DumbbellGenerator*> generators;
    rt->FindObjectsOfType(generators);
    const Camera& cam = *Camera::main();
    const float fov = cam.verticalFieldOfView(float(kW) / float(kH));
    for (game::DumbbellGenerator* g : generators) {
      for (const auto& ref : g->Dumbbells()) {
        const game::Dumbbell* d = ref.get();
        if (!d || !d->IsActive() || !d->AnimTarget()) continue;
        const Vector3 p = cam.WorldToScreenPoint(d->AnimTarget()->position());
        if (p.z <= cam.nearClip) continue;
        const float perUnit = float(kH) / (2.0f * p.z * std::tan(fov * 0.5f * math::kDeg2Rad));
        out.push_back({p, perUnit});
      }
    }
    return out;
  }

  // The picture with the colour change's effects and without them, in the same frame.
  Coverage Measure() {
    auto with = Draw();
    const auto& pool = game::ParticleMain::Instance()->Pool(Type::ChangeDumbbellColor);
    std::vector<GameObject*> shown;
    for (const auto& ref : pool) {
      if (ref && ref->gameObject().activeSelf()) shown.push_back(&ref->gameObject());
    }
    for (GameObject* go : shown) go->SetActive(false);
    auto without = Draw();
    for (GameObject* go : shown) go->SetActive(true);

    const std::vector<Seen> seen = DumbbellsSeen();
    // Within a dumbbell's length and a half of its middle.
    constexpr float kReach = 1.5f * 1.3f;
    std::vector<int> at(seen.size(), 0);
    int changed = 0, near = 0;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        const size_t i = (size_t(y) * kW + size_t(x)) * 4;
        const int d = std::abs(with[i] - without[i]) + std::abs(with[i + 1] - without[i + 1]) +
                      std::abs(with[i + 2] - without[i + 2]);
        if (d <= 30) continue;
        ++changed;
        bool close = false;
        for (size_t k = 0; k < seen.size(); ++k) {
          const float reach = kReach * seen[k].pixelsPerUnit;
          if (glm::length(Vector2(x, y) - Vector2(seen[k].screen)) <= reach) {
            close = true;
            ++at[k];
          }
        }
        near += close ? 1 : 0;
      }
    }
    Coverage c;
    c.share = double(changed) / (double(kW) * kH);
    c.nearDumbbell = changed ? double(near) / changed : 1.0;
    for (size_t k = 0; k < seen.size(); ++k) {
      const Vector3& p = seen[k].screen;
      if (p.x < 0 || p.y < 0 || p.x >= kW || p.y >= kH) continue;
      ++c.onScreen;
      c.sparkling += at[k] >= 10 ? 1 : 0;
    }
    return c;
  }

  // Changes every cluster's colour as a won fight does, and measures the effects over their life.
  Coverage Worst(const std::string& name) {
    game::GameMain::Instance()->Stage()->DumbbellSetColor(Color(0.9f, 0.2f, 0.3f), 1.0f);
    Coverage worst;
    bool first = true;
    for (int frame = 0; frame < 80; frame += 4) {
      Frames(4);
      Coverage c = Measure();
      if (first && c.share > 0.0) {
        // The first frame the effects show: every dumbbell on screen has its own.
        Draw(name);
        EXPECT_GT(c.onScreen, 0);
        EXPECT_EQ(c.sparkling, c.onScreen) << "frame " << frame;
        first = false;
      }
      worst.share = std::max(worst.share, c.share);
      worst.nearDumbbell = std::min(worst.nearDumbbell, c.nearDumbbell);
    }
    EXPECT_FALSE(first) << "the colour change showed no effect";
    return worst;
  }

  // The character stands in the course's biggest cluster; the camera follows it there.
  void StandAtACluster() {
    std::vector<game::DumbbellGenerator*> generators;
    rt->FindObjectsOfType(generators);
    ASSERT_FALSE(generators.empty());
    game::DumbbellGenerator* biggest = generators[0];
    for (game::DumbbellGenerator* g : generators) {
      if (g->Dumbbells().size() > biggest->Dumbbells().size()) biggest = g;
    }
    game::Player* player = game::GameMain::Instance()->Player();
    Vector3 p = biggest->transform().position();
    player->transform().SetPosition({0.0f, 0.0f, p.z + 2.0f});
    Frames(120);  // the camera's glide settles
    cluster = p;
  }
  Vector3 cluster{0.0f};
};

TEST_F(ColourChangeDrawTest, ASparkleAtEachDumbbellUnderTheGameCamera) {
  StandAtACluster();
  Coverage c = Worst("colour_change_game_camera");
  EXPECT_LT(c.share, 0.04) << "the effects cover too much of the screen";
  EXPECT_GT(c.nearDumbbell, 0.97) << "the effects spread away from their dumbbells";
}

TEST_F(ColourChangeDrawTest, ACameraRightAtAClusterSeesNoMoreThanSparkles) {
  StandAtACluster();
  Camera* cam = Camera::main();
  ASSERT_NE(cam, nullptr);
  // The rig stops placing the camera: it looks down at the cluster from three units above it.
  game::CameraMain* rig = rt->FindObjectOfType<game::CameraMain>();
  ASSERT_NE(rig, nullptr);
  rig->SetEnabled(false);
  cam->transform().SetPosition(cluster + Vector3(0.0f, 3.0f, -1.5f));
  cam->transform().LookAt(cluster);
  Coverage c = Worst("colour_change_near_camera");
  EXPECT_LT(c.share, 0.04) << "near the camera the effects fill the screen";
}

}  // namespace
