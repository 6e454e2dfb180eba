#include "game/stage/scenery.h"

#include <cmath>

namespace game {

// ---------------------------------------------------------------- TillingMaterial

void TillingMaterial::Awake() {
  engine::Renderer* renderer = m_meshRenderer.get();
  if (!renderer) {
    engine::Log::Error(
        engine::Format("TillingMaterial '{0}': the renderer is not set", gameObject().name()));
    return;
  }
  engine::Material& own = renderer->material();
  const engine::Vector3 scale = transform().lossyScale();
  own.mainTextureScale = {scale.x * m_tileSize, scale.z * m_tileSize};
  copy_ = &own;
}

void TillingMaterial::OnDestroy() {
  engine::Renderer* renderer = m_meshRenderer.get();
  if (!renderer || !copy_ || renderer->destroyRequested()) return;
  // Only the copy made here: a renderer that took another one since keeps it.
  if (renderer->hasOwnMaterial() && renderer->activeMaterial() == copy_) {
    renderer->SetSharedMaterial(renderer->sharedMaterial());
  }
  copy_ = nullptr;
}

// ---------------------------------------------------------------- PartsScaler

void PartsScaler::Update() {
  for (const Scaler& s : m_scalers) {
    if (engine::Transform* t = s.m_target.get())
      t->SetLocalScale(engine::Vector3(s.m_scale * m_scale));
  }
  if (m_lockTarget.empty()) return;
  if (m_scale == 0.0f || !std::isfinite(m_scale)) {
    if (!zeroLogged_) {
      zeroLogged_ = true;
      engine::Log::Error(engine::Format(
          "PartsScaler '{0}': a common factor of 0 cannot be undone; the locked parts keep their "
          "size",
          gameObject().name()));
    }
    return;
  }
  const engine::Vector3 undo(1.0f / m_scale);
  for (const auto& ref : m_lockTarget) {
    if (engine::Transform* t = ref.get()) t->SetLocalScale(undo);
  }
}

// ---------------------------------------------------------------- Record and Sphere

void Record::Moving() {
  for (const auto& ref : m_list) {
    if (engine::Rigidbody* body = ref.get())
      body->SetConstraints(engine::RigidbodyConstraints::None);
  }
}

void Record::FixedUpdate() {
  if (engine::Input::Current().GetKey(engine::Key::P)) Moving();
}

void Sphere::FixedUpdate() {
  if (!engine::Input::Current().GetKey(engine::Key::P)) return;
  engine::Rigidbody* body = m_rigid.get();
  if (!body) {
    if (!missingLogged_) {
      missingLogged_ = true;
      engine::Log::Error(
          engine::Format("Sphere '{0}': the rigid body is not set", gameObject().name()));
    }
    return;
  }
  body->SetPosition(body->position() +
                    engine::Vector3(0.0f, 0.0f, 1.0f) * m_Velo * engine::Time::deltaTime());
}

}  // namespace game
