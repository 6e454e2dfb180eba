#pragma once
// The one place the game fires its particle effects, by type: an attack's hit, an enemy's hit,
// taking a dumbbell, a dumbbell cluster changing colour, a wall breaking. Instances are pooled:
// a start hands out the earliest idle instance of its type (one whose own object is switched
// off), or copies the type's template under the parent when none is idle. Instances are never
// destroyed during play; each effect template switches its own object off when it has finished,
// which is what puts it back in the pool.

#include <array>
#include <vector>

#include "engine/engine.h"
#include "engine/particles/particle_system.h"
#include "game/flow/singleton.h"

namespace game {

class ParticleMain : public SingletonBehaviour<ParticleMain> {
 public:
  enum class ParticleType : int32_t {
    PlayerAttack = 0,
    EnemyAttack = 1,
    GetDumbbell = 2,
    ChangeDumbbellColor = 3,
    WallBreak = 4,
    Max = 5,
  };
  static constexpr int TYPE_COUNT = static_cast<int>(ParticleType::Max);

  // Design time: one template per type, and where copies go (none: the top of the scene).
  engine::Template m_plyaerAttack;
  engine::Template m_enemyAttack;
  engine::Template m_getDumbbell;
  engine::Template m_changeDumbbellColor;
  engine::Template m_wallBreak;
  engine::Ref<engine::Transform> m_parentTransform;
  // Idle instances made at creation, per type: effects started in play copy nothing while the
  // pool is big enough (a burst on every dumbbell of the course needs as many as there are).
  std::array<int, TYPE_COUNT> m_prewarm{};

  // Place an instance (world position, local scale) and play it with its child systems. The
  // rotation is left as it was: a reused instance keeps its last one, a new one the template's.
  void StartParticle(ParticleType type, const engine::Vector3& position,
                     const engine::Vector3& scale);
  // The same, also setting the world rotation (between the position and the scale).
  void StartParticle(ParticleType type, const engine::Vector3& position,
                     const engine::Quaternion& rotation, const engine::Vector3& scale);
  // Removes the particle system of every pooled instance (their objects stay, untracked) and
  // starts again with empty pools.
  void DestroyParticle();

  // The instances made so far for a type, in the order they were made.
  const std::vector<engine::Ref<engine::ParticleSystem>>& Pool(ParticleType type) const;

  void Awake() override;

 private:
  void Init();
  engine::ParticleSystem* CreateParticle(ParticleType type);
  // A checked type's instance, at `position`; nullptr (logged) for a type that is no effect.
  engine::ParticleSystem* Place(ParticleType type, const engine::Vector3& position);
  engine::ParticleSystem* Particle(ParticleType type);
  const engine::Template* TemplateFor(ParticleType type) const;

  std::array<std::vector<engine::Ref<engine::ParticleSystem>>, TYPE_COUNT> m_particleSystems;
  // Per type: every instance before this index was in use (or gone) when last looked at, and
  // stays so while no object has been switched off since (m_hidesSeen), so a burst on many
  // dumbbells at once looks at each instance once, not once per burst.
  std::array<size_t, TYPE_COUNT> m_searchFrom{};
  std::array<uint64_t, TYPE_COUNT> m_hidesSeen{};
  // Per type: the simulation, and its count of effects begun unseen, when the pool was last
  // brought up to date (none of it running unseen).
  std::array<const engine::ParticleSimulation*, TYPE_COUNT> m_settledBy{};
  std::array<uint64_t, TYPE_COUNT> m_settledAt{};
};

}  // namespace game
