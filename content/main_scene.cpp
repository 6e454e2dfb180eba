// "MainScene": one attempt at the stage. The game flow, the persistent screen cover, the title
// and result overlays, the in-game overlay, the game parameters, the camera, the course, the
// character and the debug panel.

#include "content/data.h"
#include "content/debug/debug_panel.h"
#include "content/effects/effects.h"
#include "content/models/characters.h"
#include "content/scenes.h"
#include "content/screens/screens.h"
#include "content/stage/course_scene.h"
#include "engine/engine.h"
#include "game/effects/particle_main.h"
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
constexpr int kDebugLayer = 50;  // over the game's overlays, under the screen cover
constexpr int kFadeLayer = 100;

void SetExecutionOrders(Runtime& rt) {
  // The game flow samples input before anyone reads it.
  rt.SetExecutionOrder<game::GameMain>(-100);
  SetCourseExecutionOrders(rt);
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
  Effects effects = BuildEffects(nullptr);
  // The pools live as long as the game, made before play: every attempt reuses them, and a burst
  // on every dumbbell of the course copies nothing.
  effects.particles->m_IsDontDestory = true;
  using Fx = game::ParticleMain::ParticleType;
  effects.particles->m_prewarm[size_t(Fx::PlayerAttack)] = 2;
  effects.particles->m_prewarm[size_t(Fx::EnemyAttack)] = 2;
  effects.particles->m_prewarm[size_t(Fx::GetDumbbell)] = 8;
  effects.particles->m_prewarm[size_t(Fx::ChangeDumbbellColor)] = 64;
  effects.particles->m_prewarm[size_t(Fx::WallBreak)] = 16;

  GameObject& gameUi = CreateCanvas("GameUi", kGameUiLayer);
  Course course = BuildCourse(data, gameUi.transform());

  game::TitleUi& title = BuildTitle(data);
  GameObject& resultCanvas = CreateCanvas("ResultCanvas", kResultLayer);
  game::ResultUi* result = BuildResultOverlay(resultCanvas.transform(), data);

  gameMain.m_gameUi = &gameUi.transform();
  gameMain.m_title = &title;
  gameMain.m_result = result;
  gameMain.m_cameraMain = course.camera;
  gameMain.m_stage = course.stage;
  gameMain.m_player = course.player;

  BuildDebugPanel(course, kDebugLayer);
}

}  // namespace content
