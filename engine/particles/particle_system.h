#pragma once
// Particle systems: camera-facing quads emitted from a shape in bursts and at a rate, each
// living a while, moving with a start speed, gravity and drag, and changing size and colour over
// its life. Particle systems on the objects below a system are its child systems: Play, Stop and
// Clear reach them too (withChildren), and a system counts as alive while any of them is.
//
// A non-looping system plays for `duration`, stops emitting, and is finished once its last
// particle (and every child system's) has died; its stop action then runs once. StopAction::
// Disable switches its own scene object off, which is how pooled effects go back to their pool.
//
// Simulation runs late in the frame (after the late steps) with the scaled frame time, so a time
// scale of 0 freezes every effect. Each system draws its random numbers from its own generator,
// so effects never disturb the game's shared random sequence.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/curve.h"
#include "engine/math/math.h"
#include "engine/particles/gradient.h"
#include "engine/render/model.h"

namespace engine {

// A value picked at random between two ends for each particle (equal ends: a constant).
struct MinMax {
  float min = 0.0f;
  float max = 0.0f;
  constexpr MinMax() = default;
  constexpr MinMax(float v) : min(v), max(v) {}  // NOLINT: a constant reads like a number
  constexpr MinMax(float lo, float hi) : min(lo), max(hi) {}
};

// A burst of `count` particles (a random count in [count, maxCount] when maxCount > count) at
// `time` seconds into the play, repeated `cycles` times `interval` seconds apart.
struct ParticleBurst {
  float time = 0.0f;
  int count = 10;
  int maxCount = 0;
  int cycles = 1;
  float interval = 0.1f;
};

class ParticleSystem : public Behaviour, public ParticleDrawSource {
 public:
  enum class SimulationSpace { Local, World };
  enum class StopAction { None, Disable, Destroy, Callback };
  enum class StopBehavior { StopEmitting, StopEmittingAndClear };
  enum class ShapeType {
    Point,       // from the origin in the shape's direction (+z), spread by `angle`
    Sphere,      // from inside a sphere, outward
    Hemisphere,  // from inside the upper half (+y) of a sphere, outward
    Cone,        // from a disc of `radius` across +z, opening by `angle` degrees
    Circle,      // from a ring of `radius` in the xz plane, outward along it
    Box,         // from inside a box, along +z spread by `angle`
  };

  struct Shape {
    ShapeType type = ShapeType::Cone;
    float radius = 0.5f;
    float angle = 25.0f;  // degrees from the shape's axis
    Vector3 boxSize{1.0f};
    Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};  // turns the shape's +z (Point, Cone, Box)
    bool randomDirection = false;                 // ignore the shape's direction
  };

  // ---- main settings ----
  float duration = 1.0f;
  bool looping = false;
  float startDelay = 0.0f;
  MinMax startLifetime{1.0f};
  MinMax startSpeed{5.0f};
  MinMax startSize{0.5f};
  MinMax startRotation{0.0f, 0.0f};  // degrees
  Color startColor = Color::White();
  Color startColor2 = Color::White();  // each particle's colour is between the two
  float gravityModifier = 0.0f;        // multiples of 9.81 units/s^2, downward in the world
  float drag = 0.0f;                   // fraction of speed lost per second
  MinMax rotationSpeed{0.0f};          // degrees per second
  SimulationSpace simulationSpace = SimulationSpace::Local;
  bool playOnAwake = false;  // plays whenever its object is shown
  int maxParticles = 500;
  StopAction stopAction = StopAction::None;
  std::function<void()> onStopped;  // StopAction::Callback

  // ---- emission and shape ----
  float rateOverTime = 0.0f;  // particles per second while emitting
  std::vector<ParticleBurst> bursts;
  Shape shape;

  // ---- over the life of a particle (age / lifetime, 0..1) ----
  AnimationCurve sizeOverLifetime;  // multiplies the start size; empty keeps it
  Gradient colorOverLifetime;       // multiplies the start colour; empty keeps it

  // What the quads are drawn with; none draws soft round dots.
  std::shared_ptr<Material> material;
  // The largest a particle may look, as a share of the screen's height: nearer the camera than
  // that size allows, it is drawn smaller (0: no limit).
  float maxParticleSize = 0.0f;
  // 0 picks a seed of its own (different for each system, the same in every run).
  uint32_t randomSeed = 0;

  // ---- control ----
  // Starts emitting from the beginning of the play; does nothing to a system that is emitting.
  void Play(bool withChildren = true);
  // Makes room for maxParticles particles, and finds the child systems, of this system and its
  // children now, so that their first Play allocates nothing (effects made ahead of play).
  void Reserve();
  void Stop(bool withChildren = true, StopBehavior behavior = StopBehavior::StopEmitting);
  // Removes every particle at once; emission goes on.
  void Clear(bool withChildren = true);
  // Emits `count` particles now.
  void Emit(int count);

  bool isEmitting() const { return emitting_; }
  // Emitting, waiting out its start delay, or with particles alive.
  bool isPlaying() const { return emitting_ || !particles_.empty(); }
  bool isStopped() const { return !isPlaying(); }
  int particleCount() const { return int(particles_.size()); }
  float time() const { return time_; }
  bool IsAlive(bool withChildren = true) const;
  // The child systems (below this one, nearest first, hidden ones included).
  const std::vector<ParticleSystem*>& ChildSystems() const;

  // One step of `dt` seconds (the runtime calls it every frame with the scaled time).
  void Simulate(float dt);

  // ParticleDrawSource
  void CollectQuads(std::vector<ParticleQuad>& out) const override;
  const Material* quadMaterial() const override;
  bool visible() const override;
  float maxScreenSize() const override { return maxParticleSize; }

  void OnEnable() override;
  void OnDisable() override;

 protected:
  void OnAttach() override;
  void OnDetach() override;

 private:
  struct Particle {
    Vector3 position;
    Vector3 velocity;
    float age;
    float lifetime;
    float size;
    float rotation;
    float rotationSpeed;
    Color color;
  };

  friend class ParticleSimulation;
  uint32_t simulationIndex_ = 0;  // where it stands in the simulation's list
  // Asks the memory for this system's particles ahead of its step.
  void PrefetchParticles() const;

  float Random01();
  float Pick(const MinMax& r);
  void EmitOne();
  void RunStopAction();
  float hierarchyScale() const;

  std::vector<Particle> particles_;
  mutable std::vector<ParticleSystem*> children_;
  mutable uint64_t childrenVersion_ = 0;  // GameObject::structureVersion() when found
  mutable bool childrenFound_ = false;
  uint64_t rng_ = 0;
  bool seeded_ = false;
  bool emitting_ = false;
  bool finishPending_ = false;  // played since the last stop action
  float time_ = 0.0f;
  float delayLeft_ = 0.0f;
  float emitCarry_ = 0.0f;
};

// Steps every particle system that is enabled on an active object, late in the frame, in the
// order they were made. Systems switched off (a pool's idle instances) cost a byte each.
class ParticleSimulation : public Subsystem {
 public:
  void OnLatePhase() override;

 private:
  friend class ParticleSystem;
  void Add(ParticleSystem& ps);
  void Remove(ParticleSystem& ps);
  void SetOn(const ParticleSystem& ps, bool on);
  void Compact();

  std::vector<ParticleSystem*> systems_;  // in the order they were made; null where one has gone
  std::vector<uint8_t> on_;               // its OnEnable has run and its OnDisable not since
  size_t holes_ = 0;
};

}  // namespace engine
