#include "content/screens/screens.h"

namespace content {

using namespace engine;

void StyleTitleOverlay(Transform& overlay, const GameData&, std::function<void()> onTap) {
  // A full-screen, see-through tap target.
  GameObject& tap = CreateUIObject("TapArea", &overlay);
  static_cast<RectTransform&>(tap.transform()).Stretch();
  auto& img = tap.AddComponent<Image>();
  img.color = Color(1, 1, 1, 0);
  auto& button = tap.AddComponent<Button>();
  button.onClick.AddListener(std::move(onTap));

  GameObject& title = CreateUIObject("Title", &overlay);
  auto& titleRect = static_cast<RectTransform&>(title.transform());
  titleRect.anchorMin = titleRect.anchorMax = {0.5f, 0.72f};
  titleRect.sizeDelta = {1000, 220};
  auto& titleText = title.AddComponent<Text>();
  titleText.text = "Dumbbell Dash";
  titleText.fontSize = 140;
  titleText.color = Color(1.0f, 0.45f, 0.2f, 1.0f);

  GameObject& hint = CreateUIObject("TapToStart", &overlay);
  auto& hintRect = static_cast<RectTransform&>(hint.transform());
  hintRect.anchorMin = hintRect.anchorMax = {0.5f, 0.25f};
  hintRect.sizeDelta = {900, 120};
  auto& hintText = hint.AddComponent<Text>();
  hintText.text = "Tap to start";
  hintText.fontSize = 72;
  hintText.color = Color(0.15f, 0.2f, 0.35f, 1.0f);
}

}  // namespace content
