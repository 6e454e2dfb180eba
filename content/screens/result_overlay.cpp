// The result overlay: a backdrop that dims the whole screen, and inside the safe area the two
// banners and the Next and Retry buttons, with the celebration confetti shot from the bottom
// corners of the camera's view. The sequences' curves are set here.

#include "content/effects/effects.h"
#include "content/screens/screen_art.h"
#include "content/screens/screens.h"
#include "game/screens/padding_safe_area.h"
#include "game/screens/result_ui.h"

namespace content {

using namespace engine;

namespace {

RectTransform& Rect(GameObject& go) { return static_cast<RectTransform&>(go.transform()); }

RectTransform& Place(GameObject& go, Vector2 anchor, Vector2 size) {
  RectTransform& r = Rect(go);
  r.anchorMin = r.anchorMax = anchor;
  r.sizeDelta = size;
  return r;
}

// Made once per run and painted when first shown: every attempt reloads the scene, the pictures
// stay the same.
const std::shared_ptr<Sprite>& ClearBanner() {
  static const auto s = BannerSprite("CLEAR!", 880, 300, Color(1.0f, 0.84f, 0.28f),
                                     Color(1.0f, 0.58f, 0.16f), Color(0.86f, 0.33f, 0.1f));
  return s;
}
const std::shared_ptr<Sprite>& FailedBanner() {
  static const auto s = BannerSprite("FAILED", 880, 300, Color(0.5f, 0.6f, 0.8f),
                                     Color(0.32f, 0.4f, 0.62f), Color(0.17f, 0.2f, 0.36f));
  return s;
}

GameObject& MakeBanner(Transform& parent, const char* name, std::shared_ptr<Sprite> sprite,
                       Vector2 anchor) {
  GameObject& go = CreateUIObject(name, &parent);
  Place(go, anchor, {sprite->rect.width, sprite->rect.height});
  auto& img = go.AddComponent<Image>();
  img.sprite = sprite;
  img.raycastTarget = false;
  return go;
}

GameObject& MakeButton(Transform& parent, const char* name, const std::string& label, Color color,
                       Vector2 anchor, std::function<void()> onClick) {
  static const auto face = ButtonSprite(560, 180);
  GameObject& go = CreateUIObject(name, &parent);
  Place(go, anchor, {560, 180});
  auto& img = go.AddComponent<Image>();
  img.sprite = face;
  img.color = color;
  auto& button = go.AddComponent<Button>();
  button.targetGraphic = &img;
  button.pressedScale = 0.94f;
  button.onClick.AddListener(std::move(onClick));

  GameObject& text = CreateUIObject("Label", &go.transform());
  RectTransform& tr = Rect(text);
  tr.Stretch();
  tr.anchoredPosition = {0, 10};  // on the face, above its lip
  auto& t = text.AddComponent<Text>();
  t.text = label;
  t.fontSize = 92;
  t.color = Color::White();
  t.outlineColor = Color(color.r * 0.45f, color.g * 0.45f, color.b * 0.45f, 1.0f);
  t.outlineWidth = 5;
  return go;
}

}  // namespace

game::ResultUi* BuildResultOverlay(Transform& canvas, const GameData&) {
  GameObject& root = CreateUIObject("Result", &canvas);
  Rect(root).Stretch();

  GameObject& back = CreateUIObject("Back", &root.transform());
  Rect(back).Stretch();
  auto& backImage = back.AddComponent<Image>();
  backImage.color = Color(0, 0, 0, 0);
  backImage.raycastTarget = false;

  GameObject& safe = CreateUIObject("SafeArea", &root.transform());
  Rect(safe).Stretch();
  safe.AddComponent<game::PaddingSafeArea>();

  GameObject& clear = MakeBanner(safe.transform(), "ClearBanner", ClearBanner(), {0.5f, 0.63f});
  GameObject& lose = MakeBanner(safe.transform(), "FailedBanner", FailedBanner(), {0.5f, 0.6f});

  auto& ui = root.AddComponent<game::ResultUi>();
  Ref<game::ResultUi> self(&ui);
  GameObject& next = MakeButton(safe.transform(), "NextButton", "Next", Color(0.3f, 0.8f, 0.38f),
                                {0.5f, 0.25f}, [self] {
                                  if (self) self->OnNextButton();
                                });
  GameObject& retry = MakeButton(safe.transform(), "RetryButton", "Retry",
                                 Color(1.0f, 0.55f, 0.22f), {0.5f, 0.25f}, [self] {
                                   if (self) self->OnRetryButton();
                                 });

  // Ease-out curves from 0 at 0 s to 1 at 1 s: a quadratic for the clear banner's growth, a
  // quarter sine for the failed banner's drop.
  ui.m_outQuad = AnimationCurve({{0.0f, 0.0f, 2.0f, 2.0f}, {1.0f, 1.0f, 0.0f, 0.0f}});
  ui.m_outSine = AnimationCurve({{0.0f, 0.0f, 1.5708f, 1.5708f}, {1.0f, 1.0f, 0.0f, 0.0f}});
  ui.m_clearImage = clear.GetComponent<Image>();
  ui.m_loseImage = lose.GetComponent<Image>();
  ui.m_back = &backImage;
  ui.m_nextButton = &next;
  ui.m_retryButton = &retry;

  // Confetti from just below the bottom corners of the view, 6 units in front of the camera.
  if (Camera* cam = Camera::main()) {
    for (bool left : {true, false}) {
      ParticleSystem& cannon =
          MakeConfettiCannon(cam->transform(), {left ? -1.9f : 1.9f, -3.0f, 6.0f}, left);
      ui.m_clearParticle.emplace_back(&cannon);
    }
  } else {
    Log::Warning("Result overlay: no main camera to shoot the confetti from");
  }
  return &ui;
}

}  // namespace content
