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
//
// An effect nobody can see costs nothing until it is looked at (ParticleSimulation): a burst that
// starts out of the main camera's view runs unseen, and any look at it (the camera coming round
// to it, a question about its particles, a pool looking for an idle instance, Play, Stop and the
// rest) first plays its steps as they would have run, in the same order with the same draws; one
// that ends unseen takes its end state without its steps.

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

class ParticleSimulation;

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

  bool isEmitting() const {
    Settle();
    return emitting_;
  }
  // Emitting, waiting out its start delay, or with particles alive.
  bool isPlaying() const {
    Settle();
    return playing();
  }
  bool isStopped() const { return !isPlaying(); }
  int particleCount() const {
    Settle();
    return int(particles_.size());
  }
  float time() const {
    Settle();
    return time_;
  }
  bool IsAlive(bool withChildren = true) const;
  // The effect it belongs to is running unseen (its steps wait until it is looked at).
  bool runsUnseen() const { return unseenRoot_ != nullptr; }
  // Plays the steps an effect running unseen has not played yet: what every look at it does
  // first. Nothing for a system that is up to date.
  void Settle() const {
    if (unseenRoot_) SettleUnseen();
  }
  // The child systems (below this one, nearest first, hidden ones included).
  const std::vector<ParticleSystem*>& ChildSystems() const;
  // Asks the memory ahead for what handing this effect out and playing it reads (a colour change
  // hands out thousands in a row, each lying apart from the others): `near` 0 the system itself,
  // 1 its object, transform and child systems (the system itself read), 2 theirs.
  void PrefetchEffect(int near) const;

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
  // Where an emission places its particles: the transform as it stands for one step (World).
  struct EmitPlace {
    Matrix4 world{1.0f};
    Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float scale = 1.0f;
  };
  struct Placing {
    const EmitPlace* given = nullptr;  // taken when the step is played later
    EmitPlace place;
    bool known = false;
    const EmitPlace& Get(const ParticleSystem& ps);
  };
  // A particle's step moves its position and its rotation together, four floats at a time: each
  // stands beside what moves it.
  struct Particle {
    Vector3 position;
    float rotation;
    Vector3 velocity;
    float rotationSpeed;
    float age;
    float lifetime;
    float size;
    Color color;
  };

  friend class ParticleSimulation;
  // The runtime's simulation, from OnAttach to OnDetach (it goes only after every object):
  // switching a pool's instances on and off asks for it by the thousand.
  ParticleSimulation* simulation_ = nullptr;
  static constexpr uint32_t kNotRunning = 0xFFFFFFFFu;
  uint32_t simulationIndex_ = 0;        // where it stands in the simulation's list
  uint32_t runningSlot_ = kNotRunning;  // where it stands in the walk (switched on, in view)
  bool on_ = false;                     // its OnEnable has run and its OnDisable not since
  // Asks the memory for this system's particles ahead of its step.
  void PrefetchParticles() const;

  bool playing() const { return emitting_ || !particles_.empty(); }
  // Played and not stepped since: where a one-shot effect may begin to run unseen.
  bool JustPlayed() const {
    return emitting_ && time_ == 0.0f && finishPending_ && particles_.empty();
  }
  // A system without a seed of its own takes the next one the first time it draws: in the order
  // systems first draw, so those that have not drawn yet never run unseen.
  void Seed();
  bool SeedKnown() const { return seeded_ || randomSeed != 0; }
  float Random01();
  // Moves the generator on by `count` draws without making them.
  void SkipDraws(uint64_t count);
  // How many draws one EmitOne makes (with room for the particle).
  uint64_t DrawsPerParticle() const;
  float Pick(const MinMax& r);
  int BurstCount(const ParticleBurst& burst);
  void EmitOne(Placing& at);
  // One step of `dt` seconds; the emission placed by `place` when given. True when it ended by
  // switching its object off.
  bool Step(float dt, const EmitPlace* place);
  // The emission due over a step of `dt` (its start delay, its bursts, its rate); `emit` makes n
  // particles.
  template <typename EmitN>
  void EmitDue(float dt, EmitN&& emit);
  void RunStopAction();
  float hierarchyScale() const;
  void SettleUnseen() const;

  // Whether a system stands above this one, as found when the tree it hangs in (whose top is
  // `aboveTop_`) was at `aboveVersion_`.
  const GameObject* aboveTop_ = nullptr;
  uint64_t aboveVersion_ = 0;
  bool aboveKnown_ = false;
  bool systemAbove_ = false;
  // Running unseen: the root of the effect (itself for the root); nullptr while up to date.
  ParticleSystem* unseenRoot_ = nullptr;
  EmitPlace unseenPlace_;  // where its pending emission is placed
  // For the root of an effect running unseen: where its entry stands in the simulation's list.
  uint32_t unseenSlot_ = 0;
  bool settling_ = false;

  std::vector<Particle> particles_;
  mutable std::vector<ParticleSystem*> children_;
  mutable uint64_t childrenVersion_ = 0;  // its object's branchVersion() when found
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
// order they were made. Systems switched off (a pool's idle instances) cost nothing: only those
// switched on are walked.
//
// An effect (a system with no system above it, and its child systems) that has just been played
// runs unseen when its particles cannot reach the main camera's view before they die: a one-shot
// burst (no loop, no rate, no delay, every burst at the start, bursts that fit in maxParticles)
// placed in the world, by systems that have drawn before (so the order in which systems first
// draw, which picks their seeds, stays that of their steps), ending by switching its object off or
// doing nothing. Its steps' lengths are kept, and its emission's placing. Every frame the
// simulation looks whether the camera now sees its sphere (then it plays the steps so far and
// runs in view from this frame's step on) and whether it has certainly ended: then it takes its
// end state (no particles, its clock and generator where its steps would have left them) and
// switches its object off. The step lengths are kept for 4096 steps; an effect unseen for longer
// plays its steps then.
//
// Those looks are not made every frame for every effect: after a look, an effect waits for the
// look by which the camera could have turned or travelled its margin, its particles could have
// reached their end, or its steps could fill the kept ones, each worked out with what the camera
// and the clock may do in a look (a little more than the most they have lately done). A look in
// which either did more looks at every effect, as a frame did before; so an effect is caught up, or
// ends, on the very frame a look every frame would have found it.
class ParticleSimulation : public Subsystem {
 public:
  ParticleSimulation();
  void OnLatePhase() override;
  void OnEndOfFrame() override;
  // Effects running unseen now.
  size_t unseenCount() const { return unseen_.size(); }
  // How many effects have begun to run unseen so far: while it stays the same, no system brought
  // up to date (Settle) can be running unseen again.
  uint64_t unseenStarts() const { return unseenStarts_; }

