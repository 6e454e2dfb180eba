#pragma once
// Keeps an overlay panel inside the screen's safe area (clear of notches, rounded corners and
// system bars) by stretching its rectangle to exactly that area with its anchors. It looks again
// whenever the device's orientation changes, every frame while the orientation is unknown, and
// also when the safe area or the resolution change within one orientation (a resized window or
// browser).

#include "engine/engine.h"

namespace game {

class PaddingSafeArea : public engine::Behaviour {
 public:
  void Awake() override;
  void Start() override;
  void Update() override;

  engine::DeviceOrientation prevOrientation() const { return m_PrevOrientation; }

 private:
  void CheckSafeArea();

  engine::Ref<engine::RectTransform> m_Rect;
  engine::DeviceOrientation m_PrevOrientation = engine::DeviceOrientation::Unknown;
  engine::Rect prevSafeArea_;
  int prevWidth_ = 0;
  int prevHeight_ = 0;
};

}  // namespace game
