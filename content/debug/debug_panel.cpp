// The debug panel's canvas in "MainScene":
//
//   DebugCanvas                    DebugMenu
//     Background                   dims the whole screen while open (its canvas group)
//     SafeArea                     PaddingSafeArea
//       PageView                   where the page scrolls (see PageView below)
//         Top                      the page: the header row, then the controls
//   DebugOption                    the page's builder, bound to the course

#include "content/debug/debug_panel.h"

#include "content/models/player_param_asset.h"
#include "game/debug/debug_menu.h"
#include "game/debug/debug_option.h"
#include "game/player/player.h"
#include "game/screens/camera_main.h"
#include "game/screens/padding_safe_area.h"
#include "game/stage/stage.h"

namespace content {

using namespace engine;

namespace {

constexpr float kMargin = 24.0f;  // between the safe area's edges and the page
const Color kDim(0.02f, 0.03f, 0.08f, 0.78f);

RectTransform& Rect(GameObject& go) { return static_cast<RectTransform&>(go.transform()); }

// The rectangle the page is shown in, inside the safe area with a margin: a scroll view whose
// content is the page ("Top"), which hangs from its top edge and is as tall as its contents, so on
// a short or a landscape screen the page scrolls with a drag or the wheel. The view itself takes no
// pointer (closed, nothing of the panel may stand in front of the result's buttons); the page's
// card does.
RectTransform& PageView(Transform& safeArea) {
  GameObject& view = CreateUIObject("PageView", &safeArea);
  Rect(view).Stretch();
  Rect(view).sizeDelta = {-2.0f * kMargin, -2.0f * kMargin};
  return Rect(view);
}

RectTransform& PageTop(RectTransform& view) {
  GameObject& top = CreateUIObject("Top", &view);
  Rect(top).SetAnchors({0, 1}, {1, 1});
  Rect(top).pivot = {0.5f, 1.0f};
  Rect(top).sizeDelta = {0.0f, 0.0f};
  auto& column = top.AddComponent<VerticalLayoutGroup>();
  column.spacing = 14.0f;
  column.childForceExpandHeight = false;
  auto& fitter = top.AddComponent<ContentSizeFitter>();
  fitter.verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  return Rect(top);
}

}  // namespace

game::DebugOption& BuildDebugPanel(const Course& course, int sortingOrder) {
  GameObject& canvas = CreateCanvas("DebugCanvas", sortingOrder);

  // Closed, it is invisible and lets the pointer through to the game.
  GameObject& background = CreateUIObject("Background", &canvas.transform());
  Rect(background).Stretch();
  background.AddComponent<Image>().color = kDim;
  auto& group = background.AddComponent<CanvasGroup>();
  group.alpha = 0.0f;
  group.blocksRaycasts = false;

  GameObject& safe = CreateUIObject("SafeArea", &canvas.transform());
  Rect(safe).Stretch();
  safe.AddComponent<game::PaddingSafeArea>();
  RectTransform& view = PageView(safe.transform());
  RectTransform& top = PageTop(view);
  view.gameObject().AddComponent<ScrollRect>().content = &top;

  auto& menu = canvas.AddComponent<game::DebugMenu>();
  menu.m_DebugParam = DebugParamAsset();
  menu.m_BgCanvasGroup = &group;
  menu.m_TopTransform = &top;

  // Made after the course, so the stage has filled its table when the page is built.
  GameObject& page = GameObject::Create("DebugOption");
  auto& option = page.AddComponent<game::DebugOption>();
  option.m_playerParam = PlayerParamAsset();
  option.m_stage = course.stage;
  option.m_player = course.player;
  option.m_cameraMain = course.camera;
  return option;
}

}  // namespace content
