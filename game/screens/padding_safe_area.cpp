/*
 * Turns the screen's safe area into anchor fractions, checking at start and on every update but
 * writing the rectangle only when the remembered screen values differ or the orientation is
 * unknown.
 */
#include "game/screens/padding_safe_area.h"

namespace game {

using engine::DeviceOrientation;

void PaddingSafeArea::Awake() {
  m_Rect = dynamic_cast<engine::RectTransform*>(&transform());
  if (!m_Rect)
    engine::Log::Error("PaddingSafeArea on " + gameObject().name() + " needs a rectangle");
}

void PaddingSafeArea::Start() { CheckSafeArea(); }

void PaddingSafeArea::Update() { CheckSafeArea(); }

void PaddingSafeArea::CheckSafeArea() {
  const engine::Screen& screen = engine::Screen::Current();
  DeviceOrientation orientation = screen.orientation();
  engine::Rect safe = screen.safeArea();
  int w = screen.width(), h = screen.height();
  // The remembered orientation starts as Unknown, so the first check cannot return here.
  if (orientation != DeviceOrientation::Unknown && orientation == m_PrevOrientation &&
      safe == prevSafeArea_ && w == prevWidth_ && h == prevHeight_) {
    return;
  }
  m_PrevOrientation = orientation;
  prevSafeArea_ = safe;
  prevWidth_ = w;
  prevHeight_ = h;
  engine::RectTransform* rect = m_Rect.get();
  if (!rect || w <= 0 || h <= 0) return;
  // With no extra size the rectangle spans its anchors exactly: a safe left edge at 50 of 1000
  // pixels gives anchorMin.x 0.05.
  rect->sizeDelta = {0.0f, 0.0f};
  rect->anchorMax = {safe.xMax() / float(w), safe.yMax() / float(h)};
  rect->anchorMin = {safe.xMin() / float(w), safe.yMin() / float(h)};
}

}  // namespace game
