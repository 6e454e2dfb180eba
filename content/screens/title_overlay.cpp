// The title overlay's look: the game's name in big outlined letters over a dumbbell, and a
// pulsing "Tap to start", kept inside the safe area; a tap anywhere on the overlay starts the
// game.

#include "content/models/digit_sprites.h"
#include "content/screens/screen_art.h"
#include "content/screens/screens.h"
#include "game/screens/padding_safe_area.h"

namespace content {

using namespace engine;

namespace {

RectTransform& Rect(GameObject& go) { return static_cast<RectTransform&>(go.transform()); }

const Color kInk(0.2f, 0.12f, 0.34f, 1.0f);
const Color kNameTop(1.0f, 0.9f, 0.4f), kNameBottom(1.0f, 0.45f, 0.3f);

std::shared_ptr<Sprite> DrawDumbbell() {
  return PaintedSprite(int(kDumbbellArt.x), int(kDumbbellArt.y), [](Picture& p) {
    PaintDumbbell(p, {0.0f, 0.0f}, 1.0f);
  });
}

// Made once per run and painted when first drawn: every attempt reloads the scene, the pictures
// stay the same.
const std::shared_ptr<Sprite>& DumbbellSprite() {
  static const auto s = DrawDumbbell();
  return s;
}
const std::shared_ptr<Sprite>& NameSprite() {
  static const auto s = TitleSprite("Dumbbell\nDash", 176, kNameTop, kNameBottom, kInk);
  return s;
}

}  // namespace

void PaintDumbbell(Picture& p, const Vector2& at, float scale) {
  // A bar with two big plates inside two small ones on each side, and end caps.
  const Color plate(0.36f, 0.3f, 0.52f), plateDark(0.24f, 0.19f, 0.38f);
  const Color bar(0.82f, 0.82f, 0.88f), barDark(0.6f, 0.6f, 0.68f);
  auto box = [&](float x, float y, float w, float h, float radius, const Color& top,
                 const Color& bottom) {
    p.FillRoundedRect({at.x + x * scale, at.y + y * scale, w * scale, h * scale}, radius * scale,
                      top, bottom);
  };
  box(20, 86, 480, 28, 12, bar, barDark);
  for (float x : {120.0f, 336.0f}) box(x, 10, 64, 180, 18, plate, plateDark);
  for (float x : {78.0f, 398.0f}) box(x, 40, 44, 120, 14, plate, plateDark);
  box(8, 74, 52, 52, 12, bar, barDark);
  box(460, 74, 52, 52, 12, bar, barDark);
}

void PaintNameText(Picture& p, const std::string& text, float pixelHeight, const Vector2& center) {
  p.DrawText(text, pixelHeight, center, kNameTop, kNameBottom, kInk, pixelHeight * 0.06f,
             pixelHeight * 0.05f);
}

void PaintFirstFrameArt() {
  DumbbellSprite()->texture->pixels();
  NameSprite()->texture->pixels();
  for (const auto& digit : DigitSpriteList()->m_Sprites) digit->texture->pixels();
}

void StyleTitleOverlay(Transform& overlay, const GameData&, std::function<void()> onTap) {
  // A full-screen, see-through tap target.
  GameObject& tap = CreateUIObject("TapArea", &overlay);
  Rect(tap).Stretch();
  auto& img = tap.AddComponent<Image>();
  img.color = Color(1, 1, 1, 0);
  auto& button = tap.AddComponent<Button>();
  button.onClick.AddListener(std::move(onTap));

  GameObject& safe = CreateUIObject("SafeArea", &overlay);
  Rect(safe).Stretch();
  safe.AddComponent<game::PaddingSafeArea>();

  GameObject& icon = CreateUIObject("Dumbbell", &safe.transform());
  const auto& iconSprite = DumbbellSprite();
  Rect(icon).anchorMin = Rect(icon).anchorMax = {0.5f, 0.86f};
  Rect(icon).sizeDelta = {iconSprite->rect.width * 0.8f, iconSprite->rect.height * 0.8f};
  auto& iconImage = icon.AddComponent<Image>();
  iconImage.sprite = iconSprite;
  iconImage.raycastTarget = false;

  GameObject& title = CreateUIObject("Title", &safe.transform());
  const auto& titleSprite = NameSprite();
  Rect(title).anchorMin = Rect(title).anchorMax = {0.5f, 0.71f};
  Rect(title).sizeDelta = {titleSprite->rect.width, titleSprite->rect.height};
  auto& titleImage = title.AddComponent<Image>();
  titleImage.sprite = titleSprite;
  titleImage.preserveAspect = true;
  titleImage.raycastTarget = false;

  GameObject& hint = CreateUIObject("TapToStart", &safe.transform());
  Rect(hint).anchorMin = Rect(hint).anchorMax = {0.5f, 0.2f};
  Rect(hint).sizeDelta = {900, 130};
  auto& hintText = hint.AddComponent<Text>();
  hintText.text = "Tap to start";
  hintText.fontSize = 84;
  hintText.color = Color::White();
  hintText.outlineColor = kInk;
  hintText.outlineWidth = 5;
  auto& pulse = hint.AddComponent<AlphaPulse>();
  pulse.target = &hintText;
}

}  // namespace content
