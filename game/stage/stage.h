#pragma once
// The stage: the course's slots, each a dumbbell cluster and at most one enemy, and the boss at
// the end with a slot of its own. On its first frame the stage fills its generation table from
// the design-time values and generates the course; the debug page can edit the table and
// generate again. It also forwards the player's colour changes to every cluster and places id
// labels over the clusters and the boss for the debug page.

#include <string>
#include <vector>

#include "engine/engine.h"
#include "game/opponents/enemy.h"
#include "game/stage/dumbbell.h"

namespace game {

class LastBoss;

// The id label the stage places over a slot: "ID:3". Hidden from its creation until the stage
// shows it.
class DebugId : public engine::Behaviour {
 public:
  static constexpr const char* ID_FMT = "ID:{0}";

  engine::Ref<engine::TextMesh> m_text;  // design time

  void SetActive(bool active);
  void SetId(int id);
  void SetText(const std::string& str);

  void Awake() override;
};

// A stage as data: declared for designers, read by nothing (the stage is built from the scene's
// objects).
struct GeneratorParam {
  EnemyParam enemyParam;
  DumbbellParam dumbbellParam;
};
struct StageParam {
  std::vector<GeneratorParam> m_generatorParams;
  int m_bossLeve = 0;
};

class Stage : public engine::Behaviour {
 public:
  // One slot's generation data; the boss's slot is the last.
  struct GenerateData {
    int dumbbellCount = 0;
    bool isEnableEnemy = false;
    int enemyLevel = 0;
  };

  // Design time. m_enemy has one entry per generator; an empty entry means no enemy there.
  std::vector<engine::Ref<DumbbellGenerator>> m_generatorData;
  std::vector<engine::Ref<Enemy>> m_enemy;
  engine::Ref<game::LastBoss> m_lastBoss;
  engine::Template m_debugIdBase;
  engine::Ref<engine::Transform> m_debugIdParent;

  // Every generator generates its count, every enemy and the boss are reset with their levels
  // (the boss keeps its level for a level of 0 or below). Applies the table built on the stage's
  // first frame; slots without a generator, an enemy or the boss are skipped (logged once).
  void GenerateStage();
  // The entry for `id` (changed in place by the debug page), or nullptr outside the table.
  GenerateData* GetGenerateData(int id);
  int GenerateDatasCount() const { return static_cast<int>(m_generateDatas.size()); }
  // Every generator starts its colour-change act with `color` over `duration` seconds.
  void DumbbellSetColor(const engine::Color& color, float duration);
  // Every generator takes `color` at once.
  void DumbbellSetColorImmediate(const engine::Color& color);

  // Labels "ID:i" three units over generator i and "ID:<generators>" over the boss, under the
  // label parent (the top of the scene without one), hidden; made once.
  void CreateDebugId();
  // Makes the labels if there are none yet, then shows or hides them all.
  void ShowDebugId(bool isShow);
  bool IsShowDebug() const { return m_isShowDebug; }
  const std::vector<engine::Ref<DebugId>>& DebugIds() const { return m_debugIdList; }

  void Start() override;

 private:
  DebugId* MakeDebugId(const engine::Vector3& over, int id);
  // Logged once per missing piece.
  void Missing(unsigned bit, const std::string& what,
               engine::LogLevel level = engine::LogLevel::Error);

  std::vector<GenerateData> m_generateDatas;
  std::vector<engine::Ref<DebugId>> m_debugIdList;
  bool m_isCreateDebugId = false;
  bool m_isShowDebug = false;
  unsigned missingLogged_ = 0;
};

}  // namespace game
