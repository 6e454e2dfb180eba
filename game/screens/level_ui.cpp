#include "game/screens/level_ui.h"

#include <limits>

namespace game {

void LevelUi::Init(engine::Transform* target, int startLevel) {
  transform().SetLocalScale({1.0f, 1.0f, 1.0f});
  m_camera = engine::Camera::main();
  m_level = 1;
  m_target = target;
  missingLogged_ = false;
  if (NumberUi* number = m_number.get()) {
    number->SetNum(startLevel);
  } else {
    engine::Log::Warning(engine::Format("LevelUi on '{0}': no number is set", gameObject().name()));
  }
  UpdatePos();
}

void LevelUi::ChangeLevel(int level) {
  if (level == m_level) return;
  m_level = level;
  if (NumberUi* number = m_number.get()) number->SetNum(level);
  StartScaleAnim();
}

void LevelUi::StartScaleAnim() {
  m_scaleAnimCount = 0.0f;
  m_isScaleAnim = true;
}

void LevelUi::UpdatePos() {
  engine::Camera* cam = m_camera.get();
  engine::Transform* target = m_target.get();
  if (!cam || !target) {
    // Every frame would say the same; once until the next Init.
    if (!missingLogged_) {
      missingLogged_ = true;
      engine::Log::Warning(engine::Format("LevelUi on '{0}': {1}", gameObject().name(),
                                          cam ? "no target to follow" : "no camera to place it"));
    }
    return;
  }
  transform().SetPosition(cam->WorldToScreenPoint(target->position()));
}

void LevelUi::LateUpdate() {
  if (m_isScaleAnim) {
    if (m_scaleAnimCount > 1.0f) {
      m_scaleAnimCount = 1.0f;
      m_isScaleAnim = false;
    } else {
      // A pop of no length is over at once.
      m_scaleAnimCount += m_scaleAnimDuration > 0.0f
                              ? engine::Time::deltaTime() / m_scaleAnimDuration
                              : std::numeric_limits<float>::infinity();
    }
    float f = m_scaleAnimCurve.Evaluate(m_scaleAnimCount);
    transform().SetLocalScale({f, f, f});
  }
  if (!m_fixedPos) UpdatePos();
}

}  // namespace game
