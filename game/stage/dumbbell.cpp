#include "game/stage/dumbbell.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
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
class ActClocks : public engine::Subsystem {
 public:
  struct Clock {
    float time = 0.0f;    // the act's length
    float count = 0.0f;   // after this frame's add
    float before = 0.0f;  // before it
    int frame = -1;       // the frame of the last add
    int members = 0;      // clusters counting by it, resting or woken but not yet stepped
  };
  std::vector<Clock> clocks;
  std::vector<DumbbellGenerator*> resting;
  size_t generators = 0;

  void OnTimePhase() override {
    if (clocks.empty()) return;
    const float dt = engine::Time::deltaTime();
    const int frame = engine::Time::frameCount();
    for (Clock& c : clocks) {
      if (c.members == 0) continue;
      c.before = c.count;
      c.count += dt / c.time;
      c.frame = frame;
    }
    if (resting.empty()) return;
    const engine::Camera* cam = engine::Camera::main();
    engine::CameraTravel now;
    if (cam) now = cam->travel();
    for (size_t i = resting.size(); i-- > 0;) {
      DumbbellGenerator* g = resting[i];
      const Clock& c = clocks[static_cast<size_t>(g->clockSlot_)];
      const engine::Transform* parent = g->m_parent.get();
      const bool due = !cam || c.count >= 1.0f || (!g->m_colorChange && c.count > 0.5f) ||
                       !g->outOfView_.Holds(*cam, now) || !parent ||
                       parent->position() != g->parentAt_;
      if (due) Unrest(*g, true);
    }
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
    clocks[static_cast<size_t>(free)] = {time, count, count, frame, 1};
    return free;
  }
  void Leave(int slot) {
    Clock& c = clocks[static_cast<size_t>(slot)];
    if (--c.members == 0) {
      while (!clocks.empty() && clocks.back().members == 0) clocks.pop_back();
    }
  }
  void Rest(DumbbellGenerator& g) {
    g.restSlot_ = static_cast<int>(resting.size());
    resting.push_back(&g);
  }
  void Unrest(DumbbellGenerator& g, bool wake) {
    if (g.restSlot_ < 0) return;
    DumbbellGenerator* last = resting.back();
    resting[static_cast<size_t>(g.restSlot_)] = last;
    last->restSlot_ = g.restSlot_;
    resting.pop_back();
    g.restSlot_ = -1;
    if (wake) g.Wake();
  }
  // Room for every cluster made, so that resting never allocates in play.
  void Made() {
    ++generators;
    if (resting.capacity() < generators) {
      const size_t room = std::max(generators, resting.capacity() * 2);
      resting.reserve(room);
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
