#include "game/screens/level_ui.h"

#include <algorithm>
#include <cmath>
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
  placedFar_ = false;
  UpdatePos();
  MeasureReach();
}

namespace {

// The furthest any rectangle at or below `t` reaches on the screen from `at`.
float Reach(const engine::Transform& t, const engine::Vector3& at) {
  float reach = 0.0f;
  if (const engine::RectTransform* rect = engine::AsRect(&t)) {
    const engine::Rect r = rect->screenRect();
    reach = std::max({std::fabs(r.xMin() - at.x), std::fabs(r.xMax() - at.x),
                      std::fabs(r.yMin() - at.y), std::fabs(r.yMax() - at.y)});
  }
  for (const engine::Transform* c : t.children()) reach = std::max(reach, Reach(*c, at));
  return reach;
}

}  // namespace

void LevelUi::MeasureReach() {
  const float reach = Reach(transform(), transform().position());
  const engine::Vector3 s = glm::abs(transform().localScale());
  const float scale = std::max(s.x, s.y);
  reachPerScale_ = scale > 0.0f && std::isfinite(reach) ? reach / scale : 0.0f;
}

void LevelUi::ChangeLevel(int level) {
  if (level == m_level) return;
  m_level = level;
  if (NumberUi* number = m_number.get()) number->SetNum(level);
  StartScaleAnim();
  MeasureReach();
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
  const engine::Vector3 p = cam->WorldToScreenPoint(target->position());
  // Far off the screen: beyond half as far again as its pictures reach at its present scale (a
  // pop grows it no further), and beyond a few pixels more.
  const engine::Vector3 s = glm::abs(transform().localScale());
  const float margin = reachPerScale_ * std::max(s.x, s.y) * 1.5f + 16.0f;
  const engine::Screen& screen = engine::Screen::Current();
  const float w = static_cast<float>(screen.width()), h = static_cast<float>(screen.height());
  const bool far = p.x < -margin || p.x > w + margin || p.y < -margin || p.y > h + margin;
  if (far && placedFar_ && reachPerScale_ > 0.0f) return;
  transform().SetPosition(p);
  placedFar_ = far;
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
