#include "engine/particles/particle_system.h"
#include "engine/math/small_sort.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/particles/particle_textures.h"

namespace engine {

namespace {

constexpr float kGravity = 9.81f;
constexpr float kTwoPi = 6.28318530718f;
constexpr float kMinLoopDuration = 0.05f;

uint32_t NextAutoSeed() {
  static uint32_t next = 0x2545F491u;
  next = next * 1664525u + 1013904223u;
  return next;
}

const Material& DefaultMaterial() {
  static const std::shared_ptr<Material> m = [] {
    auto mat = Material::Create(Color::White(), "ParticleDot");
    mat->mainTexture = ParticleTextures::SoftDot();
    mat->unlit = true;
    mat->transparent = true;
    return mat;
  }();
  return *m;
}

}  // namespace

// ---------------------------------------------------------------- random numbers

void ParticleSystem::Seed() {
  if (seeded_) return;
  uint32_t seed = randomSeed != 0 ? randomSeed : NextAutoSeed();
  rng_ = uint64_t(seed) * 0x9E3779B97F4A7C15ull + 0x14057B7EF767814Full;
  seeded_ = true;
}

float ParticleSystem::Random01() {
  Seed();
  // PCG32 (XSH RR).
  uint64_t old = rng_;
  rng_ = old * 6364136223846793005ull + 1442695040888963407ull;
  uint32_t xorshifted = uint32_t(((old >> 18u) ^ old) >> 27u);
  uint32_t rot = uint32_t(old >> 59u);
  uint32_t r = (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
  return float(r >> 8) * (1.0f / 16777216.0f);
}

void ParticleSystem::SkipDraws(uint64_t count) {
  Seed();
  // The generator's step is affine, s -> s * a + c; `count` of them at once, by squaring.
  uint64_t mult = 6364136223846793005ull, plus = 1442695040888963407ull;
  uint64_t accMult = 1, accPlus = 0;
  while (count > 0) {
    if (count & 1u) {
      accMult *= mult;
      accPlus = accPlus * mult + plus;
    }
    plus = (mult + 1) * plus;
    mult *= mult;
    count >>= 1u;
  }
  rng_ = accMult * rng_ + accPlus;
}

float ParticleSystem::Pick(const MinMax& r) {
  if (r.min == r.max) return r.min;
  return r.min + (r.max - r.min) * Random01();
}

uint64_t ParticleSystem::DrawsPerParticle() const {
  // As EmitOne draws them, in its order: the shape's, a random direction, the picks, the colour.
  uint64_t n = 0;
  switch (shape.type) {
    case ShapeType::Point:
      n = 2;
      break;
    case ShapeType::Sphere:
    case ShapeType::Hemisphere:
      n = 3;
      break;
    case ShapeType::Cone:
      n = shape.radius > 0.0f ? 2 : 4;
      break;
    case ShapeType::Circle:
      n = 1;
      break;
    case ShapeType::Box:
      n = 5;
      break;
  }
  if (shape.randomDirection) n += 2;
  for (const MinMax* r :
       {&startSpeed, &startLifetime, &startSize, &startRotation, &rotationSpeed}) {
    if (!(r->min == r->max)) ++n;
  }
  return n + 1;
}

// ---------------------------------------------------------------- control

const std::vector<ParticleSystem*>& ParticleSystem::ChildSystems() const {
  // Asked every frame while the children play on; found again only when its branch changed.
  const uint64_t version = gameObject().branchVersion();
  if (childrenFound_ && childrenVersion_ == version) return children_;
  childrenFound_ = true;
  childrenVersion_ = version;
  children_.clear();
  gameObject().GetComponentsInChildren<ParticleSystem>(children_, true);
  children_.erase(std::remove(children_.begin(), children_.end(), this), children_.end());
  return children_;
}

#ifndef __EMSCRIPTEN__
namespace {

// Every cache line of an object.
template <typename T>
void PrefetchLines(const T* p, size_t size = sizeof(T)) {
  const char* at = reinterpret_cast<const char*>(p);
  for (size_t k = 0; k < size; k += 64) __builtin_prefetch(at + k);
}

}  // namespace
#endif

void ParticleSystem::PrefetchEffect(int near) const {
#ifdef __EMSCRIPTEN__
  (void)near;  // the browser's memory is asked for as it is read
#else
  if (near == 0) {
    PrefetchLines(this);
    return;
  }
  const GameObject& go = gameObject();
  // The child systems as last found, read only while its branch is as it was then.
  if (!childrenFound_ || childrenVersion_ != go.branchVersion()) {
    if (near == 1) PrefetchLines(&go);
    return;
  }
  if (near == 1) {
    PrefetchLines(&go);
    PrefetchLines(&go.transform());
    PrefetchLines(go.components().data(), go.components().size() * sizeof(void*));
    PrefetchLines(children_.data(), children_.size() * sizeof(void*));
    for (const ParticleSystem* c : children_) PrefetchLines(c);
  } else {
    for (const ParticleSystem* c : children_) {
      PrefetchLines(&c->gameObject());
      PrefetchLines(&c->gameObject().transform());
      PrefetchLines(c->gameObject().components().data(),
                    c->gameObject().components().size() * sizeof(void*));
    }
  }
#endif
}

void ParticleSystem::Reserve() {
  particles_.reserve(size_t(std::max(0, maxParticles)));
  for (ParticleSystem* c : ChildSystems()) {
    c->particles_.reserve(size_t(std::max(0, c->maxParticles)));
    c->ChildSystems();
  }
}

void ParticleSystem::Play(bool withChildren) {
  Settle();
  if (!emitting_) {
    if (particles_.capacity() < size_t(std::max(0, maxParticles))) {
      particles_.reserve(size_t(std::max(0, maxParticles)));
    }
    emitting_ = true;
    time_ = 0.0f;
    delayLeft_ = std::max(0.0f, startDelay);
    emitCarry_ = 0.0f;
  }
  finishPending_ = true;
  if (withChildren) {
    for (ParticleSystem* c : ChildSystems()) c->Play(false);
  }
}

void ParticleSystem::Stop(bool withChildren, StopBehavior behavior) {
  Settle();
  emitting_ = false;
  if (behavior == StopBehavior::StopEmittingAndClear) particles_.clear();
  if (withChildren) {
    for (ParticleSystem* c : ChildSystems()) c->Stop(false, behavior);
  }
}

void ParticleSystem::Clear(bool withChildren) {
  Settle();
  particles_.clear();
  if (withChildren) {
    for (ParticleSystem* c : ChildSystems()) c->Clear(false);
  }
}

bool ParticleSystem::IsAlive(bool withChildren) const {
  Settle();
  if (playing()) return true;
  if (withChildren) {
    for (ParticleSystem* c : ChildSystems()) {
      c->Settle();
      if (c->playing()) return true;
    }
  }
  return false;
}

void ParticleSystem::Emit(int count) {
  Settle();
  Placing at;
  for (int i = 0; i < count; ++i) EmitOne(at);
}

const ParticleSystem::EmitPlace& ParticleSystem::Placing::Get(const ParticleSystem& ps) {
  if (given) return *given;
  if (!known) {
    // Read once a step: nothing in a step moves the system.
    place.scale = ps.hierarchyScale();
    place.world = ps.transform().localToWorldMatrix();
    place.rotation = ps.transform().rotation();
    known = true;
  }
  return place;
}

float ParticleSystem::hierarchyScale() const {
  Vector3 s = glm::abs(transform().lossyScale());
  return std::max(s.x, std::max(s.y, s.z));
}

// ---------------------------------------------------------------- emission

namespace {

Vector3 RandomUnit(float u, float v) {
  float z = 1.0f - 2.0f * u;
  float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
  float phi = kTwoPi * v;
  return {r * std::cos(phi), r * std::sin(phi), z};
}

// A direction within `angleDeg` of +z, uniform over the spherical cap.
Vector3 InCone(float angleDeg, float u, float v) {
  float cosMax = std::cos(math::Clamp(angleDeg, 0.0f, 180.0f) * math::kDeg2Rad);
  float cosT = 1.0f - u * (1.0f - cosMax);
  float sinT = std::sqrt(std::max(0.0f, 1.0f - cosT * cosT));
  float phi = kTwoPi * v;
  return {sinT * std::cos(phi), sinT * std::sin(phi), cosT};
}

}  // namespace

void ParticleSystem::EmitOne(Placing& at) {
  if (int(particles_.size()) >= maxParticles) return;
  Vector3 pos(0.0f), dir(0.0f, 0.0f, 1.0f);
  switch (shape.type) {
    case ShapeType::Point:
      dir = InCone(shape.angle, Random01(), Random01());
      break;
    case ShapeType::Sphere:
    case ShapeType::Hemisphere: {
      dir = RandomUnit(Random01(), Random01());
      if (shape.type == ShapeType::Hemisphere) dir.y = std::fabs(dir.y);
      pos = dir * (shape.radius * std::cbrt(Random01()));
      break;
    }
    case ShapeType::Cone: {
      float r = shape.radius * std::sqrt(Random01());
      float phi = kTwoPi * Random01();
      Vector2 radial(std::cos(phi), std::sin(phi));
      pos = {radial.x * r, radial.y * r, 0.0f};
      if (shape.radius > 0.0f) {
        // Particles from the rim open out by the full angle, those from the centre go straight.
        float tilt = shape.angle * math::kDeg2Rad * (r / shape.radius);
        dir = {radial.x * std::sin(tilt), radial.y * std::sin(tilt), std::cos(tilt)};
      } else {
        dir = InCone(shape.angle, Random01(), Random01());
      }
      break;
    }
    case ShapeType::Circle: {
      float phi = kTwoPi * Random01();
      dir = {std::cos(phi), 0.0f, std::sin(phi)};
      pos = dir * shape.radius;
      break;
    }
    case ShapeType::Box:
      pos = (Vector3(Random01(), Random01(), Random01()) - 0.5f) * shape.boxSize;
      dir = InCone(shape.angle, Random01(), Random01());
      break;
  }
  if (shape.type == ShapeType::Point || shape.type == ShapeType::Cone ||
      shape.type == ShapeType::Box) {
    pos = shape.rotation * pos;
    dir = shape.rotation * dir;
  }
  if (shape.randomDirection) dir = RandomUnit(Random01(), Random01());

  Particle p;
  float speed = Pick(startSpeed);
  p.age = 0.0f;
  p.lifetime = std::max(0.001f, Pick(startLifetime));
  p.size = Pick(startSize);
  p.rotation = Pick(startRotation);
  p.rotationSpeed = Pick(rotationSpeed);
  p.color = Lerp(startColor, startColor2, Random01());
  if (simulationSpace == SimulationSpace::World) {
    const EmitPlace& place = at.Get(*this);
    float s = place.scale;
    p.position = Vector3(place.world * Vector4(pos, 1.0f));
    p.velocity = place.rotation * dir * (speed * s);
    p.size *= s;
  } else {
    p.position = pos;
    p.velocity = dir * speed;
  }
  particles_.push_back(p);
}

// ---------------------------------------------------------------- simulation

void ParticleSystem::Simulate(float dt) {
  Settle();
  Step(dt, nullptr);
}

int ParticleSystem::BurstCount(const ParticleBurst& burst) {
  int n = burst.count;
  if (burst.maxCount > burst.count) {
    n += int(Random01() * float(burst.maxCount - burst.count + 1));
    n = std::min(n, burst.maxCount);
  }
  return n;
}

template <typename EmitN>
void ParticleSystem::EmitDue(float dt, EmitN&& emit) {
  if (!emitting_) return;
  float step = dt;
  if (delayLeft_ > 0.0f) {
    float waited = std::min(step, delayLeft_);
    delayLeft_ -= waited;
    step -= waited;
  }
  float length = looping ? std::max(duration, kMinLoopDuration) : std::max(duration, 0.0f);
  while (emitting_ && step > 0.0f) {
    float span = std::max(0.0f, std::min(step, length - time_));
    float a = time_, b = time_ + span;
    bool last = !looping && b >= length;
    for (const ParticleBurst& burst : bursts) {
      for (int c = 0; c < std::max(1, burst.cycles); ++c) {
        float bt = burst.time + float(c) * burst.interval;
        if (bt >= a && (bt < b || (last && bt <= b))) emit(BurstCount(burst));
      }
    }
    emitCarry_ += rateOverTime * span;
    if (emitCarry_ >= 1.0f) {
      int n = int(emitCarry_);
      emitCarry_ -= float(n);
      emit(n);
    }
    time_ = b;
    step -= span;
    if (time_ >= length) {
      if (looping) {
        time_ = 0.0f;
      } else {
        emitting_ = false;
      }
    }
  }
}

#if defined(__SSE2__)
namespace {

// Four floats side by side, one operation on all of them: each lane rounds as the float alone
// would (no lane's result depends on another's).
using Lanes = float __attribute__((vector_size(16)));

}  // namespace
#endif

bool ParticleSystem::Step(float dt, const EmitPlace* place) {
  if (!(dt > 0.0f)) return false;

  // Age and move what is alive; a system with none has nothing to work out.
  if (!particles_.empty()) {
    Vector3 gravity(0.0f, -kGravity * gravityModifier, 0.0f);
    if (simulationSpace == SimulationSpace::Local && gravityModifier != 0.0f) {
      float s = hierarchyScale();
      gravity = glm::inverse(transform().rotation()) * gravity / (s > 0.0f ? s : 1.0f);
    }
    float keep = drag > 0.0f ? std::max(0.0f, 1.0f - drag * dt) : 1.0f;
#if defined(__SSE2__)
    // velocity = (velocity + gravity * dt) * keep, position += velocity * dt, and in the fourth
    // lane rotation += rotationSpeed * dt: the speed gains -0 and is kept whole, which changes no
    // float (not even a zero's sign). Without vector instructions (the browser build) the lanes
    // would be worked one by one, one more each: there the floats are worked on their own.
    static_assert(offsetof(Particle, rotation) == offsetof(Particle, position) + 12 &&
                  offsetof(Particle, rotationSpeed) == offsetof(Particle, velocity) + 12);
    const Vector3 fall = gravity * dt;
    const Lanes fall4 = {fall.x, fall.y, fall.z, -0.0f};
    const Lanes keep4 = {keep, keep, keep, 1.0f};
    const Lanes dt4 = {dt, dt, dt, dt};
#endif
    Particle* p = particles_.data();
    Particle* end = p + particles_.size();
    while (p < end) {
      p->age += dt;
      if (p->age >= p->lifetime) {
        *p = *--end;  // the last takes its place, and is stepped there
        continue;
      }
#if defined(__SSE2__)
      char* at = reinterpret_cast<char*>(p);
      Lanes placed, moving;
      std::memcpy(&placed, at + offsetof(Particle, position), sizeof placed);
      std::memcpy(&moving, at + offsetof(Particle, velocity), sizeof moving);
      moving = (moving + fall4) * keep4;
      placed += moving * dt4;
      std::memcpy(at + offsetof(Particle, position), &placed, sizeof placed);
      std::memcpy(at + offsetof(Particle, velocity), &moving, sizeof moving);
#else
      p->velocity = (p->velocity + gravity * dt) * keep;
      p->position += p->velocity * dt;
      p->rotation += p->rotationSpeed * dt;
#endif
      ++p;
    }
    const size_t alive = size_t(end - particles_.data());
    while (particles_.size() > alive) particles_.pop_back();
  }

  // Emit over this step's share of the play.
  if (emitting_) {
    Placing at;
    at.given = place;
    EmitDue(dt, [&](int n) {
      for (int i = 0; i < n; ++i) EmitOne(at);
    });
  }

  if (finishPending_ && !emitting_ && particles_.empty()) {
    if (stopAction == StopAction::None) {
      finishPending_ = false;
    } else if (!IsAlive(true)) {
      finishPending_ = false;
      RunStopAction();
      return stopAction == StopAction::Disable;
    }
  }
  return false;
}

void ParticleSystem::RunStopAction() {
  switch (stopAction) {
    case StopAction::None:
      break;
    case StopAction::Disable:
      gameObject().SetActive(false);
      break;
    case StopAction::Destroy:
      Runtime::Current().Destroy(gameObject());
      break;
    case StopAction::Callback:
      if (onStopped) onStopped();
      break;
  }
}

// ---------------------------------------------------------------- drawing

void ParticleSystem::CollectQuads(std::vector<ParticleQuad>& out) const {
  Settle();
  bool local = simulationSpace == SimulationSpace::Local;
  Matrix4 m = local ? transform().localToWorldMatrix() : Matrix4(1.0f);
  float s = local ? hierarchyScale() : 1.0f;
  for (const Particle& p : particles_) {
    float t = p.age / p.lifetime;
    ParticleQuad q;
    q.position = local ? Vector3(m * Vector4(p.position, 1.0f)) : p.position;
    q.size = p.size * s * (sizeOverLifetime.empty() ? 1.0f : sizeOverLifetime.Evaluate(t));
    q.rotation = p.rotation;
    q.color = colorOverLifetime.empty() ? p.color : p.color * colorOverLifetime.Evaluate(t);
    out.push_back(q);
  }
}

const Material* ParticleSystem::quadMaterial() const {
  return material ? material.get() : &DefaultMaterial();
}

// An effect running unseen is out of the camera's view: nothing of it shows.
bool ParticleSystem::visible() const {
  return !unseenRoot_ && !particles_.empty() && isActiveAndEnabled();
}

// ---------------------------------------------------------------- lifecycle

void ParticleSystem::OnEnable() {
  if (simulation_) simulation_->SetOn(*this, true);
  if (playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
  ParticleSimulation* sim = simulation_;
  if (unseenRoot_ && sim) {
    // Switched off from outside while running unseen: its steps so far are played first, unless
    // the whole effect is going away, when nobody can look at it again.
    ParticleSystem& root = *unseenRoot_;
    if (root.destroyRequested() || root.gameObject().destroyRequested()) {
      sim->Forget(root);
    } else {
      sim->CatchUp(root, sim->StepsDue(root));
    }
  }
  if (sim) sim->SetOn(*this, false);
}

void ParticleSystem::OnAttach() {
  Runtime& rt = Runtime::Current();
  simulation_ = &rt.System<ParticleSimulation>();
  simulation_->Add(*this);
  rt.System<RenderRegistry>().AddParticles(this);
}

void ParticleSystem::OnDetach() {
  Runtime& rt = Runtime::Current();
  if (simulation_) simulation_->Remove(*this);
  simulation_ = nullptr;
  if (auto* reg = rt.FindSystem<RenderRegistry>()) reg->RemoveParticles(this);
}

// ---------------------------------------------------------------- the simulation

ParticleSimulation::ParticleSimulation() {
  steps_.assign(kSteps, 0.0f);
  wakes_.assign(kSteps, kNoSlot);
}

void ParticleSimulation::Add(ParticleSystem& ps) {
  ps.simulationIndex_ = static_cast<uint32_t>(systems_.size());
  systems_.push_back(&ps);
  // Room for every system made so far: switching them on and off, and running them unseen,
  // then never grows a list in the middle of play.
  if (running_.capacity() < systems_.size()) running_.reserve(systems_.capacity());
  if (unseen_.capacity() < systems_.size()) unseen_.reserve(systems_.capacity());
  if (joined_.capacity() < systems_.size()) joined_.reserve(systems_.capacity());
  if (mergeScratch_.capacity() < systems_.size()) mergeScratch_.reserve(systems_.capacity());
}

void ParticleSimulation::Remove(ParticleSystem& ps) {
  if (ps.unseenRoot_) Forget(*ps.unseenRoot_);
  SetOn(ps, false);
  const size_t i = ps.simulationIndex_;
  if (i >= systems_.size() || systems_[i] != &ps) return;
  // Left as a hole and closed up later: a pool going away all at once costs one pass.
  systems_[i] = nullptr;
  ++holes_;
}

void ParticleSimulation::SetOn(ParticleSystem& ps, bool on) {
  const size_t i = ps.simulationIndex_;
  if (i >= systems_.size() || systems_[i] != &ps) return;
  ps.on_ = on;
  Walk(ps, on && !ps.unseenRoot_);
}

void ParticleSimulation::Walk(ParticleSystem& ps, bool walked) {
  const size_t i = ps.simulationIndex_;
  if (walked == (ps.runningSlot_ != ParticleSystem::kNotRunning)) return;
  if (!walked) {
    running_[ps.runningSlot_] = nullptr;
    ps.runningSlot_ = ParticleSystem::kNotRunning;
    ++runningHoles_;
    return;
  }
  ps.runningSlot_ = static_cast<uint32_t>(running_.size());
  if (!running_.empty() && running_.back() && running_.back()->simulationIndex_ > i) {
    runningUnsorted_ = true;
  }
  running_.push_back(&ps);
  // The walk steps a system switched on after the one it is at in this very frame, as it would
  // meet it in the order they were made.
  if (walking_ && i > cursor_) joined_.push_back(&ps);
}

void ParticleSimulation::Compact() {
  size_t w = 0;
  for (size_t i = 0; i < systems_.size(); ++i) {
    if (!systems_[i]) continue;
    systems_[w] = systems_[i];
    systems_[w]->simulationIndex_ = static_cast<uint32_t>(w);
    ++w;
  }
  systems_.resize(w);
  holes_ = 0;
}

void ParticleSimulation::TidyRunning() {
  if (!runningHoles_ && !runningUnsorted_) return;
  if (runningHoles_) {
    size_t w = 0;
    for (ParticleSystem* ps : running_) {
      if (ps) running_[w++] = ps;
    }
    running_.resize(w);
    runningHoles_ = 0;
  }
  if (runningUnsorted_) {
    // Runs already in order, side by side (the walk's list as it stood, then a pool's instances
    // switched on in the order they were made), merged pairwise until one is left: a colour
    // change switching on thousands of instances behind the effects already running costs a
    // pass or two, not a sort. Each system stands at its own index, so the order is the one any
    // sort would give.
    const auto before = [](const ParticleSystem* a, const ParticleSystem* b) {
      return a->simulationIndex_ < b->simulationIndex_;
    };
    const size_t n = running_.size();
    mergeScratch_.resize(n);
    for (;;) {
      size_t runs = 0;
      ParticleSystem** from = running_.data();
      ParticleSystem** to = mergeScratch_.data();
      for (size_t i = 0; i < n; ++runs) {
        size_t mid = i + 1;
        while (mid < n && !before(from[mid], from[mid - 1])) ++mid;
        size_t end = mid;
        while (end < n && (end == mid || !before(from[end], from[end - 1]))) ++end;
        std::merge(from + i, from + mid, from + mid, from + end, to + i, before);
        i = end;
      }
      running_.swap(mergeScratch_);
      if (runs <= 1) break;
    }
    runningUnsorted_ = false;
  }
  for (size_t k = 0; k < running_.size(); ++k) running_[k]->runningSlot_ = uint32_t(k);
}

void ParticleSystem::PrefetchParticles() const {
  const char* at = reinterpret_cast<const char*>(particles_.data());
  const char* end = reinterpret_cast<const char*>(particles_.data() + particles_.size());
  for (; at < end; at += 64) __builtin_prefetch(at);
}

namespace {

// The main camera and its view on the present screen; nullptr without a camera, when everything
// counts as seen.
const Camera* MainView(ViewVolume& view, Matrix4& viewProjection) {
  const Camera* cam = Camera::main();
  if (!cam) return nullptr;
  const Screen& screen = Screen::Current();
  const float aspect =
      static_cast<float>(screen.width()) / static_cast<float>(std::max(screen.height(), 1));
  viewProjection = cam->projectionMatrix(aspect) * cam->viewMatrix();
  view = ViewVolume::FromViewProjection(viewProjection);
  return cam;
}

float Largest(const MinMax& r) { return std::max(std::fabs(r.min), std::fabs(r.max)); }

// The most a curve over a life (0..1) can multiply by: between two keys a cubic Hermite stays
// within the larger end plus 4/27 of each tangent's reach across the span.
float CurveReach(const AnimationCurve& curve) {
  const std::vector<Keyframe>& keys = curve.keys();
  if (keys.empty()) return 1.0f;
  float most = 0.0f;
  for (size_t i = 0; i < keys.size(); ++i) {
    most = std::max(most, std::fabs(keys[i].value));
    if (i + 1 == keys.size()) break;
    const Keyframe& a = keys[i];
    const Keyframe& b = keys[i + 1];
    const float span = std::fabs(b.time - a.time);
    const float bend = (4.0f / 27.0f) * span * (std::fabs(a.outTangent) + std::fabs(b.inTangent));
    most = std::max(most, std::max(std::fabs(a.value), std::fabs(b.value)) + bend);
  }
  return most * 1.01f + 0.01f;
}

}  // namespace

size_t ParticleSimulation::Members(ParticleSystem& root, ParticleSystem** out,
                                   size_t capacity) const {
  size_t n = 0;
  out[n++] = &root;
  for (ParticleSystem* c : root.ChildSystems()) {
    if (c->unseenRoot_ != &root || n == capacity) continue;
    out[n++] = c;
  }
  SmallStableSort(out + 1, out + n, [](const ParticleSystem* a, const ParticleSystem* b) {
    return a->simulationIndex_ < b->simulationIndex_;
  });
  return n;
}

uint64_t ParticleSimulation::StepsDue(const ParticleSystem& root) const {
  // In the middle of the late phase's walk, an effect the walk has not reached yet still waits
  // for this frame's step.
  if (walking_ && steppedNow_ && root.simulationIndex_ > cursor_) return stepCount_ - 1;
  return stepCount_;
}

bool ParticleSimulation::TryRunUnseen(ParticleSystem& root, const Camera& camera,
                                      const ViewVolume& view) {
  constexpr size_t kMost = 32;
  if (!root.SeedKnown()) return false;
  ParticleSystem* members[kMost];
  size_t n = 0;
  members[n++] = &root;
  for (ParticleSystem* c : root.ChildSystems()) {
    if (!c->on_ || !c->isActiveAndEnabled()) continue;
    if (n == kMost || c->simulationIndex_ < root.simulationIndex_ || c->unseenRoot_) return false;
    members[n++] = c;
  }
  // A one-shot burst in the world, just played, by systems that have drawn before.
  using PS = ParticleSystem;
  for (size_t k = 0; k < n; ++k) {
    const PS& ps = *members[k];
    if (ps.simulationSpace != PS::SimulationSpace::World || ps.looping || ps.rateOverTime != 0.0f ||
        ps.startDelay != 0.0f || !ps.emitting_ || ps.time_ != 0.0f || ps.delayLeft_ != 0.0f ||
        ps.emitCarry_ != 0.0f || !ps.particles_.empty() || !ps.finishPending_ ||
        ps.destroyRequested()) {
      return false;
    }
    const bool stopsQuietly = ps.stopAction == PS::StopAction::None ||
                              (k == 0 && ps.stopAction == PS::StopAction::Disable);
    if (!stopsQuietly) return false;
    int most = 0;
    for (const ParticleBurst& b : ps.bursts) {
      if (b.time != 0.0f || b.cycles > 1) return false;
      most += std::max(0, std::max(b.count, b.maxCount));
      if (!ps.SeedKnown() && (b.count > 0 || b.maxCount > b.count)) return false;
    }
    if (most > ps.maxParticles) return false;
  }
  // No system of its own above it: the effect is all there is to it. Looked at again only when
  // the tree it hangs in changed.
  const Transform* top = root.transform().parent();
  while (top && top->parent()) top = top->parent();
  const GameObject* topObject = top ? &top->gameObject() : nullptr;
  if (!root.aboveKnown_ || root.aboveTop_ != topObject ||
      (topObject && root.aboveVersion_ != topObject->branchVersion())) {
    root.aboveKnown_ = true;
    root.aboveTop_ = topObject;
    root.aboveVersion_ = topObject ? topObject->branchVersion() : 0;
    const Transform* parent = root.transform().parent();
    root.systemAbove_ = parent && SystemAtOrAbove(*parent, *topObject);
  }
  if (root.systemAbove_) return false;

  // Where its particles can get to before they die.
  Vector3 center(0.0f);
  float radius = 0.0f, end = 0.0f;
  for (size_t k = 0; k < n; ++k) {
    PS& ps = *members[k];
    PS::Placing at;
    const PS::EmitPlace& place = at.Get(ps);
    ps.unseenPlace_ = place;
    const Vector3 c(place.world[3]);
    if (k == 0) center = c;
    float extent = 0.0f;
    switch (ps.shape.type) {
      case PS::ShapeType::Point:
        break;
      case PS::ShapeType::Box:
        extent = 0.5f * glm::length(ps.shape.boxSize);
        break;
      default:
        extent = std::fabs(ps.shape.radius);
        break;
    }
    const float life = std::max(0.001f, Largest(ps.startLifetime));
    const float s = std::fabs(place.scale);
    const float fall = kGravity * std::fabs(ps.gravityModifier);
    const float travel = (Largest(ps.startSpeed) * s + fall * life) * life;
    const float size = Largest(ps.startSize) * s * CurveReach(ps.sizeOverLifetime);
    radius = std::max(radius, glm::length(c - center) + extent * s + travel + size);
    end = std::max(end, std::max(life, ps.duration));
  }
  if (!std::isfinite(radius) || !std::isfinite(center.x) || !std::isfinite(center.y) ||
      !std::isfinite(center.z) || !std::isfinite(end)) {
    return false;
  }
  if (view.Sees(center, radius)) return false;

  Unseen u;
  u.root = &root;
  u.from = stepCount_ - 1;  // this frame's step, which emits
  u.clockStep = u.from;
  u.age = 0.0f;
  // Every particle has died, and emission ended, once their age (as each adds it up) reaches
  // this: their longest life, with room for rounding.
  u.end = end * 1.001f + 1e-4f;
  u.center = center;
  u.radius = radius;
  u.out.Record(camera, view, center, radius);
  // Out of the walk while it runs unseen: the frames look at its entry alone.
  for (size_t k = 0; k < n; ++k) {
    members[k]->unseenRoot_ = &root;
    Walk(*members[k], false);
  }
  root.unseenSlot_ = static_cast<uint32_t>(unseen_.size());
  unseen_.push_back(u);
  ++unseenStarts_;
  Wake(root.unseenSlot_, NextLook(u, double(u.out.margin), u.from));
  return true;
}

bool ParticleSimulation::SystemAtOrAbove(const Transform& t, const GameObject& top) {
  AboveAsked& a = aboveAsked_;
  if (a.known && a.from == &t && a.top == &top && a.version == top.branchVersion()) {
    return a.system;
  }
  a = {&t, &top, top.branchVersion(), false, true};
  for (const Transform* at = &t; at && !a.system; at = at->parent()) {
    a.system = at->gameObject().GetComponent<ParticleSystem>() != nullptr;
  }
  return a.system;
}

void ParticleSimulation::Forget(ParticleSystem& root) {
  if (root.unseenRoot_ != &root) return;
  ParticleSystem* members[32];
  const size_t n = Members(root, members, 32);
  Forget(root, members, n, true);
}

void ParticleSimulation::Forget(ParticleSystem& root, ParticleSystem* const* members, size_t n,
                                bool rejoin) {
  for (size_t k = 0; k < n; ++k) {
    members[k]->unseenRoot_ = nullptr;
    if (rejoin) Walk(*members[k], members[k]->on_);
  }
  const uint32_t slot = root.unseenSlot_;
  if (slot < unseen_.size() && unseen_[slot].root == &root) {
    Unwake(slot);
    const uint32_t last = static_cast<uint32_t>(unseen_.size() - 1);
    if (slot != last) {
      // The last one moves into its place, and its neighbours in its look's list with it.
      const bool waits = unseen_[last].waits;
      if (waits) Unwake(last);
      unseen_[slot] = unseen_.back();
      unseen_[slot].root->unseenSlot_ = slot;
      if (waits) Wake(slot, unseen_[slot].wake);
    }
    unseen_.pop_back();
  }
}

void ParticleSimulation::Wake(uint32_t slot, uint64_t look) {
  Unseen& u = unseen_[slot];
  if (u.waits) Unwake(slot);
  // Never further ahead than the kept steps: a list for each look number modulo kSteps.
  u.wake = std::min(look, looks_ + kSteps - 1);
  u.waits = true;
  uint32_t& head = wakes_[u.wake % kSteps];
  u.before = kNoSlot;
  u.after = head;
  if (head != kNoSlot) unseen_[head].before = slot;
  head = slot;
}

void ParticleSimulation::Unwake(uint32_t slot) {
  Unseen& u = unseen_[slot];
  if (!u.waits) return;
  u.waits = false;
  if (u.before != kNoSlot) {
    unseen_[u.before].after = u.after;
  } else {
    wakes_[u.wake % kSteps] = u.after;
  }
  if (u.after != kNoSlot) unseen_[u.after].before = u.before;
}

void ParticleSimulation::CatchUp(ParticleSystem& root, uint64_t through) {
  if (root.unseenRoot_ != &root || root.settling_) return;
  // Certainly over by then: its end state, without its steps.
  Unseen& u = unseen_[root.unseenSlot_];
  Age(u, through);
  if (u.dead && through > u.deadStep + 1) {
    Finish(root, through);
    return;
  }
  root.settling_ = true;
  ParticleSystem* members[32];
  const size_t n = Members(root, members, 32);
  const uint64_t from = UnseenOf(root).from;
  root.settling_ = false;
  Forget(root);
  // Step by step, each system in its turn, as the walk would have stepped them; once the root
  // has switched its object off, none of them steps again.
  bool over = false;
  for (uint64_t j = from; j < through && !over; ++j) {
    const float dt = steps_[j % kSteps];
    for (size_t k = 0; k < n && !over; ++k) {
      ParticleSystem& ps = *members[k];
      over = ps.Step(dt, j == from ? &ps.unseenPlace_ : nullptr) && k == 0;
    }
  }
}

void ParticleSimulation::Finish(ParticleSystem& root, uint64_t through) {
  ParticleSystem* members[32];
  const size_t n = Members(root, members, 32);
  const uint64_t from = UnseenOf(root).from;
  // Back into the walk only once its stop action has run: one that switches the effect off
  // (a pool's instance going back) takes it out of the walk again at once.
  Forget(root, members, n, false);
  for (size_t k = 0; k < n; ++k) {
    ParticleSystem& ps = *members[k];
    // Its draws, as the emitting step draws them (a burst's count, then each particle's), and
    // its clock as its steps would have moved it; its particles have all died.
    const uint64_t each = ps.DrawsPerParticle();
    const auto skip = [&](int count) {
      if (count > 0) ps.SkipDraws(uint64_t(count) * each);
    };
    // Once it has stopped emitting, a step draws nothing and leaves its clock where it stands.
    if (from < through && ps.emitting_) ps.EmitDue(steps_[from % kSteps], skip);
    // After the step that emits, a burst at the start with no rate draws nothing more: its
    // steps only move its clock, which the same steps move the same way from the same state, so
    // a great many effects ending together (a colour change) work it out once.
    bool quiet = !ps.looping && ps.rateOverTime == 0.0f && ps.time_ > 0.0f;
    for (const ParticleBurst& b : ps.bursts) quiet = quiet && b.time <= 0.0f && b.cycles <= 1;
    ClockReplay key;
    if (quiet && from + 1 < through && ps.emitting_) {
      key.from = from + 1;
      key.through = through;
      key.duration = ps.duration;
      key.time = ps.time_;
      key.delayLeft = ps.delayLeft_;
      key.emitCarry = ps.emitCarry_;
      if (clockReplay_.known && clockReplay_.Same(key)) {
        ps.time_ = clockReplay_.endTime;
        ps.delayLeft_ = clockReplay_.endDelayLeft;
        ps.emitCarry_ = clockReplay_.endEmitCarry;
        ps.emitting_ = clockReplay_.endEmitting;
        continue;
      }
    }
    for (uint64_t j = from + 1; j < through && ps.emitting_; ++j) {
      ps.EmitDue(steps_[j % kSteps], skip);
    }
    if (quiet && key.through != 0) {
      clockReplay_ = key;
      clockReplay_.known = true;
      clockReplay_.endTime = ps.time_;
      clockReplay_.endDelayLeft = ps.delayLeft_;
      clockReplay_.endEmitCarry = ps.emitCarry_;
      clockReplay_.endEmitting = ps.emitting_;
    }
  }
  for (size_t k = 0; k < n; ++k) {
    ParticleSystem& ps = *members[k];
    ps.particles_.clear();
    ps.finishPending_ = false;
  }
  root.RunStopAction();
  for (size_t k = 0; k < n; ++k) {
    ParticleSystem& ps = *members[k];
    if (!ps.unseenRoot_) Walk(ps, ps.on_);
  }
}

bool ParticleSimulation::ClockReplay::Same(const ClockReplay& o) const {
  const auto bits = [](float v) {
    uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
  };
  return from == o.from && through == o.through && bits(duration) == bits(o.duration) &&
         bits(time) == bits(o.time) && bits(delayLeft) == bits(o.delayLeft) &&
         bits(emitCarry) == bits(o.emitCarry);
}

void ParticleSimulation::Age(Unseen& u, uint64_t played) {
  // The age its particles have reached by the steps played so far.
  if (u.clockStep + 1 >= played) return;
  // Effects that began on the same step add up the same steps: the sum one of them reached
  // through this look is theirs too, and unless it reaches an effect's end, none of the partial
  // sums before it did.
  const uint64_t target = played - 1;
  if (ageKnown_.known && ageKnown_.from == u.from && ageKnown_.clockStep == target &&
      u.clockStep <= target && (u.dead || ageKnown_.age < u.end)) {
    u.clockStep = target;
    u.age = ageKnown_.age;
    return;
  }
  while (u.clockStep + 1 < played) {
    ++u.clockStep;
    u.age += steps_[u.clockStep % kSteps];
    if (!u.dead && u.age >= u.end) {
      u.dead = true;
      u.deadStep = u.clockStep;
    }
  }
  ageKnown_ = {u.from, u.clockStep, u.age, true};
}

bool ParticleSimulation::Track(const Camera* camera, const CameraTravel& travel) {
  // The least an effect's wait allows for each look: a camera that walks and turns a little, and
  // a frame of a slow screen.
  constexpr double kLeastTurn = 1e-3, kLeastMove = 0.05, kLeastStep = 1e-4;
  ++looks_;
  bool all = camera != trackCamera_ || (camera && travel.settings != trackTravel_.settings) ||
             stepCount_ - trackSteps_ > 1;
  double turn = 0.0, move = 0.0, step = 0.0;
  if (!all && camera) {
    turn = travel.turned - trackTravel_.turned;
    move = travel.moved - trackTravel_.moved;
  }
  for (uint64_t j = trackSteps_; j < stepCount_; ++j)
    step = std::max(step, double(steps_[j % kSteps]));
  if (!(turn <= turnBound_) || !(move <= moveBound_) || !(step <= stepBound_)) all = true;
  // Twice the most of the last look (for the clock, whose steps change little, a quarter more, or
  // the step itself when it was the last look's too: a clock of equal steps needs no room), or
  // a little less than before: a bound that shrinks only wakes effects sooner. One that grows
  // would let the looks ahead turn, travel or step further than the waits filed under it allow,
  // so it looks at them all, which files each again under the grown bound; it grows with room to
  // spare (half as much again), so that a camera moving steadily, a little faster now and then,
  // does not grow it look after look.
  const double keep = unseen_.empty() ? 0.0 : 0.99;
  if (std::isfinite(turn) && std::isfinite(move) && std::isfinite(step)) {
    const auto bound = [&](double& b, double least, double wanted) {
      if (wanted > b) {
        all = true;
        b = std::max(least, 1.5 * wanted);
      } else {
        b = std::max({least, wanted, b * keep});
      }
    };
    bound(turnBound_, kLeastTurn, 2.0 * turn);
    bound(moveBound_, kLeastMove, 2.0 * move);
    bound(stepBound_, kLeastStep, step == lastStep_ ? step : 1.25 * step);
  }
  trackCamera_ = camera;
  trackTravel_ = travel;
  trackSteps_ = stepCount_;
  lastStep_ = step;
  return all;
}

uint64_t ParticleSimulation::NextLook(const Unseen& u, double left, uint64_t played) const {
  // Each look plays at most one more step: the kept step lengths fill up no sooner than this.
  double looks = double(kSteps - 3 - (played - u.from));
  // Each look turns the camera by at most turnBound_ and moves it by at most moveBound_.
  if (left < std::numeric_limits<double>::infinity()) {
    const double per = turnBound_ * double(u.out.distance) + moveBound_;
    looks = std::min(looks, left > 0.0 ? std::floor(0.999 * left / per) : 0.0);
  }
  if (u.dead) {
    looks = 0.0;
  } else {
    // Each step adds at most stepBound_ to the age, and the sum its rounding over the kept steps.
    const double end = double(u.end);
    const double toGo = end - double(u.age) - 3e-4 * std::fabs(end) - 1e-6;
    looks = std::min(looks, toGo > 0.0 ? std::floor(toGo / stepBound_) : 0.0);
  }
  if (!(looks > 0.0)) looks = 0.0;
  return looks_ + uint64_t(looks) + 1;
}

uint64_t ParticleSimulation::FinishLook() {
  // An effect that is over stays over: it waits for the first later look with room for it.
  if (finishLook_ <= looks_) {
    finishLook_ = looks_ + 1;
    finishesThere_ = 0;
  }
  if (finishesThere_ == kFinishesPerLook) {
    ++finishLook_;
    finishesThere_ = 0;
  }
  ++finishesThere_;
  return finishLook_;
}

void ParticleSimulation::LookAtUnseen(const Camera* camera, const ViewVolume* view,
                                      uint64_t played) {
  const CameraTravel travel = camera ? camera->travel() : CameraTravel{};
  if (Track(camera, travel)) {
    // Every effect is due now.
    for (uint32_t slot = 0; slot < unseen_.size(); ++slot) Wake(slot, looks_);
  }
  constexpr double kNoCamera = std::numeric_limits<double>::infinity();
  int finished = 0;
  uint32_t& due = wakes_[looks_ % kSteps];
  while (due != kNoSlot) {
    const uint32_t slot = due;
    Unwake(slot);
    Unseen& u = unseen_[slot];
    ParticleSystem& root = *u.root;
    Age(u, played);
    bool seen = false;
    double left = kNoCamera;
    if (camera) {
      if (u.out.Holds(*camera, travel)) {
        left = double(u.out.margin) - ((travel.turned - u.out.at.turned) * double(u.out.distance) +
                                       (travel.moved - u.out.at.moved));
      } else {
        seen = view->Sees(u.center, u.radius);
        if (!seen) {
          u.out.Record(*camera, *view, u.center, u.radius);
          left = double(u.out.margin);
        }
      }
    }
    const bool over = u.dead && played > u.deadStep + 1;
    if (seen || played - u.from >= kSteps - 2) {
      CatchUp(root, played);
    } else if (over && finished < kFinishesPerLook) {
      // Its root has looked at its children's end one step later: certainly over by now. When a
      // great many end at once (a burst on every dumbbell), they take their end states a few
      // hundred a frame, in turn: nobody sees when (nothing of one that is over shows, and a pool
      // brings its instances up to date before it looks for an idle one).
      Finish(root, played);
      ++finished;
    } else {
      Wake(slot, over ? FinishLook() : NextLook(u, left, played));
      continue;
    }
    // Gone from the list; should it still stand there, it is looked at again next time.
    if (slot < unseen_.size() && unseen_[slot].root == &root) {
      Wake(slot, looks_ + 1);
    }
  }
}

void ParticleSimulation::OnLatePhase() {
  if (holes_) Compact();
  TidyRunning();
  float dt = Time::deltaTime();
  steppedNow_ = dt > 0.0f;
  if (steppedNow_) steps_[stepCount_++ % kSteps] = dt;

  ViewVolume view;
  bool viewKnown = false;
  if (!unseen_.empty()) {
    lateCamera_ = MainView(view, lateView_);
    viewKnown = true;
    // The steps before this frame's: those an unseen effect has had while nobody looked.
    LookAtUnseen(lateCamera_, &view, stepCount_ - (steppedNow_ ? 1 : 0));
  } else {
    // Nothing runs unseen: the view is worked out only for a burst that may begin to. The
    // camera's moves are still measured, look by look.
    lateCamera_ = Camera::main();
    lateView_ = Matrix4(0.0f);
    Track(lateCamera_, lateCamera_ ? lateCamera_->travel() : CameraTravel{});
  }

  // With thousands of effects playing at once (a burst on every dumbbell of a long course) a
  // step waits on memory more than it computes: each system's particles lie apart from the
  // others'. Asking for the next systems and their particles ahead overlaps those waits.
  // A burst just played is looked at where it stands (its object, its transform, its child
  // systems) before it may run unseen: with many to walk, those are asked for ahead too (a few
  // lie in the caches anyway).
  constexpr size_t kSystemsAhead = 8, kObjectsAhead = 4, kParticlesAhead = 2, kMany = 128;
  // By index: a stop action may show or hide objects, never add or remove systems.
  walking_ = true;
  joined_.clear();
  size_t nextJoined = 0;
  const size_t count = running_.size();
  const bool many = count >= kMany;
  for (size_t i = 0; i < count || nextJoined < joined_.size();) {
    ParticleSystem* ps = nullptr;
    // The next in the order they were made, of those walked and those switched on since.
    const bool fromJoined = nextJoined < joined_.size() &&
                            (i >= count || !running_[i] ||
                             joined_[nextJoined]->simulationIndex_ < running_[i]->simulationIndex_);
    if (fromJoined) {
      ps = joined_[nextJoined++];
      if (ps->runningSlot_ == ParticleSystem::kNotRunning) continue;
    } else {
      if (many && i + kSystemsAhead < count && running_[i + kSystemsAhead]) {
        running_[i + kSystemsAhead]->PrefetchEffect(0);
      }
      if (i + kObjectsAhead < count && running_[i + kObjectsAhead]) {
        const ParticleSystem& next = *running_[i + kObjectsAhead];
        __builtin_prefetch(&next);
        if (many) {
          __builtin_prefetch(&next.gameObject());
          if (next.JustPlayed()) next.PrefetchEffect(1);
        }
      }
      if (i + kParticlesAhead < count && running_[i + kParticlesAhead]) {
        const ParticleSystem& next = *running_[i + kParticlesAhead];
        next.PrefetchParticles();
        if (many && next.JustPlayed()) next.PrefetchEffect(2);
      }
      ps = running_[i++];
    }
    if (!ps) continue;
    cursor_ = ps->simulationIndex_;
    if (!ps->isActiveAndEnabled() || ps->destroyRequested()) continue;
    if (ps->unseenRoot_) continue;  // its effect runs unseen
    if (steppedNow_ && lateCamera_ && ps->JustPlayed()) {
      if (!viewKnown) {
        MainView(view, lateView_);
        viewKnown = true;
      }
      if (TryRunUnseen(*ps, *lateCamera_, view)) continue;
    }
    ps->Step(dt, nullptr);
  }
  walking_ = false;
  joined_.clear();
}

void ParticleSimulation::OnEndOfFrame() {
  if (unseen_.empty()) return;
  // The frame may have ended with another camera, or this one elsewhere (a scene built anew):
  // what it sees now is drawn.
  ViewVolume view;
  Matrix4 now(0.0f);
  const Camera* camera = MainView(view, now);
  if (camera == lateCamera_ && (!camera || now == lateView_)) return;
  LookAtUnseen(camera, &view, stepCount_);
}

void ParticleSystem::SettleUnseen() const {
  ParticleSystem& root = *unseenRoot_;
  if (ParticleSimulation* sim = simulation_) sim->CatchUp(root, sim->StepsDue(root));
}

}  // namespace engine
