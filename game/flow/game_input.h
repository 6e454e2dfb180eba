#pragma once
// Turns the primary pointer into the few signals the game needs: held, pressed and released this
// frame, where, and whether the touch has become a slide (a drag of more than 0.1 inch from where
// the finger came down). Slides are measured in inches, so the same gesture means the same on
// every screen.
//
// One per scene, created and owned by GameMain, which samples it once at the start of its
// per-frame step. It starts inactive.

#include "engine/engine.h"

namespace game {

class GameInput {
 public:
  static constexpr float SLIDE_THRESHOLD_INCH = 0.1f;

  GameInput() = default;

  bool IsTap() const { return m_isTap; }
  bool IsTapDown() const { return m_isTapDown; }
  bool IsTapUp() const { return m_isTapUp; }
  const engine::Vector3& TapPos() const { return m_tapPos; }
  const engine::Vector3& TapDownPos() const { return m_tapDownPos; }

  // Writes the slide vector (pixels / density: inches per screen axis) and returns whether a
  // slide is in progress.
  bool GetSlide(engine::Vector3& slide) const;

  bool IsActive() const { return m_isActive; }
  void IsActive(bool value);

  // Samples the pointer for this frame.
  void InputUpdate();

 private:
  static engine::Vector3 PointerPosition();
  static float Density();

  bool m_isTap = false;
  bool m_isTapDown = false;
  bool m_isTapUp = false;
  engine::Vector3 m_tapPos{0.0f};
  engine::Vector3 m_tapDownPos{0.0f};
  bool m_isSlide = false;
  bool m_isSlideDown = false;
  bool m_isActive = false;
};

}  // namespace game
