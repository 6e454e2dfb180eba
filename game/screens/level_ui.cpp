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

// The far badges resting, with what their watch holds (kept here, side by side) and the camera
// the rig last placed, in which runtime and frame. A badge's entry keeps its place while it
// rests.
//
// The rig's look asks each badge's question only when it may be due: with `reach` at least every
// resting badge's distance, the sum q = turned x reach + moved of the camera's travel grows at
// least as fast as any badge's (turned - then) x distance + (moved - then), both only growing
// while the camera's settings stay. So a badge whose question, asked at q0, left it r short of
// its margin cannot come near before q reaches q0 + r; it is filed (`due`, smallest first) at
// q0 + r / 2, the half for the rounding, and asked again there. A badge whose numbers are too
// small beside the sums to keep that room is asked every look.
struct FarBoard {
  struct Entry {
    LevelUi* badge = nullptr;  // nullptr: a free place
    const engine::Camera* camera = nullptr;
    engine::Object::Life cameraLife, targetLife;
    engine::CameraTravel at;
    float distance = 0.0f;
    float margin = -1.0f;
    uint32_t stamp = 0;  // moves on whenever the place is freed
  };
  using Due = engine::TravelDue;  // at: the q at which its question is asked again
  std::vector<Entry> entries;
  std::vector<uint32_t> freeSlots;
  std::vector<Due> due;  // a heap; a due whose stamp differs from its place's is stale
  std::vector<Due> refile;
  size_t resting = 0;
  size_t badges = 0;  // alive, made: the room the board keeps
  double reach = 0.0;
  const engine::Camera* camera = nullptr;
  const engine::Runtime* runtime = nullptr;
  int frame = -1;
  // What the last look at the resting badges was made with.
  const engine::Camera* lookedCamera = nullptr;
  uint64_t lookedSettings = 0;
  uint64_t lookedStructure = 0;

  double Q(const engine::CameraTravel& t) const { return t.turned * reach + t.moved; }
  // Asked again at q + room / 2, or every look where that room would not hold.
  double DueAt(double q, double room) const { return Due::At(q, room); }
  void File(uint32_t slot, double at) {
    if (due.size() == due.capacity()) Tidy();
    due.push_back({at, slot, entries[slot].stamp});
    std::push_heap(due.begin(), due.end(), std::greater<>());
  }
  bool Live(const Due& d) const {
    return entries[d.slot].badge != nullptr && entries[d.slot].stamp == d.stamp;
  }
  // Drops the stale.
  void Tidy() {
    due.erase(std::remove_if(due.begin(), due.end(), [&](const Due& d) { return !Live(d); }),
              due.end());
    std::make_heap(due.begin(), due.end(), std::greater<>());
  }
  // Files every resting badge again from its watch, with `reach` as it stands.
  void FileAll() {
    due.clear();
    for (uint32_t i = 0; i < entries.size(); ++i) {
      const Entry& e = entries[i];
      if (!e.badge) continue;
      const bool sameLook = e.at.settings == lookedSettings && e.camera == lookedCamera;
      due.push_back({sameLook ? DueAt(Q(e.at), e.margin) : -std::numeric_limits<double>::infinity(),
                     i, e.stamp});
    }
    std::make_heap(due.begin(), due.end(), std::greater<>());
  }
};

FarBoard& Board() {
  static FarBoard board;
  return board;
}

