#pragma once
// Small components that dress the course and take no part in the game's logic:
// - TillingMaterial repeats a surface's texture in proportion to the object's size;
// - PartsScaler scales named parts of a model by one common factor;
// - Record frees a list of rigid bodies from their movement constraints and Sphere drives a body
//   forward, both only while the key P is held (on a phone without a keyboard they never act).

#include <vector>

#include "engine/engine.h"
#include "engine/physics/rigidbody.h"

namespace game {

// At creation the renderer takes its own copy of its material (others sharing the material keep
// theirs as it is), tiled (world scale x x m_tileSize, world scale z x m_tileSize) times, from the
// object's world scale at that moment: a later change of scale does not tile it again. The copy
// goes with this component: a renderer that stays draws its shared material again.
class TillingMaterial : public engine::Behaviour {
 public:
  // Design time.
  engine::Ref<engine::Renderer> m_meshRenderer;
  float m_tileSize = 1.0f;  // texture repeats per world unit

  void Awake() override;
  void OnDestroy() override;

 private:
  const engine::Material* copy_ = nullptr;  // the copy this component made
};

// Every frame each part takes the local scale (f, f, f), f = its own factor x the common factor,
// and each lock target the reciprocal of the common factor, so what hangs under a part keeps its
// size. A common factor of 0 has no reciprocal: the lock targets are left as they are (said once).
class PartsScaler : public engine::Behaviour {
 public:
  struct Scaler {
    engine::Ref<engine::Transform> m_target;
    float m_scale = 1.0f;
  };

  // Design time.
  std::vector<Scaler> m_scalers;
  std::vector<engine::Ref<engine::Transform>> m_lockTarget;
  float m_scale = 1.0f;  // read every frame

  void Update() override;

 private:
  bool zeroLogged_ = false;
};

// While P is held, each physics step clears every constraint of the listed bodies; they stay
// cleared.
class Record : public engine::Behaviour {
 public:
  std::vector<engine::Ref<engine::Rigidbody>> m_list;  // design time

  void Moving();
  void FixedUpdate() override;
};

// While P is held, each physics step moves the body straight along the world's forward axis by
// m_Velo x the step's length (written directly, not pushed).
class Sphere : public engine::Behaviour {
 public:
  // Design time.
  float m_Velo = 1.0f;  // world units per second
  engine::Ref<engine::Rigidbody> m_rigid;

  void FixedUpdate() override;

 private:
  bool missingLogged_ = false;
};

}  // namespace game
