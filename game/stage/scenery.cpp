/*
 * Tiles a surface's texture by its object's size, scales a model's parts together, and frees or
 * moves rigid bodies while a key is held. The tiling is set once at creation and undone at
 * destruction. The scaler runs in a cycle: Update writes the scales, brings the watches up to date
 * and rests, until a written input or a watched scale wakes it. The rigid bodies are handled in
 * the physics step, which reads the key anew each time.
 */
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
  // World scale (4, 1, 10) with m_tileSize 0.5 gives 2 x 5 repeats; the height plays no part.
  own.mainTextureScale = {scale.x * m_tileSize, scale.z * m_tileSize};
  copy_ = &own;
}

void TillingMaterial::OnDestroy() {
  engine::Renderer* renderer = m_meshRenderer.get();
  // copy_ is still null when Awake found no renderer, so there is nothing to undo.
  if (!renderer || !copy_ || renderer->destroyRequested()) return;
  // Only the copy made here: a renderer that took another one since keeps it.
  if (renderer->hasOwnMaterial() && renderer->activeMaterial() == copy_) {
    renderer->SetSharedMaterial(renderer->sharedMaterial());
  }
  copy_ = nullptr;
}

// ---------------------------------------------------------------- PartsScaler

void PartsScaler::InputChanged(bool lists) {
  // A new factor leaves the targets the same, so only a list change makes the watches stale.
  if (lists) listsChanged_ = true;
  Wake();
}

void PartsScaler::Awake() {
  // Watching from the start: the first rest in play allocates nothing.
  WatchTargets();
}

void PartsScaler::WatchTargets() {
  if (!listsChanged_) return;
  listsChanged_ = false;
  // Old watches go first; otherwise a target still listed would be watched twice and a removed one
  // would go on waking the scaler.
  DropWatches();
  const auto& scalers = static_cast<const std::vector<Scaler>&>(m_scalers);
  const auto& locks = static_cast<const std::vector<engine::Ref<engine::Transform>>&>(m_lockTarget);
  watches_.reserve(scalers.size() + locks.size());
  for (const Scaler& s : scalers) {
    if (engine::Transform* t = s.m_target.get()) watches_.push_back(t->AddScaleWatcher(*this));
  }
  for (const auto& ref : locks) {
    if (engine::Transform* t = ref.get()) watches_.push_back(t->AddScaleWatcher(*this));
  }
}

void PartsScaler::DropWatches() {
  for (const engine::Transform::ScaleWatch& w : watches_) engine::Transform::RemoveScaleWatch(w);
  watches_.clear();
}

void PartsScaler::OnDestroy() { DropWatches(); }

PartsScaler::~PartsScaler() { DropWatches(); }

void PartsScaler::Update() {
  // Read through the const base: the list's own non-const begin() counts as an edit, which would
  // wake the scaler and mark the lists changed on every pass.
  const auto& scalers = static_cast<const std::vector<Scaler>&>(m_scalers);
  const auto& locks = static_cast<const std::vector<engine::Ref<engine::Transform>>&>(m_lockTarget);
  const float scale = m_scale;
  for (const Scaler& s : scalers) {
    if (engine::Transform* t = s.m_target.get())
      t->SetLocalScale(engine::Vector3(s.m_scale * scale));
  }
  // Locks come after the parts, so a target in both lists ends with the reciprocal. With a common
  // factor of 2, a part of factor 1.5 gets 3 and a lock gets 0.5.
  if (!locks.empty()) {
    // An infinite or NaN factor takes this path too.
    if (scale == 0.0f || !std::isfinite(scale)) {
      if (!zeroLogged_) {
        zeroLogged_ = true;
        engine::Log::Error(engine::Format(
            "PartsScaler '{0}': a common factor of 0 cannot be undone; the locked parts keep "
            "their size",
            gameObject().name()));
      }
    } else {
      const engine::Vector3 undo(1.0f / scale);
      for (const auto& ref : locks) {
        if (engine::Transform* t = ref.get()) t->SetLocalScale(undo);
      }
    }
  }
  // Every target holds what it was given (a target gone needs nothing): nothing changes until
  // what it reads does, and each of those wakes it.
  WatchTargets();
  RestUpdate();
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
  // Looked at only once P is held, so a missing body goes unreported until then.
  if (!body) {
    if (!missingLogged_) {
      missingLogged_ = true;
      engine::Log::Error(
          engine::Format("Sphere '{0}': the rigid body is not set", gameObject().name()));
    }
    return;
  }
  // With m_Velo 3, a step of 0.02 s moves the body 0.06 along z.
  body->SetPosition(body->position() +
                    engine::Vector3(0.0f, 0.0f, 1.0f) * m_Velo * engine::Time::deltaTime());
}

}  // namespace game
