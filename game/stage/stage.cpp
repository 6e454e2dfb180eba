/*
 * Gathers the scene's generators, enemies and boss into one table of counts and levels, then
 * pushes that table back onto the same objects. Start fills the table and GenerateStage applies
 * it, so an entry edited through GetGenerateData takes effect only when GenerateStage runs again.
 * One index ties generator, enemy and table entry together, and the boss's entry follows at the
 * index equal to the generator count. The id labels use the same numbering, so a label's number is
 * the id to look up in the table.
 */
#include "game/stage/stage.h"

#include <algorithm>

#include "game/flow/log_once.h"
#include "game/opponents/last_boss.h"

namespace game {

namespace {

// Labels float this high over what they name.
const engine::Vector3 kLabelLift = engine::Vector3(0.0f, 1.0f, 0.0f) * 3.0f;

}  // namespace

// ---------------------------------------------------------------- DebugId

void DebugId::SetActive(bool active) { gameObject().SetActive(active); }
void DebugId::SetId(int id) { SetText(engine::Format(ID_FMT, id)); }
void DebugId::SetText(const std::string& str) {
  if (engine::TextMesh* t = m_text.get()) {
    t->text = str;
  } else {
    engine::Log::Error(engine::Format("DebugId '{0}': the text is not set", gameObject().name()));
  }
}
void DebugId::Awake() { SetActive(false); }

// ---------------------------------------------------------------- Stage

void Stage::Missing(unsigned bit, const std::string& what, engine::LogLevel level) {
  // A bit stands for a kind of missing piece, not for one object: with two generators unset, only
  // the first slot is named. Start and GenerateStage share the boss's bit, so its absence is
  // logged once between them.
  if (!FirstTime(missingLogged_, bit)) return;
  engine::Log::Write(level, "Stage: " + what);
}

void Stage::Start() {
  m_isCreateDebugId = false;
  m_isShowDebug = false;
  m_generateDatas = {};

  if (m_enemy.size() != m_generatorData.size()) {
    // Slots past the enemy list have no enemy; enemies past the generators have no slot.
    Missing(1u << 0, engine::Format("{0} generators but {1} enemy entries", m_generatorData.size(),
                                    m_enemy.size()));
  }
  m_generateDatas.reserve(m_generatorData.size() + 1);
  // The generator list sets the table's length. With 3 generators and 2 enemies, entry 2 has no
  // enemy and keeps level 0.
  for (size_t i = 0; i < m_generatorData.size(); ++i) {
    GenerateData data;
    const Enemy* enemy = i < m_enemy.size() ? m_enemy[i].get() : nullptr;
    data.isEnableEnemy = enemy != nullptr;
    if (enemy) data.enemyLevel = enemy->GetLevel();
    if (const DumbbellGenerator* g = m_generatorData[i].get()) {
      data.dumbbellCount = g->DumbbellParam().Count();
    } else {
      Missing(1u << 1, engine::Format("the generator of slot {0} is not set", i));
    }
    // Pushed even when the generator is unset, with a count of 0, so later entries keep the index
    // of their slot.
    m_generateDatas.push_back(data);
  }
  GenerateData boss;
  boss.isEnableEnemy = true;
  if (const LastBoss* b = m_lastBoss.get()) {
    boss.enemyLevel = b->GetLevel();
  } else {
    // The slots still play; the boss's entry stays at level 0.
    Missing(1u << 2, "the last boss is not set", engine::LogLevel::Warning);
  }
  // Must come after the slots and before GenerateStage, which takes the last entry as the boss's.
  m_generateDatas.push_back(boss);

  GenerateStage();
}

void Stage::GenerateStage() {
  // The table is built on the first frame; before that there is nothing to apply.
  if (m_generateDatas.empty()) {
    // Returning here also keeps the size() - 1 below from wrapping around on an empty table.
    Missing(1u << 3, "GenerateStage before the stage's first frame");
    return;
  }
  // The table has one entry per generator plus the boss's: only slots that have both are applied.
  const size_t slots = std::min(m_generatorData.size(), m_generateDatas.size() - 1);
  for (size_t i = 0; i < slots; ++i) {
    if (DumbbellGenerator* g = m_generatorData[i].get()) g->Init(m_generateDatas[i].dumbbellCount);
  }
  // With 3 generators and 5 enemies, enemies 3 and 4 are left as they are.
  const size_t enemies = std::min(m_enemy.size(), slots);
  for (size_t i = 0; i < enemies; ++i) {
    if (Enemy* e = m_enemy[i].get()) e->_Reset(m_generateDatas[i].enemyLevel);
  }
  if (LastBoss* b = m_lastBoss.get()) {
    b->_Reset(m_generateDatas.back().enemyLevel);
  } else {
    Missing(1u << 2, "the last boss is not set", engine::LogLevel::Warning);
  }
}

Stage::GenerateData* Stage::GetGenerateData(int id) {
  // With 3 generators, ids 0 to 3 are accepted and 3 is the boss. The pointer leads into the
  // vector's storage, so it must not be kept across a rebuild of the table.
  if (id < 0 || id >= GenerateDatasCount()) return nullptr;
  return &m_generateDatas[static_cast<size_t>(id)];
}

void Stage::DumbbellSetColor(const engine::Color& color, float duration) {
  for (const auto& ref : m_generatorData) {
    if (DumbbellGenerator* g = ref.get()) g->ChangeAct(color, duration);
  }
}

void Stage::DumbbellSetColorImmediate(const engine::Color& color) {
  for (const auto& ref : m_generatorData) {
    if (DumbbellGenerator* g = ref.get()) g->SetColor(color);
  }
}

DebugId* Stage::MakeDebugId(const engine::Vector3& over, int id) {
  engine::GameObject* go = engine::Instantiate(m_debugIdBase, m_debugIdParent.get());
  if (!go) return nullptr;  // a template without a recipe says so itself
  DebugId* label = go->GetComponent<DebugId>();
  if (!label) {
    Missing(1u << 5, "the label template '" + m_debugIdBase.name + "' has no DebugId");
    // The copy is already in the scene by now, so it is removed rather than left behind without an
    // id.
    engine::Destroy(*go);
    return nullptr;
  }
  go->transform().SetPosition(over + kLabelLift);
  label->SetId(id);
  return label;
}

void Stage::CreateDebugId() {
  // The flag is set only at the end, so a call that stops for want of a template can be repeated
  // later.
  if (m_isCreateDebugId) return;
  if (!m_debugIdBase) {
    Missing(1u << 4, "the label template is not set");
    return;
  }
  m_debugIdList = {};
  for (size_t i = 0; i < m_generatorData.size(); ++i) {
    const DumbbellGenerator* g = m_generatorData[i].get();
    if (!g) continue;  // said when the table was built
    if (DebugId* label = MakeDebugId(g->transform().position(), static_cast<int>(i))) {
      // Unset generators leave no gap here, so a position in this list is not an id: with
      // generator 1 unset, the second label reads "ID:2".
      m_debugIdList.emplace_back(label);
    }
  }
  if (const LastBoss* b = m_lastBoss.get()) {
    if (DebugId* label =
            MakeDebugId(b->transform().position(), static_cast<int>(m_generatorData.size()))) {
      m_debugIdList.emplace_back(label);
    }
  }
  m_isCreateDebugId = true;
}

void Stage::ShowDebugId(bool isShow) {
  // Labels hide themselves in Awake, so they have to exist before the loop below can show them.
  if (!m_isCreateDebugId) CreateDebugId();
  m_isShowDebug = isShow;
  for (const auto& ref : m_debugIdList) {
    if (DebugId* label = ref.get()) label->SetActive(isShow);
  }
}

}  // namespace game