 private:
  friend class ParticleSystem;
  static constexpr size_t kSteps = 4096;
  void Add(ParticleSystem& ps);
  void Remove(ParticleSystem& ps);
  void SetOn(ParticleSystem& ps, bool on);
  // Takes a system into the late phase's walk or out of it.
  void Walk(ParticleSystem& ps, bool walked);
  void Compact();
  void TidyRunning();
  // The systems of `root`'s effect that run unseen with it, in the order they step.
  size_t Members(ParticleSystem& root, ParticleSystem** out, size_t capacity) const;
  bool TryRunUnseen(ParticleSystem& root, const Camera& camera, const ViewVolume& view);
  void LookAtUnseen(const Camera* camera, const ViewVolume* view, uint64_t played);
  // Plays the steps of an unseen effect before `through`; it runs in view from then on.
  void CatchUp(ParticleSystem& root, uint64_t through);
  // An unseen effect that has certainly ended by step `through`: its end state.
  void Finish(ParticleSystem& root, uint64_t through);
  void Forget(ParticleSystem& root);
  // The clock of a burst's steps after the one that emits (ended unseen, see Finish): the steps
  // [from, through) run from one state (to the bit) and the state they left.
  struct ClockReplay {
    uint64_t from = 0, through = 0;
    float duration = 0.0f, time = 0.0f, delayLeft = 0.0f, emitCarry = 0.0f;
    float endTime = 0.0f, endDelayLeft = 0.0f, endEmitCarry = 0.0f;
    bool endEmitting = false;
    bool known = false;
    bool Same(const ClockReplay& o) const;
  };
  ClockReplay clockReplay_;
  // The same with its members known; `rejoin` takes those switched on back into the walk.
  void Forget(ParticleSystem& root, ParticleSystem* const* members, size_t n, bool rejoin);
  // The steps an effect should have played when looked at now.
  uint64_t StepsDue(const ParticleSystem& root) const;

