#include "game/stage/dumbbell.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "game/effects/particle_main.h"
#include "game/flow/log_once.h"

namespace game {

namespace {

const engine::Vector3 kUp(0.0f, 1.0f, 0.0f);

// Whole cells along one side of the area: truncated toward zero; nothing for a side of no length,
// a negative one or a value that is no number.
int Cells(float side) {
  if (!(side >= 1.0f)) return 0;
  if (side >= static_cast<float>(INT_MAX)) return INT_MAX;
  return static_cast<int>(side);
}

// A turn of `degrees` about `axis`; no turn about an axis without a direction.
engine::Quaternion Spin(float degrees, const engine::Vector3& axis) {
  if (glm::length(axis) < 1e-6f) return engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
  return engine::math::AngleAxis(degrees, axis);
}

}  // namespace

// ---------------------------------------------------------------- Dumbbell

bool Dumbbell::CanPose() {
  if (m_animCurve && m_animTarget) return true;
  // Posed every frame while an act runs: say it once.
  if (!missingLogged_) {
    missingLogged_ = true;
    engine::Log::Error(engine::Format("Dumbbell '{0}': the {1} is not set", gameObject().name(),
                                      m_animCurve ? "visual to pose" : "motion curve"));
  }
  return false;
}

void Dumbbell::PoseAt(const AnimCurve& curve, float time, engine::Vector3& position,
                      engine::Quaternion& rotation) {
  position = kUp * curve.PosY().Evaluate(time);
  rotation = Spin(curve.Rot().Evaluate(time) * 360.0f, curve.RotVec());
}

void Dumbbell::ChangeAnim(float time) {
  if (!CanPose()) return;
  engine::Vector3 position;
  engine::Quaternion rotation;
  PoseAt(*m_animCurve, time, position, rotation);
  SetPose(position, rotation);
}

void Dumbbell::SetPose(const engine::Vector3& position, const engine::Quaternion& rotation) {
  if (!CanPose()) return;
  engine::Transform* target = m_animTarget.get();
  target->SetLocalPosition(position);
  target->SetLocalRotation(rotation);
}

void Dumbbell::StartGetAct() {
  m_isActive = false;
  gameObject().SetActive(false);
}

void Dumbbell::_Reset() {
  m_isActive = true;
  gameObject().SetActive(true);
}

void Dumbbell::Awake() { _Reset(); }

// ---------------------------------------------------------------- act clocks

// The clusters' acts out of sight. Clusters whose acts began together with the same act time add
// the same deltas to the same count in the same order, so their counts hold the same bits frame
// after frame: one clock adds them once a frame, right after the frame's time is set, and keeps
// the count before the add. A cluster out of sight rests on the clock whose count holds its own
// bits; the clock wakes it, ahead of the update walk, on the frame its step has something to do:
// the count past half-way before its burst, the count at the end, the main camera having turned or
// travelled enough to bring it into view (the very question it asks at its turn: nothing moves the
// camera between the frame's start and the late steps), another main camera, or its grid moved.
// Woken, it takes the count before this frame's add and runs its step as it always did.
//
// Only those that may be due are asked. A clock's count tells when its clusters may burst or end.
// While the camera and its settings stay, its travel's turned and moved only grow, so with `reach`
// at least every resting cluster's distance, q = turned x reach + moved grows at least as fast as
// what any cluster's watch has used up: one asked at q0 with r of its margin left cannot come into
// view before q reaches q0 + r. It is filed (a heap, smallest first) at q0 + r / 2, the other half
// room for the rounding, and a look asks only those filed at or below today's q. A grid can only
// move where its watcher hears of it, and die where something was destroyed
// (`GameObject::structureVersion`); in a look after either, or with another camera, other
// settings or a clock at its half-way or end, every resting cluster is asked, as every look did.
class ActClocks : public engine::Subsystem {
 public:
  struct Clock {
    float time = 0.0f;    // the act's length
    float count = 0.0f;   // after this frame's add
    float before = 0.0f;  // before it
    int frame = -1;       // the frame of the last add
    int members = 0;      // clusters counting by it, resting or woken but not yet stepped
    int early = 0;        // resting clusters counting by it that have not burst yet
  };
  struct Resting {
    DumbbellGenerator* cluster = nullptr;  // nullptr: a free place
    uint32_t stamp = 0;                    // moves on whenever the place is freed
    bool early = false;                    // had not burst when it came to rest
    bool tracked = false;                  // its grid's moves are heard of
  };
  using Due = engine::TravelDue;  // at: the q at which its question is asked again
  std::vector<Clock> clocks;
  std::vector<Resting> resting;
  std::vector<uint32_t> freeSlots;
  std::vector<Due> due;  // a heap; a due whose stamp differs from its place's is stale
  std::vector<Due> refile;
  size_t restingCount = 0;
  size_t untracked = 0;  // resting clusters whose grid's moves are not heard of
  size_t generators = 0;
  uint64_t gridMoves = 0;  // told by the grids' watchers
  double reach = 0.0;
  // What the last look at the resting clusters was made with.
  const engine::Camera* lookedCamera = nullptr;
  uint64_t lookedSettings = 0;
  uint64_t lookedStructure = 0;
  uint64_t lookedGridMoves = 0;