// The question each badge would ask at its turn (the camera stands here until the late steps are
// over): true while it stays far. `left` is what remains of its margin.
bool StaysFar(const FarBoard::Entry& e, const engine::Camera& camera,
              const engine::CameraTravel& now, double& left) {
  const double used = (now.turned - e.at.turned) * e.distance + (now.moved - e.at.moved);
  left = e.margin - used;
  return e.camera == &camera && now.settings == e.at.settings && used < e.margin &&
         e.cameraLife.alive() && e.targetLife.alive();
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
    const size_t room = std::max(board.badges, board.entries.capacity() * 2);
    board.entries.reserve(room);
    board.freeSlots.reserve(room);
    board.refile.reserve(room);
    board.due.reserve(room * 2 + 64);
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
      board.frame != engine::Time::frameCount() || board.resting >= board.entries.capacity()) {
    return;
  }
  uint32_t slot;
  if (!board.freeSlots.empty()) {
    slot = board.freeSlots.back();
    board.freeSlots.pop_back();
  } else {
    slot = static_cast<uint32_t>(board.entries.size());
    board.entries.emplace_back();
  }
  FarBoard::Entry& e = board.entries[slot];
  const uint32_t stamp = e.stamp;
  e = {this, &cam, cam.life(), target.life(), farWatch_.at, farWatch_.distance, farWatch_.margin,
       stamp};
  ++board.resting;
  boardSlot_ = slot;
  const double distance = farWatch_.distance;
  if (e.at.settings != board.lookedSettings || board.lookedCamera != &cam) {
    // Watched under other settings than the look's: its next look wakes it.
    board.File(slot, -std::numeric_limits<double>::infinity());
  } else if (distance >= 0.0 && distance <= board.reach) {
    board.File(slot, board.DueAt(board.Q(e.at), e.margin));
  } else if (distance > board.reach && std::isfinite(distance)) {
    board.reach = std::max(distance, board.reach * 2.0);
    board.FileAll();
  } else {
    board.File(slot, -std::numeric_limits<double>::infinity());
  }
  RestLateUpdate();
}

void LevelUi::LeaveRest(bool wake) {
  if (boardSlot_ == kNotResting) return;
  FarBoard& board = Board();
  FarBoard::Entry& e = board.entries[boardSlot_];
  e.badge = nullptr;
  ++e.stamp;
  board.freeSlots.push_back(boardSlot_);
  --board.resting;
  boardSlot_ = kNotResting;
  if (board.resting == 0) {
    board.entries.clear();
    board.freeSlots.clear();
    board.due.clear();
  }
  if (wake) Wake();
}

void LevelUi::WakeResting() {
  FarBoard& board = Board();
  board.camera = nullptr;
  for (size_t i = 0; i < board.entries.size() && board.resting > 0; ++i) {
    if (LevelUi* badge = board.entries[i].badge) badge->LeaveRest();
  }
}

void LevelUi::CameraPlaced(const engine::Camera& camera) {
  FarBoard& board = Board();
  board.camera = &camera;
  board.runtime = &engine::Runtime::Current();
  board.frame = engine::Time::frameCount();
  if (board.resting == 0) return;
  const engine::CameraTravel now = camera.travel();
  const uint64_t structure = engine::GameObject::structureVersion();
  double left = 0.0;
  if (board.lookedCamera != &camera || board.lookedSettings != now.settings) {
    // Another camera or other settings: every badge asks.
    board.lookedCamera = &camera;
    board.lookedSettings = now.settings;
    board.lookedStructure = structure;
    for (size_t i = 0; i < board.entries.size() && board.resting > 0; ++i) {
      const FarBoard::Entry& e = board.entries[i];
      if (e.badge && !StaysFar(e, camera, now, left)) e.badge->LeaveRest();
    }
    if (board.resting > 0) board.FileAll();
    return;
  }
  if (board.lookedStructure != structure) {
    // Something was destroyed, perhaps a target or the camera: nothing else dies.
    board.lookedStructure = structure;
    for (size_t i = 0; i < board.entries.size() && board.resting > 0; ++i) {
      const FarBoard::Entry& e = board.entries[i];
      if (e.badge && !(e.cameraLife.alive() && e.targetLife.alive())) e.badge->LeaveRest();
    }
    if (board.resting == 0) return;
  }
  const double q = board.Q(now);
  auto& due = board.due;
  board.refile.clear();
  while (!due.empty() && due.front().at <= q) {
    const FarBoard::Due d = due.front();
    std::pop_heap(due.begin(), due.end(), std::greater<>());
    due.pop_back();
    if (!board.Live(d)) continue;
    const FarBoard::Entry& e = board.entries[d.slot];
    if (StaysFar(e, camera, now, left)) {
      board.refile.push_back({board.DueAt(q, left), d.slot, d.stamp});
    } else {
      e.badge->LeaveRest();
      if (board.resting == 0) return;
    }
  }
  for (const FarBoard::Due& d : board.refile) board.File(d.slot, d.at);
}

}  // namespace game
