#include "game/screens/level_ui.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace game {

void LevelUi::Init(engine::Transform* target, int startLevel) {
  transform().SetLocalScale({1.0f, 1.0f, 1.0f});
  m_camera = engine::Camera::main();
  m_level = 1;
  SetTarget(target);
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

void LevelUi::SetTarget(engine::Transform* target) {
  m_target = target;
  Watch(target);
}

void LevelUi::Watch(engine::Transform* target) {
  engine::Transform* old = watched_.get();
  targetMoved_ = true;
  LeaveRest();
  if (old == target) return;
  if (old) old->RemovePlacementWatcher(*this);
  watched_ = target;
  if (target) target->AddPlacementWatcher(*this);
}

void LevelUi::MakeRoomToFollow(engine::Transform* target) {
  // Taking a watcher off leaves its room.
  if (!target || target == watched_.get()) return;
  target->AddPlacementWatcher(*this);
  target->RemovePlacementWatcher(*this);
}

void LevelUi::OnDestroy() {
  LeaveRest();
  // A target that is gone took its watchers with it.
  if (engine::Transform* t = watched_.get()) t->RemovePlacementWatcher(*this);
  watched_ = nullptr;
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
  LeaveRest();
}

void LevelUi::UpdatePos() { Place(false); }

void LevelUi::Place(bool lateStep) {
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
  // A pop grows what the margin was measured for: it looks every frame while it runs.
  const bool watching =
      placedFar_ && !m_isScaleAnim && farWatch_.margin > 0.0f && farWatch_.camera == cam;
  // Told of every move of the target since its point was taken: it stands there still.
  const bool still = watching && !targetMoved_ && targetTracked_ && watched_.get() == target;
  const engine::Vector3 point = still ? farWatch_.point : target->position();
  if (watching && (still || point == farWatch_.point)) {
    const engine::CameraTravel now = cam->travel();
    if (now.settings == farWatch_.at.settings &&
        (now.turned - farWatch_.at.turned) * farWatch_.distance + (now.moved - farWatch_.at.moved) <
            farWatch_.margin) {
      if (lateStep) MayRest(*cam, *target);
      return;
    }
  }
  farWatch_.margin = -1.0f;
  const engine::Vector3 p = cam->WorldToScreenPoint(point);
  // Far off the screen: beyond half as far again as its pictures reach at its present scale (a
  // pop grows it no further), and beyond a few pixels more.
  const engine::Vector3 s = glm::abs(transform().localScale());
  const float margin = reachPerScale_ * std::max(s.x, s.y) * 1.5f + 16.0f;
  const engine::Screen& screen = engine::Screen::Current();
  const float w = static_cast<float>(screen.width()), h = static_cast<float>(screen.height());
  const bool far = p.x < -margin || p.x > w + margin || p.y < -margin || p.y > h + margin;
  if (far && placedFar_ && reachPerScale_ > 0.0f) {
    WatchFar(*cam, point, margin);
    if (lateStep) MayRest(*cam, *target);
    return;
  }
  LeaveRest();  // placed from outside the late step while resting
  transform().SetPosition(p);
  placedFar_ = far;
}

void LevelUi::WatchFar(const engine::Camera& camera, const engine::Vector3& point,
                       float marginPixels) {
  // Planes through the camera beyond the screen's edges by the margin (a pop included): a point
  // in front of the camera and outside one of them is placed further off the screen than that.
  const engine::Screen& screen = engine::Screen::Current();
  const float w = static_cast<float>(std::max(screen.width(), 1));
  const float h = static_cast<float>(std::max(screen.height(), 1));
  const engine::Matrix4 m = camera.projectionMatrix(w / h) * camera.viewMatrix();
  const engine::Vector4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
  const engine::Vector4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
  const engine::Vector4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
  const float kx = 1.0f + 2.0f * marginPixels / w, ky = 1.0f + 2.0f * marginPixels / h;
  const engine::Vector4 sides[4] = {row0 + row3 * kx, row3 * kx - row0, row1 + row3 * ky,
                                    row3 * ky - row1};
  const engine::Vector4 at(point, 1.0f);
  float outside = -1.0f;
  for (const engine::Vector4& side : sides) {
    const float length = glm::length(engine::Vector3(side));
    if (length > 0.0f) outside = std::max(outside, -glm::dot(side, at) / length);
  }
  const float wLength = glm::length(engine::Vector3(row3));
  const float ahead = wLength > 0.0f ? glm::dot(row3, at) / wLength : -1.0f;
  const engine::Vector3 eye = camera.transform().position();
  if (const engine::Transform* target = watched_.get()) {
    targetMoved_ = false;
    targetTracked_ = target->placementTracked();
  }
  farWatch_.camera = &camera;
  farWatch_.at = camera.travel();
  farWatch_.point = point;
  farWatch_.distance = glm::length(point - eye);
  // Room for the rounding of the planes themselves.
  const float slack = 1e-3f + 1e-4f * farWatch_.distance;
  const float margin = std::min(outside, ahead) - slack;
  farWatch_.margin = std::isfinite(margin) ? margin : -1.0f;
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
  if (!m_fixedPos) Place(true);
}

// ---------------------------------------------------------------- far badges at rest

namespace {

// The far badges resting, with what their watch holds (kept here, side by side, so that a frame
// looks at them in one pass) and the camera the rig last placed, in which runtime and frame.
struct FarBoard {
  struct Entry {
    LevelUi* badge = nullptr;
    const engine::Camera* camera = nullptr;
    engine::Object::Life cameraLife, targetLife;
    engine::CameraTravel at;
    float distance = 0.0f;
    float margin = -1.0f;
  };
  std::vector<Entry> entries;
  size_t badges = 0;  // alive, made: the room the board keeps
  const engine::Camera* camera = nullptr;
  const engine::Runtime* runtime = nullptr;
  int frame = -1;
};

FarBoard& Board() {
  static FarBoard board;
  return board;
}

}  // namespace

LevelUi::~LevelUi() {
  LeaveRest(false);
  FarBoard& board = Board();
  if (board.badges > 0) --board.badges;
}

void LevelUi::Awake() {
  // Room for every badge made, so that resting never allocates in play.
  FarBoard& board = Board();
  ++board.badges;
  if (board.entries.capacity() < board.badges) {
    board.entries.reserve(std::max(board.badges, board.entries.capacity() * 2));
  }
}

void LevelUi::MayRest(const engine::Camera& cam, const engine::Transform& target) {
  // Not while it pops; only while told of every move of the target, with the rig looking at the
  // board this frame (before the badges' late steps) for the camera it follows.
  if (boardSlot_ != kNotResting || m_isScaleAnim || targetMoved_ || !targetTracked_ ||
      watched_.get() != &target || farWatch_.margin <= 0.0f || farWatch_.camera != &cam) {
    return;
  }
  FarBoard& board = Board();
  if (board.camera != &cam || board.runtime != &engine::Runtime::Current() ||
      board.frame != engine::Time::frameCount() ||
      board.entries.size() >= board.entries.capacity()) {
    return;
  }
  boardSlot_ = static_cast<uint32_t>(board.entries.size());
  board.entries.push_back(
      {this, &cam, cam.life(), target.life(), farWatch_.at, farWatch_.distance, farWatch_.margin});
  RestLateUpdate();
}

void LevelUi::LeaveRest(bool wake) {
  if (boardSlot_ == kNotResting) return;
  auto& entries = Board().entries;
  const uint32_t slot = boardSlot_;
  boardSlot_ = kNotResting;
  if (slot + 1 < entries.size()) {
    entries[slot] = entries.back();
    entries[slot].badge->boardSlot_ = slot;
  }
  entries.pop_back();
  if (wake) Wake();
}

void LevelUi::WakeResting() {
  FarBoard& board = Board();
  board.camera = nullptr;
  while (!board.entries.empty()) board.entries.back().badge->LeaveRest();
}

void LevelUi::CameraPlaced(const engine::Camera& camera) {
  FarBoard& board = Board();
  board.camera = &camera;
  board.runtime = &engine::Runtime::Current();
  board.frame = engine::Time::frameCount();
  if (board.entries.empty()) return;
  // The question each of them would ask at its turn, asked once: the camera stands here until
  // the late steps are over.
  const engine::CameraTravel now = camera.travel();
  for (size_t i = 0; i < board.entries.size();) {
    const FarBoard::Entry& e = board.entries[i];
    if (e.camera == &camera && now.settings == e.at.settings &&
        (now.turned - e.at.turned) * e.distance + (now.moved - e.at.moved) < e.margin &&
        e.cameraLife.alive() && e.targetLife.alive()) {
      ++i;
    } else {
      e.badge->LeaveRest();  // the last entry takes slot i
    }
  }
}

}  // namespace game