  void OnTimePhase() override {
    if (clocks.empty()) return;
    const float dt = engine::Time::deltaTime();
    const int frame = engine::Time::frameCount();
    bool counted = false;  // a clock's count may wake some of its resting clusters
    for (Clock& c : clocks) {
      if (c.members == 0) continue;
      c.before = c.count;
      c.count += dt / c.time;
      c.frame = frame;
      counted = counted || c.count >= 1.0f || (c.early > 0 && c.count > 0.5f);
    }
    if (restingCount == 0) return;
    const engine::Camera* cam = engine::Camera::main();
    engine::CameraTravel now;
    if (cam) now = cam->travel();
    const uint64_t structure = engine::GameObject::structureVersion();
    if (!cam || counted || untracked > 0 || cam != lookedCamera || now.settings != lookedSettings ||
        structure != lookedStructure || gridMoves != lookedGridMoves) {
      // Every resting cluster asks.
      for (size_t i = 0; i < resting.size() && restingCount > 0; ++i) {
        DumbbellGenerator* g = resting[i].cluster;
        if (g && Wakes(*g, cam, now)) Unrest(*g, true);
      }
      lookedCamera = cam;
      lookedSettings = now.settings;
      lookedStructure = structure;
      lookedGridMoves = gridMoves;
      if (restingCount > 0) FileAll();
      return;
    }
    const double q = Q(now);
    double left = 0.0;
    refile.clear();
    while (!due.empty() && due.front().at <= q) {
      const Due d = due.front();
      std::pop_heap(due.begin(), due.end(), std::greater<>());
      due.pop_back();
      if (!Live(d)) continue;
      DumbbellGenerator& g = *resting[d.slot].cluster;
      if (StaysOut(g, *cam, now, left)) {
        const bool filed = double(g.outOfView_.distance) <= reach;  // else asked at every look
        refile.push_back(
            {filed ? DueAt(q, left) : -std::numeric_limits<double>::infinity(), d.slot, d.stamp});
      } else {
        Unrest(g, true);
        if (restingCount == 0) return;
      }
    }
    for (const Due& d : refile) File(d.slot, d.at);
  }
  // The clock at this frame whose count holds `count`'s bits for an act of `time`, made if none.
  int Join(float time, float count) {
    const int frame = engine::Time::frameCount();
    int free = -1;
    for (size_t i = 0; i < clocks.size(); ++i) {
      Clock& c = clocks[i];
      if (c.members == 0) {
        if (free < 0) free = static_cast<int>(i);
        continue;
      }
      if (c.frame == frame && Same(c.time, time) && Same(c.count, count)) {
        ++c.members;
        return static_cast<int>(i);
      }
    }
    if (free < 0) {
      if (clocks.size() == clocks.capacity()) return -1;  // no room: it stays awake
      free = static_cast<int>(clocks.size());
      clocks.emplace_back();
    }
    clocks[static_cast<size_t>(free)] = {time, count, count, frame, 1, 0};
    return free;
  }
  void Leave(int slot) {
    Clock& c = clocks[static_cast<size_t>(slot)];
    if (--c.members == 0) {
      while (!clocks.empty() && clocks.back().members == 0) clocks.pop_back();
    }
  }
  void Rest(DumbbellGenerator& g) {
    uint32_t slot;
    if (!freeSlots.empty()) {
      slot = freeSlots.back();
      freeSlots.pop_back();
    } else {
      slot = static_cast<uint32_t>(resting.size());
      resting.emplace_back();
    }
    Resting& r = resting[slot];
    const engine::Transform* grid = g.m_parent.get();
    r.cluster = &g;
    r.early = !g.m_colorChange;
    r.tracked = grid && g.watchedGrid_.get() == grid && grid->placementTracked();
    if (r.early) ++clocks[static_cast<size_t>(g.clockSlot_)].early;
    if (!r.tracked) ++untracked;
    ++restingCount;
    g.restSlot_ = static_cast<int>(slot);
    const engine::OutOfView& w = g.outOfView_;
    const double distance = w.distance;
    if (!SameLook(w)) {
      // Watched with another camera or other settings than the last look's: the next one asks.
      File(slot, -std::numeric_limits<double>::infinity());
    } else if (distance >= 0.0 && distance <= reach) {
      File(slot, DueAt(Q(w.at), w.margin));
    } else if (distance > reach && std::isfinite(distance)) {
      reach = std::max(distance, reach * 2.0);
      FileAll();
    } else {
      File(slot, -std::numeric_limits<double>::infinity());
    }
  }
  void Unrest(DumbbellGenerator& g, bool wake) {
    if (g.restSlot_ < 0) return;
    Resting& r = resting[static_cast<size_t>(g.restSlot_)];
    if (r.early) --clocks[static_cast<size_t>(g.clockSlot_)].early;
    if (!r.tracked) --untracked;
    r.cluster = nullptr;
    ++r.stamp;
    freeSlots.push_back(static_cast<uint32_t>(g.restSlot_));
    g.restSlot_ = -1;
    if (--restingCount == 0) {
      resting.clear();
      freeSlots.clear();
      due.clear();
    }
    if (wake) g.Wake();
  }
  // Room for every cluster made, so that resting never allocates in play.
  void Made() {
    ++generators;
    if (resting.capacity() < generators) {
      const size_t room = std::max(generators, resting.capacity() * 2);
      resting.reserve(room);
      freeSlots.reserve(room);
      refile.reserve(room);
      due.reserve(room * 2 + 64);
      clocks.reserve(room);
    }
  }

