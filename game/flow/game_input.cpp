#include "game/flow/game_input.h"

namespace game {

using engine::Vector3;

Vector3 GameInput::PointerPosition() {
  engine::Vector2 p = engine::Input::Current().pointerPosition();
  return {p.x, p.y, 0.0f};
}

// The platform may not know the screen's density (it then reports 0); the screen falls back to a
// typical phone's, so the threshold and the slide vector never divide by zero.
float GameInput::Density() { return engine::Screen::Current().dpi(); }

void GameInput::InputUpdate() {
  if (!m_isActive) {
    m_isTap = false;
    m_isTapDown = false;
    m_isTapUp = false;
    m_isSlideDown = false;
    m_tapPos = Vector3(0.0f);
    return;
  }
  const engine::Input& in = engine::Input::Current();
  m_isTap = in.pointerHeld();
  m_isTapDown = in.pointerDown();
  m_isTapUp = in.pointerUp();
  if (m_isTap) m_tapPos = PointerPosition();
  if (m_isTapDown) {
    m_isSlideDown = true;
    m_tapDownPos = PointerPosition();
  }
  if (!m_isSlide && glm::length(m_tapPos - m_tapDownPos) / Density() > SLIDE_THRESHOLD_INCH) {
    m_isSlide = true;
  }
  if (m_isTapUp) {
    m_tapPos = Vector3(0.0f);
    m_tapDownPos = Vector3(0.0f);
    m_isSlide = false;
    m_isSlideDown = false;
  }
}

bool GameInput::GetSlide(Vector3& slide) const {
  slide = (m_tapPos - m_tapDownPos) / Density();
  return m_isSlide && m_isSlideDown;
}

void GameInput::IsActive(bool value) {
  if (m_isSlide) m_tapDownPos = PointerPosition();
  m_isActive = value;
}

}  // namespace game
