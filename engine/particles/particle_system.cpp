#include "engine/particles/particle_system.h"

#include <algorithm>
#include <cmath>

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

float ParticleSystem::Random01() {
  if (!seeded_) {
    uint32_t seed = randomSeed != 0 ? randomSeed : NextAutoSeed();
    rng_ = uint64_t(seed) * 0x9E3779B97F4A7C15ull + 0x14057B7EF767814Full;
    seeded_ = true;
  }
  // PCG32 (XSH RR).
  uint64_t old = rng_;
  rng_ = old * 6364136223846793005ull + 1442695040888963407ull;
  uint32_t xorshifted = uint32_t(((old >> 18u) ^ old) >> 27u);
  uint32_t rot = uint32_t(old >> 59u);
  uint32_t r = (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
  return float(r >> 8) * (1.0f / 16777216.0f);
}

float ParticleSystem::Pick(const MinMax& r) {
  if (r.min == r.max) return r.min;
  return r.min + (r.max - r.min) * Random01();
}

// ---------------------------------------------------------------- control

const std::vector<ParticleSystem*>& ParticleSystem::ChildSystems() const {
  // Asked every frame while the children play on; found again only when objects changed.
  const uint64_t version = GameObject::structureVersion();
  if (childrenFound_ && childrenVersion_ == version) return children_;
  childrenFound_ = true;
  childrenVersion_ = version;
  children_.clear();
  gameObject().GetComponentsInChildren<ParticleSystem>(children_, true);
  children_.erase(std::remove(children_.begin(), children_.end(), this), children_.end());
  return children_;
}

void ParticleSystem::Reserve() {
  particles_.reserve(size_t(std::max(0, maxParticles)));
  for (ParticleSystem* c : ChildSystems()) {
    c->particles_.reserve(size_t(std::max(0, c->maxParticles)));
    c->ChildSystems();
  }
}

void ParticleSystem::Play(bool withChildren) {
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
  emitting_ = false;
  if (behavior == StopBehavior::StopEmittingAndClear) particles_.clear();
  if (withChildren) {
    for (ParticleSystem* c : ChildSystems()) c->Stop(false, behavior);
  }
}

void ParticleSystem::Clear(bool withChildren) {
  particles_.clear();
  if (withChildren) {
    for (ParticleSystem* c : ChildSystems()) c->Clear(false);
  }
}

bool ParticleSystem::IsAlive(bool withChildren) const {
  if (isPlaying()) return true;
  if (withChildren) {
    for (ParticleSystem* c : ChildSystems()) {
      if (c->isPlaying()) return true;
    }
  }
  return false;
}

void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count; ++i) EmitOne();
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

void ParticleSystem::EmitOne() {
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
    float s = hierarchyScale();
    p.position = Vector3(transform().localToWorldMatrix() * Vector4(pos, 1.0f));
    p.velocity = transform().rotation() * dir * (speed * s);
    p.size *= s;
  } else {
    p.position = pos;
    p.velocity = dir * speed;
  }
  particles_.push_back(p);
}

// ---------------------------------------------------------------- simulation