 private:
  static bool Same(float a, float b) {
    uint32_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
  }
  // The question a resting cluster's step would ask at its turn: true when it has more to do
  // than count.
  bool Wakes(const DumbbellGenerator& g, const engine::Camera* cam,
             const engine::CameraTravel& now) const {
    const Clock& c = clocks[static_cast<size_t>(g.clockSlot_)];
    const engine::Transform* parent = g.m_parent.get();
    return !cam || c.count >= 1.0f || (!g.m_colorChange && c.count > 0.5f) ||
           !g.outOfView_.Holds(*cam, now) || !parent || parent->position() != g.parentAt_;
  }
  // The camera's part of it, with `left` what remains of the margin.
  static bool StaysOut(const DumbbellGenerator& g, const engine::Camera& cam,
                       const engine::CameraTravel& now, double& left) {
    const engine::OutOfView& w = g.outOfView_;
    left = double(w.margin) -
           ((now.turned - w.at.turned) * double(w.distance) + (now.moved - w.at.moved));
    return w.Holds(cam, now);
  }
  double Q(const engine::CameraTravel& t) const { return t.turned * reach + t.moved; }
  static double DueAt(double q, double room) { return Due::At(q, room); }
  bool Live(const Due& d) const {
    return resting[d.slot].cluster != nullptr && resting[d.slot].stamp == d.stamp;
  }
  void File(uint32_t slot, double at) {
    if (due.size() == due.capacity()) Tidy();
    due.push_back({at, slot, resting[slot].stamp});
    std::push_heap(due.begin(), due.end(), std::greater<>());
  }
  // Drops the stale.
  void Tidy() {
    due.erase(std::remove_if(due.begin(), due.end(), [&](const Due& d) { return !Live(d); }),
              due.end());
    std::make_heap(due.begin(), due.end(), std::greater<>());
  }
  // Files every resting cluster again from its watch, with `reach` as it stands.
  // A watch made with the last look's camera and settings; else its next look asks it.
  bool SameLook(const engine::OutOfView& w) const {
    return w.camera == lookedCamera && w.at.settings == lookedSettings;
  }
  void FileAll() {
    for (const Resting& r : resting) {
      if (!r.cluster || !SameLook(r.cluster->outOfView_)) continue;
      const double distance = r.cluster->outOfView_.distance;
      if (distance > reach && std::isfinite(distance)) reach = std::max(distance, reach * 2.0);
    }
    due.clear();
    for (uint32_t i = 0; i < resting.size(); ++i) {
      const Resting& r = resting[i];
      if (!r.cluster) continue;
      const engine::OutOfView& w = r.cluster->outOfView_;
      const bool filed = SameLook(w) && w.distance >= 0.0f && double(w.distance) <= reach;
      due.push_back({filed ? DueAt(Q(w.at), w.margin) : -std::numeric_limits<double>::infinity(), i,
                     r.stamp});
    }
    std::make_heap(due.begin(), due.end(), std::greater<>());
  }
};

// ---------------------------------------------------------------- DumbbellGenerator

DumbbellGenerator::~DumbbellGenerator() {
  LeaveClock();
  if (clocks_ && clocks_->generators > 0) --clocks_->generators;
}

void DumbbellGenerator::TakeClock() {
  if (clockSlot_ < 0) return;
  const ActClocks::Clock& c = clocks_->clocks[static_cast<size_t>(clockSlot_)];
  // Its last step was in the frame before the clock's last add, or in that frame's.
  m_changeActCount = c.frame == engine::Time::frameCount() ? c.before : c.count;
  lastPose_ = m_changeActCount;
  LeaveClock();
}

void DumbbellGenerator::LeaveClock() {
  if (clockSlot_ < 0) return;
  clocks_->Unrest(*this, false);
  clocks_->Leave(clockSlot_);
  clockSlot_ = -1;
}

void DumbbellGenerator::WatchGrid(engine::Transform* grid) {
  engine::Transform* old = watchedGrid_.get();
  if (old == grid) return;
  if (old) old->RemovePlacementWatcher(*this);
  watchedGrid_ = grid;
  if (grid) grid->AddPlacementWatcher(*this);
}

void DumbbellGenerator::OnPlacementChanged() {
  if (clocks_) ++clocks_->gridMoves;
}

void DumbbellGenerator::OnDestroy() {
  // A grid that is gone took its watchers with it.
  if (engine::Transform* grid = watchedGrid_.get()) grid->RemovePlacementWatcher(*this);
  watchedGrid_ = nullptr;
}

void DumbbellGenerator::OnDisable() {
  // Switched off, its count stops where its last step left it.
  TakeClock();
}

void DumbbellGenerator::Missing(unsigned bit, const char* what) {
  if (!FirstTime(missingLogged_, bit)) return;
  engine::Log::Error(
      engine::Format("DumbbellGenerator '{0}': the {1} is not set", gameObject().name(), what));
}

void DumbbellGenerator::Awake() {
  // The area only marks the grid's size while the course is laid out.
  if (engine::Transform* area = m_GenerateArea.get()) {
    area->gameObject().SetActive(false);
  } else {
    Missing(1u << 0, "generation area");
  }
  m_dumbbells = {};
  m_changeAct = false;
  if (!clocks_) {
    clocks_ = &engine::Runtime::Current().System<ActClocks>();
    clocks_->Made();
  }
}

void DumbbellGenerator::Init(int createCount) {
  if (createCount < 0) createCount = m_param.Count();
  Generate(createCount);
}

void DumbbellGenerator::Generate(int CreateCount) {
  // Resting on its clock, it is woken below and takes its count at its next step; the old ones,
  // gone at the frame's end, show the pose of the count before this frame's.
  if (clockSlot_ >= 0) {
    clocks_->Unrest(*this, false);
    lastPose_ = clocks_->clocks[static_cast<size_t>(clockSlot_)].before;
  }
  // Laid out anew during an act: the old ones show what the act gave them, and the act poses
  // every frame from here to its end, as the new ones take part from the next frame.
  if (posesBehind_) PoseAll(lastPose_);
  posesBehind_ = false;
  sphereKnown_ = false;
  if (m_changeAct && !m_endPosed) eagerToEnd_ = true;
  for (const auto& ref : m_dumbbells) {
    if (Dumbbell* d = ref.get()) engine::Destroy(d->gameObject());
  }
  m_endPosed = false;  // the new ones take the pose of an act that has ended
  Wake();

  int x = 0, z = 0;
  if (const engine::Transform* area = m_GenerateArea.get()) {
    x = Cells(area->localScale().x);
    z = Cells(area->localScale().z);
  } else {
    Missing(1u << 0, "generation area");
  }
  std::vector<engine::Vector3> positions = GeneratePos(x, z, CreateCount);

  m_dumbbells = {};
  if (positions.empty()) return;
  if (!m_dumbbell) {
    Missing(1u << 1, "dumbbell template");
    return;
  }
  engine::Transform* parent = m_parent.get();
  if (!parent) {
    Missing(1u << 2, "parent of the dumbbells");
    return;
  }
  if (clocks_) WatchGrid(parent);  // awake: its OnDestroy takes the watcher off
  m_dumbbells.reserve(positions.size());
  for (const engine::Vector3& pos : positions) {
    engine::GameObject* go = engine::Instantiate(m_dumbbell, parent);
    if (!go) continue;
    Dumbbell* d = go->GetComponent<Dumbbell>();
    if (!d) {
      if (FirstTime(missingLogged_, 1u << 3)) {
        engine::Log::Error(
            engine::Format("DumbbellGenerator '{0}': the template '{1}' has no dumbbell",
                           gameObject().name(), m_dumbbell.name));
      }
      engine::Destroy(*go);  // a copy that can never be collected must not pile up
      continue;
    }
    // The trace names collected dumbbells: old copies are still alive until the frame ends, so
    // the number runs on over regenerations.
    go->SetName(gameObject().name() + "_" + std::to_string(++m_createdCount));
    go->transform().SetLocalPosition(pos);
    m_dumbbells.emplace_back(d);
  }
}

std::vector<engine::Vector3> DumbbellGenerator::GeneratePos(int x, int z, int num) {
  std::vector<engine::Vector3> result;
  m_v3Temp.clear();
  // Both sides must have cells: two negative counts would otherwise multiply to a positive one.
  if (x <= 0 || z <= 0 || num <= 0) return result;
  const int64_t cells = static_cast<int64_t>(x) * z;
  const int count = cells < num ? static_cast<int>(cells) : num;

  m_v3Temp.reserve(static_cast<size_t>(cells));
  for (int i = 0; i < x; ++i) {
    for (int j = 0; j < z; ++j) {
      m_v3Temp.emplace_back(i - x * 0.5f + 0.5f, 0.0f, j - z * 0.5f + 0.5f);
    }
  }
  result.reserve(static_cast<size_t>(count));
  for (int k = 0; k < count; ++k) {
    int index = engine::Random::Range(0, static_cast<int>(m_v3Temp.size()));
    result.push_back(m_v3Temp[static_cast<size_t>(index)]);
    m_v3Temp.erase(m_v3Temp.begin() + index);  // keeps the others' order: a seed gives one layout
  }
  return result;
}

void DumbbellGenerator::SetColor(const engine::Color& color) {
  if (engine::Material* m = m_dumbbellMaterial.get()) {
    m->color = color;
  } else {
    Missing(1u << 4, "dumbbells' material");
  }
}

void DumbbellGenerator::ChangeAct(const engine::Color& color, float duration) {
  m_changeColor = color;
  m_changeActTime = duration;
  m_changeAct = true;
  m_colorChange = false;
  m_endPosed = false;
  m_changeActCount = 0.0f;
  eagerToEnd_ = false;
  LeaveClock();
  Wake();
}

engine::Color DumbbellGenerator::GetColor() const {
  const GameParam* param = GameParam::Instance();
  return param ? param->GetColor(m_param.ColorType()) : engine::Color::White();
}

void DumbbellGenerator::Update() {
  // Nothing else poses the visuals: once the end pose stands, posing it again changes nothing.
  // Without an act to pose the step rests until one starts or the cluster is laid out anew.
  if (!m_changeAct || m_endPosed) {
    RestUpdate();
    return;
  }
  TakeClock();
  // An act of no length (or less) is over at once rather than dividing by zero.
  if (m_changeActTime > 0.0f) {
    m_changeActCount += engine::Time::deltaTime() / m_changeActTime;
  } else {
    m_changeActCount = 1.0f;
  }

  if (!m_colorChange && m_changeActCount > 0.5f) {
    m_colorChange = true;
    // Each burst starts where its dumbbell stands: as the last frame posed it.
    if (posesBehind_) {
      PoseAll(lastPose_);
      posesBehind_ = false;
    }
    SetColor(m_changeColor);
    ParticleMain* particles = nullptr;
    bool looked = false;
    for (const auto& ref : m_dumbbells) {
      Dumbbell* d = ref.get();
      if (!d || !d->IsActive()) continue;
      engine::Transform* at = d->AnimTarget();
      if (!at) continue;  // the dumbbell says so when it is posed
      if (!looked) {
        looked = true;
        particles = ParticleMain::Instance();  // says so itself when there is none
      }
      if (!particles) break;
      particles->StartParticle(ParticleMain::ParticleType::ChangeDumbbellColor,
                               at->position() + kUp * 0.1f, engine::Vector3(5.0f));
    }
  }

  if (m_changeActCount > 1.0f) m_changeActCount = 1.0f;
  const bool ending = m_changeActCount >= 1.0f;
  // Out of sight, the poses wait: nothing shows them, and the next look poses them afresh.
  if (!ending && !eagerToEnd_ && OutOfSight()) {
    posesBehind_ = true;
    // Its next steps only count until the clock says otherwise.
    if (clocks_ && m_changeActTime > 0.0f && outOfView_.margin > 0.0f) {
      clockSlot_ = clocks_->Join(m_changeActTime, m_changeActCount);
      if (clockSlot_ >= 0) {
        clocks_->Rest(*this);
        lastPose_ = m_changeActCount;
        RestUpdate();
        return;
      }
    }
  } else {
    PoseAll(m_changeActCount);
    posesBehind_ = false;
  }
  lastPose_ = m_changeActCount;
  if (ending) m_endPosed = true;
}

void DumbbellGenerator::PoseAll(float time) {
  // The dumbbells of a cluster share their curve: the pose is worked out once for all of them.
  const AnimCurve* posed = nullptr;
  engine::Vector3 position(0.0f);
  engine::Quaternion rotation(1.0f, 0.0f, 0.0f, 0.0f);
  for (const auto& ref : m_dumbbells) {
    Dumbbell* d = ref.get();
    if (!d) continue;
    const AnimCurve* curve = d->m_animCurve.get();
    if (curve && curve != posed) {
      posed = curve;
      Dumbbell::PoseAt(*curve, time, position, rotation);
    }
    d->SetPose(position, rotation);
  }
}

namespace {

// The most a curve's value reaches: between two keys a cubic Hermite stays within the larger end
// plus 4/27 of each tangent's reach across the span.
float Reach(const engine::AnimationCurve& curve) {
  const std::vector<engine::Keyframe>& keys = curve.keys();
  float most = 0.0f;
  for (size_t i = 0; i < keys.size(); ++i) {
    most = std::max(most, std::fabs(keys[i].value));
    if (i + 1 == keys.size()) break;
    const engine::Keyframe& a = keys[i];
    const engine::Keyframe& b = keys[i + 1];
    const float bend = (4.0f / 27.0f) * std::fabs(b.time - a.time) *
                       (std::fabs(a.outTangent) + std::fabs(b.inTangent));
    most = std::max(most, std::max(std::fabs(a.value), std::fabs(b.value)) + bend);
  }
  return most;
}

}  // namespace

bool DumbbellGenerator::OutOfSight() {
  const engine::Camera* cam = engine::Camera::main();
  const engine::Transform* parent = m_parent.get();
  if (!cam || !parent || m_dumbbells.empty()) return false;
  // The sphere holds every dumbbell as it hops and spins: found again when the cluster was laid
  // out anew or its grid moved.
  const engine::Vector3 parentAt = parent->position();
  if (!sphereKnown_ || sphereCount_ != m_dumbbells.size() || parentAt != parentAt_) {
    sphereKnown_ = false;
    outOfView_.Forget();
    engine::Vector3 lo(std::numeric_limits<float>::infinity()), hi(-lo);
    float reach = 0.0f;
    for (const auto& ref : m_dumbbells) {
      const Dumbbell* d = ref.get();
      if (!d) continue;
      const engine::Transform& t = d->transform();
      const engine::Vector3 at = t.position();
      lo = glm::min(lo, at);
      hi = glm::max(hi, at);
      const engine::Vector3 s = glm::abs(t.lossyScale());
      const float scale = std::max(s.x, std::max(s.y, s.z));
      const float hop = d->m_animCurve ? Reach(d->m_animCurve->PosY()) : 0.0f;
      // The model stands within a few of its own units of its root, hop added.
      reach = std::max(reach, (hop + 3.0f) * scale);
    }
    if (!(lo.x <= hi.x)) return false;
    sphereCenter_ = (lo + hi) * 0.5f;
    sphereRadius_ = glm::length(hi - lo) * 0.5f + reach;
    if (!std::isfinite(sphereRadius_) || !std::isfinite(sphereCenter_.x) ||
        !std::isfinite(sphereCenter_.y) || !std::isfinite(sphereCenter_.z)) {
      return false;
    }
    parentAt_ = parentAt;
    sphereCount_ = m_dumbbells.size();
    sphereKnown_ = true;
  }
  if (outOfView_.Holds(*cam)) return true;
  const engine::Screen& screen = engine::Screen::Current();
  const float aspect =
      static_cast<float>(screen.width()) / static_cast<float>(std::max(screen.height(), 1));
  const engine::ViewVolume view = cam->viewVolume(aspect);
  if (view.Sees(sphereCenter_, sphereRadius_)) {
    outOfView_.Forget();
    return false;
  }
  outOfView_.Record(*cam, view, sphereCenter_, sphereRadius_);
  return true;
}

}  // namespace game
