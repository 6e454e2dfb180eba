#include "game/effects/particle_main.h"

#include <string>

#include "game/flow/game_events.h"

namespace game {

using engine::ParticleSystem;

namespace {

bool Valid(ParticleMain::ParticleType type) {
  int t = static_cast<int>(type);
  return t >= 0 && t < ParticleMain::TYPE_COUNT;
}

constexpr const char* kTypeNames[ParticleMain::TYPE_COUNT] = {
    "PlayerAttack", "EnemyAttack", "GetDumbbell", "ChangeDumbbellColor", "WallBreak"};

}  // namespace

void ParticleMain::Awake() {
  SingletonBehaviour<ParticleMain>::Awake();
  if (Instance() != this) return;  // a duplicate, on its way out
  Init();
  for (int t = 0; t < TYPE_COUNT; ++t) {
    auto& list = m_particleSystems[size_t(t)];
    for (int i = 0; i < m_prewarm[size_t(t)]; ++i) {
      ParticleSystem* ps = Particle(static_cast<ParticleType>(t));
      if (!ps) break;  // no template (already logged)
      ps->Reserve();
      ps->gameObject().SetActive(false);
      list.emplace_back(ps);
    }
  }
}

void ParticleMain::Init() {
  for (auto& list : m_particleSystems) list = {};
  m_searchFrom = {};
  m_settledBy = {};
}

const std::vector<engine::Ref<ParticleSystem>>& ParticleMain::Pool(ParticleType type) const {
  static const std::vector<engine::Ref<ParticleSystem>> none;
  return Valid(type) ? m_particleSystems[size_t(type)] : none;
}

const engine::Template* ParticleMain::TemplateFor(ParticleType type) const {
  switch (type) {
    case ParticleType::PlayerAttack:
      return &m_plyaerAttack;
    case ParticleType::EnemyAttack:
      return &m_enemyAttack;
    case ParticleType::GetDumbbell:
      return &m_getDumbbell;
    case ParticleType::ChangeDumbbellColor:
      return &m_changeDumbbellColor;
    case ParticleType::WallBreak:
      return &m_wallBreak;
    default:
      return nullptr;
  }
}

ParticleSystem* ParticleMain::Particle(ParticleType type) {
  const engine::Template* t = TemplateFor(type);
  if (!t) return nullptr;
  engine::GameObject* go = engine::Instantiate(*t, m_parentTransform.get());
  if (!go) return nullptr;  // a template without a recipe (already logged)
  ParticleSystem* ps = go->GetComponent<ParticleSystem>();
  if (!ps) {
    engine::Log::Error("ParticleMain: the template \"" + t->name + "\" has no particle system");
    engine::Destroy(*go);  // an effect that can never play must not pile up
  }
  return ps;
}

ParticleSystem* ParticleMain::CreateParticle(ParticleType type) {
  auto& list = m_particleSystems[size_t(type)];
  // Instances running unseen may have ended unseen: each is brought up to date first, so that
  // one that has ended shows as idle, as it would have. Once the pool has been brought up to
  // date, none of it runs unseen until some effect begins to again (a late phase), so a burst on
  // many dumbbells at once looks over the pool once, not once per burst.
  if (auto* sim = engine::Runtime::Current().FindSystem<engine::ParticleSimulation>();
      sim && sim->unseenCount() > 0 &&
      (m_settledBy[size_t(type)] != sim || m_settledAt[size_t(type)] != sim->unseenStarts())) {
    for (const auto& ref : list) {
      if (ParticleSystem* ps = ref.get(); ps && ps->runsUnseen()) ps->Settle();
    }
    m_settledBy[size_t(type)] = sim;
    m_settledAt[size_t(type)] = sim->unseenStarts();
  }
  // An instance goes idle only by its object being switched off.
  size_t& from = m_searchFrom[size_t(type)];
  if (m_hidesSeen[size_t(type)] != engine::GameObject::hideCount()) {
    m_hidesSeen[size_t(type)] = engine::GameObject::hideCount();
    from = 0;
  }
  for (; from < list.size(); ++from) {
    ParticleSystem* ps = list[from].get();
    if (!ps || ps->gameObject().activeSelf()) continue;  // destroyed, or in use
    // A burst on every dumbbell of a long course hands the next ones out in a row: what they
    // read is asked for ahead, a few instances on, so that the waits on memory overlap (a small
    // pool lies in the caches anyway).
    constexpr size_t kFar = 8, kNear = 4, kNearest = 2, kMany = 128;
    for (size_t k : {kFar, kNear, kNearest}) {
      if (list.size() < kMany || from + k >= list.size()) continue;
      if (const ParticleSystem* next = list[from + k].get()) {
        next->PrefetchEffect(k == kFar ? 0 : k == kNear ? 1 : 2);
      }
    }
    ps->gameObject().SetActive(true);
    ++from;
    return ps;
  }
  ParticleSystem* ps = Particle(type);
  if (ps) {
    // Grown in play: readied now, as the instances made ahead were, so that it allocates nothing
    // when next used.
    ps->Reserve();
    list.emplace_back(ps);
  }
  // A copy that switched something off while it was made has moved the count on by itself.
  from = list.size();
  return ps;
}

engine::ParticleSystem* ParticleMain::Place(ParticleType type, const engine::Vector3& position) {
  if (!Valid(type)) {
    engine::Log::Error("ParticleMain: no effect of type " + std::to_string(int(type)));
    return nullptr;
  }
  ReportEvent("particle", {{"type", kTypeNames[static_cast<int>(type)]}});
  ParticleSystem* ps = CreateParticle(type);
  if (ps) ps->transform().SetPosition(position);
  return ps;
}

void ParticleMain::StartParticle(ParticleType type, const engine::Vector3& position,
                                 const engine::Vector3& scale) {
  ParticleSystem* ps = Place(type, position);
  if (!ps) return;
  ps->transform().SetLocalScale(scale);
  ps->Play(true);
}

void ParticleMain::StartParticle(ParticleType type, const engine::Vector3& position,
                                 const engine::Quaternion& rotation, const engine::Vector3& scale) {
  ParticleSystem* ps = Place(type, position);
  if (!ps) return;
  ps->transform().SetRotation(rotation);
  ps->transform().SetLocalScale(scale);
  ps->Play(true);
}

void ParticleMain::DestroyParticle() {
  for (auto& list : m_particleSystems) {
    for (auto& ref : list) {
      if (ParticleSystem* ps = ref.get()) engine::Destroy(*ps);
    }
  }
  Init();
}

}  // namespace game