void ParticleSystem::Simulate(float dt) {
  if (!(dt > 0.0f)) return;

  // Age and move what is alive.
  Vector3 gravity(0.0f, -kGravity * gravityModifier, 0.0f);
  if (simulationSpace == SimulationSpace::Local && gravityModifier != 0.0f) {
    float s = hierarchyScale();
    gravity = glm::inverse(transform().rotation()) * gravity / (s > 0.0f ? s : 1.0f);
  }
  float keep = drag > 0.0f ? std::max(0.0f, 1.0f - drag * dt) : 1.0f;
  for (size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      p = particles_.back();
      particles_.pop_back();
      continue;
    }
    p.velocity = (p.velocity + gravity * dt) * keep;
    p.position += p.velocity * dt;
    p.rotation += p.rotationSpeed * dt;
    ++i;
  }

  // Emit over this step's share of the play.
  if (emitting_) {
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
          if (bt >= a && (bt < b || (last && bt <= b))) {
            int n = burst.count;
            if (burst.maxCount > burst.count) {
              n += int(Random01() * float(burst.maxCount - burst.count + 1));
              n = std::min(n, burst.maxCount);
            }
            Emit(n);
          }
        }
      }
      emitCarry_ += rateOverTime * span;
      if (emitCarry_ >= 1.0f) {
        int n = int(emitCarry_);
        emitCarry_ -= float(n);
        Emit(n);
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

  if (finishPending_ && !emitting_ && particles_.empty()) {
    if (stopAction == StopAction::None) {
      finishPending_ = false;
    } else if (!IsAlive(true)) {
      finishPending_ = false;
      RunStopAction();
    }
  }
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

bool ParticleSystem::visible() const { return !particles_.empty() && isActiveAndEnabled(); }

// ---------------------------------------------------------------- lifecycle

void ParticleSystem::OnEnable() {
  if (auto* sim = Runtime::Current().FindSystem<ParticleSimulation>()) sim->SetOn(*this, true);
  if (playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
  if (auto* sim = Runtime::Current().FindSystem<ParticleSimulation>()) sim->SetOn(*this, false);
}

void ParticleSystem::OnAttach() {
  Runtime& rt = Runtime::Current();
  rt.System<ParticleSimulation>().Add(*this);
  rt.System<RenderRegistry>().AddParticles(this);
}

void ParticleSystem::OnDetach() {
  Runtime& rt = Runtime::Current();
  if (auto* sim = rt.FindSystem<ParticleSimulation>()) sim->Remove(*this);
  if (auto* reg = rt.FindSystem<RenderRegistry>()) reg->RemoveParticles(this);
}

void ParticleSimulation::Add(ParticleSystem& ps) {
  ps.simulationIndex_ = static_cast<uint32_t>(systems_.size());
  systems_.push_back(&ps);
  on_.push_back(0);
}

void ParticleSimulation::Remove(ParticleSystem& ps) {
  const size_t i = ps.simulationIndex_;
  if (i >= systems_.size() || systems_[i] != &ps) return;
  // Left as a hole and closed up later: a pool going away all at once costs one pass.
  systems_[i] = nullptr;
  on_[i] = 0;
  ++holes_;
}

void ParticleSimulation::SetOn(const ParticleSystem& ps, bool on) {
  const size_t i = ps.simulationIndex_;
  if (i < systems_.size() && systems_[i] == &ps) on_[i] = on ? 1 : 0;
}

void ParticleSimulation::Compact() {
  size_t w = 0;
  for (size_t i = 0; i < systems_.size(); ++i) {
    if (!systems_[i]) continue;
    systems_[w] = systems_[i];
    on_[w] = on_[i];
    systems_[w]->simulationIndex_ = static_cast<uint32_t>(w);
    ++w;
  }
  systems_.resize(w);
  on_.resize(w);
  holes_ = 0;
}

void ParticleSystem::PrefetchParticles() const {
  const char* at = reinterpret_cast<const char*>(particles_.data());
  const char* end = reinterpret_cast<const char*>(particles_.data() + particles_.size());
  for (; at < end; at += 64) __builtin_prefetch(at);
}

void ParticleSimulation::OnLatePhase() {
  if (holes_) Compact();
  float dt = Time::deltaTime();
  // With thousands of effects playing at once (a burst on every dumbbell of a long course) a
  // step waits on memory more than it computes: each system's particles lie apart from the
  // others'. Asking for the next systems and their particles ahead overlaps those waits.
  constexpr size_t kObjectsAhead = 4, kParticlesAhead = 2;
  // By index: a stop action may show or hide objects, never add or remove systems.
  for (size_t i = 0; i < systems_.size(); ++i) {
    if (i + kObjectsAhead < systems_.size() && on_[i + kObjectsAhead]) {
      __builtin_prefetch(systems_[i + kObjectsAhead]);
    }
    if (i + kParticlesAhead < systems_.size() && on_[i + kParticlesAhead]) {
      systems_[i + kParticlesAhead]->PrefetchParticles();
    }
    if (!on_[i]) continue;
    ParticleSystem* ps = systems_[i];
    if (ps && ps->isActiveAndEnabled() && !ps->destroyRequested()) ps->Simulate(dt);
  }
}

}  // namespace engine