  std::vector<ParticleSystem*> systems_;  // in the order they were made; null where one has gone
  size_t holes_ = 0;
  // Those whose OnEnable has run and their OnDisable not since, but those running unseen; kept in
  // the order they were made (null where one went off).
  std::vector<ParticleSystem*> running_;
  size_t runningHoles_ = 0;
  bool runningUnsorted_ = false;
  std::vector<ParticleSystem*> mergeScratch_;  // where TidyRunning merges the list's runs
  // Switched on during the late phase's walk, after the system being stepped.
  std::vector<ParticleSystem*> joined_;
  bool walking_ = false;
  uint32_t cursor_ = 0;  // the system being stepped

  std::vector<float> steps_;  // step lengths, a ring of kSteps
  uint64_t stepCount_ = 0;
  bool steppedNow_ = false;  // this frame's late phase logged a step
  // The effects running unseen, side by side: each frame looks at all of them.
  struct Unseen {
    ParticleSystem* root = nullptr;
    uint64_t from = 0;       // the first step it has not played: the one that emits
    uint64_t clockStep = 0;  // the age of its particles is known through this step
    float age = 0.0f;        // as each particle adds it up
    float end = 0.0f;        // an age by which every particle has died and emission ended
    bool dead = false;       // `age` reached `end` at step `deadStep`
    uint64_t deadStep = 0;
    Vector3 center{0.0f};  // every particle of the effect stays within this sphere
    float radius = 0.0f;
    OutOfView out;  // the sphere is out of the main camera's view while this holds
    // The look that looks at it next, and its neighbours in that look's list.
    uint64_t wake = 0;
    uint32_t before = 0, after = 0;
    bool waits = false;
  };
  std::vector<Unseen> unseen_;
  uint64_t unseenStarts_ = 0;
  // When each effect is next looked at, in units of looks (`looks_`): for each look number
  // modulo kSteps, the first of a list of the effects (slots in unseen_) it looks at; none waits
  // longer than kSteps looks. A look in which the camera turned or travelled more than
  // `turnBound_` or `moveBound_`, the clock stepped more than `stepBound_`, or the camera or its
  // settings changed, looks at them all.
  static constexpr uint32_t kNoSlot = 0xFFFFFFFFu;
  std::vector<uint32_t> wakes_;
  uint64_t looks_ = 0;
  const Camera* trackCamera_ = nullptr;
  CameraTravel trackTravel_;
  uint64_t trackSteps_ = 0;
  double turnBound_ = 0.0, moveBound_ = 0.0, stepBound_ = 0.0;
  double lastStep_ = -1.0;  // the longest step of the last look
  // Counts this look and measures what the camera and the clock did since the last; true when it
  // did more than an effect's wait allowed for (every effect is looked at then).
  bool Track(const Camera* camera, const CameraTravel& travel);
  // The look by which `u`, just looked at by look `looks_` that found it out of view by `left`
  // units (infinity without a camera) with `played` steps played, must be looked at again.
  uint64_t NextLook(const Unseen& u, double left, uint64_t played) const;
  // Effects that are over take their end states at most this many a look; the look that has
  // room for one more, and how many it has.
  static constexpr int kFinishesPerLook = 256;
  uint64_t FinishLook();
  uint64_t finishLook_ = 0;
  int finishesThere_ = 0;
  // Files the effect in slot `slot` under look `look`, or takes it out of its look's list.
  void Wake(uint32_t slot, uint64_t look);
  void Unwake(uint32_t slot);
  // Advances an unseen effect's clock through the steps before `played`.
  void Age(Unseen& u, uint64_t played);
  // The last age Age worked out: the effects begun on step `from`, through step `clockStep`.
  struct AgeKnown {
    uint64_t from = 0, clockStep = 0;
    float age = 0.0f;
    bool known = false;
  };
  AgeKnown ageKnown_;
  // Whether a particle system stands on `t` or above it, `top` being the top of its tree. The
  // effects a pool hands out hang under one object: the walk up from it is made once while that
  // tree stays as it was (its branchVersion), not once per effect.
  bool SystemAtOrAbove(const Transform& t, const GameObject& top);
  struct AboveAsked {
    const Transform* from = nullptr;  // compared, never read: the tree's version vouches for it
    const GameObject* top = nullptr;
    uint64_t version = 0;
    bool system = false;
    bool known = false;
  };
  AboveAsked aboveAsked_;
  const Unseen& UnseenOf(const ParticleSystem& root) const { return unseen_[root.unseenSlot_]; }
  Matrix4 lateView_{0.0f};  // the view the late phase looked with
  const Camera* lateCamera_ = nullptr;
};

}  // namespace engine
