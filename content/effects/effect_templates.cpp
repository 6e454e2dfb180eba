// The five pooled effects. Sizes are in world units for a character about 1.8 units tall; the
// callers' scale grows them with the character. Every root switches its own object off when it
// and its children have finished, which returns it to ParticleMain's pool.

#include "content/effects/effects.h"
#include "engine/particles/particle_textures.h"

namespace content {

using namespace engine;
using PS = ParticleSystem;

namespace {

std::shared_ptr<Material> Sparks() {
  static auto m = ParticleTextures::MaterialFor(ParticleTextures::Spark(), "FxSpark");
  return m;
}
std::shared_ptr<Material> Dots() {
  static auto m = ParticleTextures::MaterialFor(ParticleTextures::SoftDot(), "FxDot");
  return m;
}
std::shared_ptr<Material> Rings() {
  static auto m = ParticleTextures::MaterialFor(ParticleTextures::Ring(), "FxRing");
  return m;
}
std::shared_ptr<Material> Chips() {
  static auto m = ParticleTextures::MaterialFor(ParticleTextures::Square(), "FxChip");
  return m;
}

AnimationCurve Shrink() { return AnimationCurve({{0, 1, 0, 0}, {1, 0, -1.2f, -1.2f}}); }
AnimationCurve Grow(float from, float to) { return AnimationCurve::Linear(0, from, 1, to); }
Gradient FadeOut(float hold = 0.4f) {
  return Gradient({}, {{0.0f, 1.0f}, {hold, 1.0f}, {1.0f, 0.0f}});
}

PS& System(const char* name, Transform* parent, const std::shared_ptr<Material>& material) {
  GameObject& go = GameObject::Create(name, parent);
  auto& ps = go.AddComponent<PS>();
  ps.material = material;
  ps.simulationSpace = PS::SimulationSpace::World;
  ps.duration = 0.1f;
  ps.rateOverTime = 0.0f;
  ps.maxParticles = 64;
  return ps;
}

// A bright hit: sparks thrown forward, a flash and a shock ring.
GameObject& Hit(Transform* parent, const char* name, Color sparkA, Color sparkB, Color flash,
                Color ring) {
  PS& root = System(name, parent, Sparks());
  root.stopAction = PS::StopAction::Disable;
  root.bursts = {{0.0f, 14, 18}};
  root.shape.type = PS::ShapeType::Point;
  root.shape.angle = 70.0f;
  root.startSpeed = {7.0f, 13.0f};
  root.startLifetime = {0.3f, 0.5f};
  root.startSize = {0.5f, 0.95f};
  root.startRotation = {0.0f, 90.0f};
  root.startColor = sparkA;
  root.startColor2 = sparkB;
  root.drag = 3.0f;
  root.gravityModifier = 0.6f;
  root.sizeOverLifetime = Shrink();
  root.colorOverLifetime = FadeOut(0.5f);

  PS& glow = System("Flash", &root.transform(), Dots());
  glow.bursts = {{0.0f, 1}};
  glow.startSpeed = 0.0f;
  glow.shape.radius = 0.0f;
  glow.startLifetime = 0.2f;
  glow.startSize = 3.2f;
  glow.startColor = glow.startColor2 = flash;
  glow.sizeOverLifetime = Grow(0.6f, 1.3f);
  glow.colorOverLifetime = FadeOut(0.2f);

  PS& shock = System("Ring", &root.transform(), Rings());
  shock.bursts = {{0.0f, 1}};
  shock.startSpeed = 0.0f;
  shock.shape.radius = 0.0f;
  shock.startLifetime = 0.3f;
  shock.startSize = 2.6f;
  shock.startColor = shock.startColor2 = ring;
  shock.sizeOverLifetime = Grow(0.2f, 1.0f);
  shock.colorOverLifetime = FadeOut(0.1f);

  // The "pow": one big star at the point of impact.
  PS& star = System("Star", &root.transform(), Sparks());
  star.bursts = {{0.0f, 1}};
  star.startSpeed = 0.0f;
  star.shape.radius = 0.0f;
  star.startLifetime = 0.24f;
  star.startSize = 2.8f;
  star.startRotation = {-20.0f, 20.0f};
  star.startColor = star.startColor2 = sparkB;
  star.sizeOverLifetime = AnimationCurve({{0, 0.4f, 8, 8}, {0.25f, 1.1f, 0, 0}, {1, 0.8f, 0, 0}});
  star.colorOverLifetime = FadeOut(0.35f);
  return root.gameObject();
}

GameObject& PlayerAttack(Transform* parent) {
  return Hit(parent, "FxPlayerAttack", Color(1.0f, 0.9f, 0.3f), Color(1.0f, 0.55f, 0.1f),
             Color(1.0f, 0.8f, 0.35f, 0.85f), Color(1.0f, 0.62f, 0.2f, 0.95f));
}

GameObject& EnemyAttack(Transform* parent) {
  GameObject& root =
      Hit(parent, "FxEnemyAttack", Color(1.0f, 0.25f, 0.4f), Color(0.62f, 0.2f, 1.0f),
          Color(1.0f, 0.25f, 0.3f, 0.8f), Color(0.85f, 0.2f, 0.9f, 0.95f));
  // A puff of dark smoke under the sparks.
  PS& smoke = System("Smoke", &root.transform(), Dots());
  smoke.bursts = {{0.0f, 6}};
  smoke.shape.type = PS::ShapeType::Sphere;
  smoke.shape.radius = 0.3f;
  smoke.startSpeed = {0.6f, 1.6f};
  smoke.startLifetime = {0.5f, 0.8f};
  smoke.startSize = {0.8f, 1.3f};
  smoke.startColor = Color(0.25f, 0.2f, 0.3f, 0.55f);
  smoke.startColor2 = Color(0.4f, 0.3f, 0.45f, 0.45f);
  smoke.drag = 2.0f;
  smoke.gravityModifier = -0.15f;
  smoke.sizeOverLifetime = Grow(0.6f, 1.4f);
  smoke.colorOverLifetime = FadeOut(0.2f);
  return root;
}

GameObject& GetDumbbell(Transform* parent) {
  PS& root = System("FxGetDumbbell", parent, Sparks());
  root.stopAction = PS::StopAction::Disable;
  root.bursts = {{0.0f, 14, 18}};
  root.shape.type = PS::ShapeType::Hemisphere;
  root.shape.radius = 0.7f;
  root.startSpeed = {2.0f, 4.0f};
  root.startLifetime = {0.5f, 0.85f};
  root.startSize = {0.4f, 0.75f};
  root.startRotation = {0.0f, 90.0f};
  root.rotationSpeed = {-180.0f, 180.0f};
  root.startColor = Color(1.0f, 0.82f, 0.1f);
  root.startColor2 = Color(0.2f, 0.85f, 1.0f);
  root.drag = 1.5f;
  root.gravityModifier = -0.25f;  // sparkles drift up
  root.sizeOverLifetime = Shrink();
  root.colorOverLifetime = FadeOut(0.5f);

  PS& pulse = System("Pulse", &root.transform(), Rings());
  pulse.bursts = {{0.0f, 1}};
  pulse.startSpeed = 0.0f;
  pulse.shape.radius = 0.0f;
  pulse.startLifetime = 0.35f;
  pulse.startSize = 2.6f;
  pulse.startColor = pulse.startColor2 = Color(1.0f, 0.78f, 0.15f, 1.0f);
  pulse.sizeOverLifetime = Grow(0.3f, 1.0f);
  pulse.colorOverLifetime = FadeOut(0.2f);
  return root.gameObject();
}

// A sparkle at one dumbbell of a cluster that changes colour: a few twinkling stars around it and
// some bits that pop up and fall back. The game starts one at every dumbbell of the course at once
// (dozens) at scale 5, so its sizes here are a fifth of what they read as in the world: stars of
// a third of a dumbbell (0.25 to 0.45 units) within about a dumbbell's length of it. However near
// the camera comes, a star looks no larger than a twentieth of the screen's height.
GameObject& ChangeDumbbellColor(Transform* parent) {
  constexpr float kLargest = 0.05f;
  // Made by the thousand in one frame: its curves and gradients are built once and copied.
  static const AnimationCurve kTwinkle({{0, 0.3f, 6, 6}, {0.2f, 1, 0, 0}, {1, 0, -1.2f, -1.2f}});
  static const Gradient kStarsFade = FadeOut(0.4f);
  static const Gradient kBitsFade = FadeOut(0.6f);
  PS& root = System("FxChangeDumbbellColor", parent, Sparks());
  root.stopAction = PS::StopAction::Disable;
  // A burst makes at most 8 stars and 4 bits: room for twice as many, not the 64 of a system
  // that emits over time (at 3.8 KB of particles each, a burst on 10,000 dumbbells reserved
  // 77 MB and paid for it in fresh pages).
  root.maxParticles = 16;
  root.maxParticleSize = kLargest;
  root.bursts = {{0.0f, 6, 8}};
  root.shape.type = PS::ShapeType::Sphere;
  root.shape.radius = 0.07f;
  root.startSpeed = {0.12f, 0.3f};
  root.startLifetime = {0.45f, 0.7f};
  root.startSize = {0.05f, 0.09f};
  root.startRotation = {0.0f, 90.0f};
  root.rotationSpeed = {-180.0f, 180.0f};
  root.startColor = Color(1.0f, 0.45f, 0.75f);
  root.startColor2 = Color(0.35f, 0.85f, 1.0f);
  root.drag = 2.5f;
  root.gravityModifier = -0.05f;  // the stars drift up a little
  root.sizeOverLifetime = kTwinkle;
  root.colorOverLifetime = kStarsFade;

  PS& bits = System("Bits", &root.transform(), Chips());
  bits.maxParticles = 16;
  bits.maxParticleSize = kLargest;
  bits.bursts = {{0.0f, 4}};
  bits.shape.type = PS::ShapeType::Hemisphere;
  bits.shape.radius = 0.05f;
  bits.startSpeed = {0.3f, 0.5f};
  bits.startLifetime = {0.6f, 0.9f};
  bits.startSize = {0.014f, 0.024f};
  bits.rotationSpeed = {-500.0f, 500.0f};
  bits.startColor = Color(1.0f, 0.9f, 0.3f);
  bits.startColor2 = Color(0.6f, 1.0f, 0.5f);
  bits.gravityModifier = 0.6f;
  bits.colorOverLifetime = kBitsFade;
  return root.gameObject();
}

GameObject& WallBreak(Transform* parent) {
  PS& root = System("FxWallBreak", parent, Chips());
  root.stopAction = PS::StopAction::Disable;
  root.bursts = {{0.0f, 12, 16}};
  root.shape.type = PS::ShapeType::Box;
  root.shape.boxSize = {2.4f, 2.4f, 0.4f};
  root.shape.angle = 50.0f;  // thrown on along the blow, +z
  root.startSpeed = {4.0f, 9.0f};
  root.startLifetime = {0.6f, 1.0f};
  root.startSize = {0.1f, 0.24f};
  root.startRotation = {0.0f, 360.0f};
  root.rotationSpeed = {-420.0f, 420.0f};
  // Chips of the wall itself.
  root.startColor = Color(0.86f, 0.92f, 1.0f);
  root.startColor2 = Color(0.55f, 0.68f, 0.9f);
  root.gravityModifier = 2.2f;
  root.drag = 0.4f;
  root.colorOverLifetime = FadeOut(0.7f);

  PS& dust = System("Dust", &root.transform(), Dots());
  dust.bursts = {{0.0f, 6}};
  dust.shape.type = PS::ShapeType::Sphere;
  dust.shape.radius = 1.0f;
  dust.startSpeed = {0.5f, 2.0f};
  dust.startLifetime = {0.8f, 1.2f};
  dust.startSize = {0.5f, 0.9f};
  dust.startColor = Color(0.9f, 0.88f, 0.85f, 0.6f);
  dust.startColor2 = Color(0.75f, 0.72f, 0.7f, 0.5f);
  dust.drag = 1.5f;
  dust.sizeOverLifetime = Grow(0.6f, 1.5f);
  dust.colorOverLifetime = FadeOut(0.3f);
  return root.gameObject();
}

}  // namespace

EffectTemplates MakeEffectTemplates() {
  EffectTemplates t;
  t.playerAttack = {"FxPlayerAttack", [](Transform* p) -> GameObject& { return PlayerAttack(p); }};
  t.enemyAttack = {"FxEnemyAttack", [](Transform* p) -> GameObject& { return EnemyAttack(p); }};
  t.getDumbbell = {"FxGetDumbbell", [](Transform* p) -> GameObject& { return GetDumbbell(p); }};
  t.changeDumbbellColor = {"FxChangeDumbbellColor",
                           [](Transform* p) -> GameObject& { return ChangeDumbbellColor(p); }};
  t.wallBreak = {"FxWallBreak", [](Transform* p) -> GameObject& { return WallBreak(p); }};
  return t;
}

ParticleSystem& MakeConfettiCannon(Transform& parent, const Vector3& localPosition, bool fromLeft) {
  // Up and in, a little toward the camera's view.
  Vector3 aim = math::Normalized(Vector3(fromLeft ? 0.42f : -0.42f, 1.0f, 0.0f));
  Quaternion turn = math::LookRotation(aim, Vector3(0, 0, -1));
  const Color pairs[][2] = {
      {Color(1.0f, 0.36f, 0.55f), Color(1.0f, 0.6f, 0.3f)},
      {Color(1.0f, 0.88f, 0.25f), Color(0.55f, 1.0f, 0.45f)},
      {Color(0.3f, 0.75f, 1.0f), Color(0.7f, 0.45f, 1.0f)},
  };
  ParticleSystem* root = nullptr;
  for (int i = 0; i < 3; ++i) {
    Transform* under = root ? &root->transform() : &parent;
    PS& ps = System(i == 0 ? "Confetti" : "ConfettiMore", under, Chips());
    if (!root) ps.transform().SetLocalPosition(localPosition);
    ps.simulationSpace = PS::SimulationSpace::Local;
    ps.duration = 0.8f;
    ps.maxParticles = 160;
    ps.bursts = {{0.0f + 0.05f * float(i), 8, 12, 3, 0.28f}};
    ps.shape.type = PS::ShapeType::Point;
    ps.shape.rotation = turn;
    ps.shape.angle = 22.0f;
    ps.startSpeed = {8.0f, 12.5f};
    ps.startLifetime = {2.0f, 2.8f};
    ps.startSize = {0.1f, 0.2f};
    ps.startRotation = {0.0f, 360.0f};
    ps.rotationSpeed = {-700.0f, 700.0f};
    ps.startColor = pairs[i][0];
    ps.startColor2 = pairs[i][1];
    ps.gravityModifier = 0.55f;
    ps.drag = 1.4f;
    ps.colorOverLifetime = FadeOut(0.75f);
    if (!root) root = &ps;
  }
  PS& twinkle = System("Twinkle", &root->transform(), Sparks());
  twinkle.simulationSpace = PS::SimulationSpace::Local;
  twinkle.duration = 0.8f;
  twinkle.bursts = {{0.0f, 8, 12, 3, 0.28f}};
  twinkle.shape = root->shape;
  twinkle.shape.angle = 24.0f;
  twinkle.startSpeed = {6.0f, 10.0f};
  twinkle.startLifetime = {0.6f, 1.1f};
  twinkle.startSize = {0.2f, 0.38f};
  twinkle.startColor = Color(1.0f, 1.0f, 0.85f);
  twinkle.startColor2 = Color(1.0f, 0.9f, 0.5f);
  twinkle.drag = 2.0f;
  twinkle.sizeOverLifetime = Shrink();
  twinkle.colorOverLifetime = FadeOut(0.4f);
  return *root;
}

}  // namespace content
