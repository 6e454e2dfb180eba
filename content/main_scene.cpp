// "MainScene": one attempt at the stage. The game flow, the persistent screen cover, the title
// and result overlays, the in-game overlay, the game parameters, the camera, the course and the
// character.

#include "content/data.h"
#include "content/effects/effects.h"
#include "content/models/characters.h"
#include "content/scenes.h"
#include "content/screens/screens.h"
#include "engine/engine.h"
#include "game/flow/game_main.h"
#include "game/flow/game_param.h"
#include "game/player/player.h"
#include "game/screens/camera_main.h"
#include "game/screens/fade_main.h"
#include "game/screens/result_ui.h"
#include "game/screens/title_ui.h"
#include "game/stage/stage.h"

namespace content {

using namespace engine;

namespace {

// Canvas layers, bottom to top.
constexpr int kGameUiLayer = 0;
constexpr int kTitleLayer = 10;
constexpr int kResultLayer = 20;
constexpr int kFadeLayer = 100;

constexpr float kCourseWidth = 8.0f;
constexpr float kCourseLength = 140.0f;

void SetExecutionOrders(Runtime& rt) {
  // The game flow samples input before anyone reads it.
  rt.SetExecutionOrder<game::GameMain>(-100);
}

// Soft two-tone tiles, one world unit each, so walking reads as movement.
std::shared_ptr<Texture2D> CourseTiles() {
  auto tex = std::make_shared<Texture2D>(64, 64);
  const Color light(0.95f, 0.96f, 1.0f), dark(0.84f, 0.88f, 0.98f);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) tex->SetPixel(x, y, ((x / 32) + (y / 32)) % 2 ? dark : light);
  }
  tex->filter = TextureFilter::Nearest;
  return tex;
}

GameObject& BuildCourse() {
  GameObject& course = GameObject::Create("Course");
  GameObject& ground = GameObject::Create("Ground", &course.transform());
  ground.transform().SetLocalPosition({0, 0, kCourseLength * 0.5f - 10.0f});
  auto& groundRenderer = ground.AddComponent<MeshRenderer>();
  groundRenderer.mesh = Mesh::Plane(kCourseWidth, kCourseLength, 1, 14);
  auto groundMaterial = Material::Create(Color::White(), "Course");
  groundMaterial->mainTexture = CourseTiles();
  groundMaterial->mainTextureScale = {kCourseWidth * 0.5f, kCourseLength * 0.5f};
  groundRenderer.SetSharedMaterial(groundMaterial);

  // Low walls along both sides keep the course readable against the sky.
  auto edge = Material::Create(Color(0.55f, 0.78f, 1.0f), "CourseEdge");
  for (float side : {-1.0f, 1.0f}) {
    GameObject& rail = GameObject::Create(side < 0 ? "RailLeft" : "RailRight", &course.transform());
    rail.transform().SetLocalPosition(
        {side * (kCourseWidth * 0.5f + 0.25f), 0.25f, kCourseLength * 0.5f - 10.0f});
    auto& r = rail.AddComponent<MeshRenderer>();
    r.mesh = Mesh::Box({0.5f, 0.5f, kCourseLength});
    r.SetSharedMaterial(edge);
  }
  course.AddComponent<game::Stage>();
  return course;
}

// The character stands on the course in its slim body, idle, until the character's own logic
// takes over its models.
game::Player& BuildPlayer(const GameData& data) {
  GameObject& go = GameObject::Create("Player");
  go.SetTag(game::GameMain::PLAYER_TAG);
  Color start =
      data.player.colorData.empty() ? Color::White() : data.player.colorData.front().color;
  BuildPlayerModel(0, &go.transform(), Material::Create(start, "PlayerBody"));
  return go.AddComponent<game::Player>();
}

GameObject& BuildCamera() {
  GameObject& rig = GameObject::Create("CameraRig");
  GameObject& cam = GameObject::Create("Main Camera", &rig.transform());
  cam.SetTag("MainCamera");
  cam.transform().SetPosition({0, 7.5f, -6.5f});
  cam.transform().LookAt(Vector3(0, 0, 4));
  cam.AddComponent<Camera>();
  rig.AddComponent<game::CameraMain>();
  return rig;
}

game::FadeMain& BuildFade(const GameData& data) {
  GameObject& canvas = CreateCanvas("Fade", kFadeLayer);
  auto& fade = canvas.AddComponent<game::FadeMain>();
  GameObject& cover = CreateUIObject("Cover", &canvas.transform());
  static_cast<RectTransform&>(cover.transform()).Stretch();
  auto& image = cover.AddComponent<Image>();
  image.color = data.fade.color;
  image.raycastTarget = false;  // the cover never swallows a tap
  fade.m_fadeImage = &image;
  fade.m_StartFadeIn = data.fade.startFadeIn;
  fade.m_fadeTime = data.fade.fadeTime;
  return fade;
}

game::TitleUi& BuildTitle(const GameData& data) {
  GameObject& canvas = CreateCanvas("TitleCanvas", kTitleLayer);
  GameObject& overlay = CreateUIObject("TitleOverlay", &canvas.transform());
  static_cast<RectTransform&>(overlay.transform()).Stretch();
  auto& group = overlay.AddComponent<CanvasGroup>();
  auto& title = overlay.AddComponent<game::TitleUi>();
  title.m_fadeImage = &group;
  title.m_StartFade = data.title.startFade;
  title.m_fadeTime = data.title.fadeTime;
  Ref<game::TitleUi> ref(&title);
  StyleTitleOverlay(overlay.transform(), data, [ref] {
    if (ref) ref->SimpleFadeOut();
  });
  return title;
}

game::GameParam& BuildGameParam(const GameData& data) {
  GameObject& go = GameObject::Create("GameParam");
  auto& p = go.AddComponent<game::GameParam>();
  p.m_startStage = data.gameParam.startStage;
  p.m_stageMax = data.gameParam.stageMax;
  p.m_isStageRandom = data.gameParam.isStageRandom;
  p.m_ColorList = data.gameParam.palette;
  return p;
}

}  // namespace

void BuildMainScene(Runtime& rt) {
  const GameData& data = Data();
  SetExecutionOrders(rt);

  GameObject& gameMainObject = GameObject::Create("GameMain");
  auto& gameMain = gameMainObject.AddComponent<game::GameMain>();

  BuildFade(data);
  BuildGameParam(data);
  BuildEffects(nullptr);

  GameObject& rig = BuildCamera();
  GameObject& course = BuildCourse();
  game::Player& player = BuildPlayer(data);

  GameObject& gameUi = CreateCanvas("GameUi", kGameUiLayer);
  game::TitleUi& title = BuildTitle(data);
  GameObject& resultCanvas = CreateCanvas("ResultCanvas", kResultLayer);
  game::ResultUi* result = BuildResultOverlay(resultCanvas.transform(), data);

  gameMain.m_gameUi = &gameUi.transform();
  gameMain.m_title = &title;
  gameMain.m_result = result;
  gameMain.m_cameraMain = rig.GetComponent<game::CameraMain>();
  gameMain.m_stage = course.GetComponent<game::Stage>();
  gameMain.m_player = &player;
}

}  // namespace content
