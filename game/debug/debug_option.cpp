#include "game/debug/debug_option.h"

#include <string>

#include "game/flow/game_events.h"
#include "game/flow/game_main.h"
#include "game/flow/log_once.h"
#include "game/opponents/enemy.h"
#include "game/opponents/last_boss.h"
#include "game/player/player.h"
#include "game/player/player_param.h"
#include "game/screens/camera_main.h"
#include "game/stage/stage.h"

namespace game {

namespace {

void Show(engine::Component* c, bool shown) {
  if (c) c->gameObject().SetActive(shown);
}

}  // namespace

// ---------------------------------------------------------------- references

void DebugOption::Missing(unsigned bit, const char* what) {
  if (!FirstTime(missingLogged_, bit)) return;
  engine::Log::Error(std::string("DebugOption: ") + what + " is not set");
}

Stage* DebugOption::StageOrSay() {
  Stage* s = m_stage.get();
  if (!s) Missing(1u << 0, "the stage (m_stage)");
  return s;
}

Player* DebugOption::PlayerOrSay() {
  Player* p = m_player.get();
  if (!p) Missing(1u << 1, "the player (m_player)");
  return p;
}

CameraMain* DebugOption::CameraOrSay() {
  CameraMain* c = m_cameraMain.get();
  if (!c) Missing(1u << 2, "the camera (m_cameraMain)");
  return c;
}

PlayerParam* DebugOption::ParamOrSay() {
  if (!m_playerParam) Missing(1u << 3, "the player's parameters (m_playerParam)");
  return m_playerParam.get();
}

GameInput* DebugOption::InputOrSay() {
  GameMain* gm = GameMain::Instance();
  if (!gm) {
    Missing(1u << 4, "the game flow (GameMain), whose input the panel switches,");
    return nullptr;
  }
  return &gm->GetGameInput();
}

// ---------------------------------------------------------------- the page

void DebugOption::Start() {
  DebugMenu* menu = DebugMenu::Instance();
  if (!menu) return;  // "Instance Access Failed" said
  Build(*menu);
}

// The header: the button that opens and closes the panel, and beside it a spacer while closed or
// the toggle that makes the button transparent while open.
void DebugOption::BuildHeader(DebugMenu& menu) {
  const engine::Ref<DebugOption> self(this);
  menu.BeginHorizontalLayoutGroup();
  DebugButton* openButton = menu.AddButton("Debug Menu", [self] {
    if (self) self->OnClickDebugMenuButton();
  });
  engine::Ref<engine::CanvasGroup> buttonGroup;
  if (openButton) buttonGroup = &openButton->gameObject().AddComponent<engine::CanvasGroup>();
  m_HideDebugMenuSpace = menu.AddSpace();
  // Only the alpha: the invisible button keeps taking taps.
  m_HideDebugMenuToggle = menu.AddToggle(
      "Hide menu button", [buttonGroup] { return buttonGroup && buttonGroup->alpha <= 0.0f; },
      [buttonGroup](bool hide) {
        if (buttonGroup) buttonGroup->alpha = hide ? 0.0f : 1.0f;
      });
  Show(m_HideDebugMenuToggle.get(), false);
  menu.EndLayoutGroup();
}

void DebugOption::Build(DebugMenu& menu) {
  // The controls call back through a handle: the panel may outlive this page.
  const engine::Ref<DebugOption> self(this);
  m_targetId = 0;

  if (m_hasMenuButton) BuildHeader(menu);

  m_Content = menu.BeginHorizontalLayoutGroup();
  menu.BeginVerticalLayoutGroup();

  menu.AddButton("Reload scene (Experimental)", [self] {
    if (self) self->OnClickReloadSceneButton();
  });
  menu.AddSpace();
  menu.AddToggle(
      "Show TargetID",
      [self] {
        Stage* s = self ? self->StageOrSay() : nullptr;
        return s && s->IsShowDebug();
      },
      [self](bool show) {
        if (Stage* s = self ? self->StageOrSay() : nullptr) s->ShowDebugId(show);
      });
  m_targetIdSlider = menu.AddIntSlider(
      "TargetID", [self] { return self ? self->m_targetId : 0; },
      [self](int id) {
        if (self) self->SelectSlot(id);
      },
      0, 10);

  m_generateDataGroup = menu.BeginVerticalLayoutGroup();
  m_generateSpace = menu.AddSpace();
  Show(m_generateSpace.get(), false);
  m_generateCountSlider = menu.AddIntSlider(
      "Dumbbell GenerateCount", [self] { return self ? self->m_tempGenerateCount : 0; },
      [self](int count) {
        if (self) self->m_tempGenerateCount = count;
      },
      0, 15);
  m_enemySpace = menu.AddSpace();
  Show(m_enemySpace.get(), false);
  m_enemyLevelSlider = menu.AddIntSlider(
      "EnemyLevel", [self] { return self ? self->m_tempEnemyLevel : 0; },
      [self](int level) {
        if (self) self->m_tempEnemyLevel = level;
      },
      0, 100);
  menu.AddButton("Set", [self] {
    if (self) self->WriteSlot();
  });
  menu.AddButton("Regenerate", [self] {
    if (self) self->Regenerate();
  });
  menu.EndLayoutGroup();

  menu.AddSpace();
  menu.AddToggle(
      "Camera Distance Enable",
      [self] {
        CameraMain* c = self ? self->CameraOrSay() : nullptr;
        return c && c->IsArmLengthMag();
      },
      [self](bool on) {
        if (CameraMain* c = self ? self->CameraOrSay() : nullptr) c->IsArmLengthMag(on);
      });
  // The slider shows tenths of the camera's amount.
  menu.AddFloatSlider(
      "Camera Distance Add",
      [self] {
        CameraMain* c = self ? self->CameraOrSay() : nullptr;
        return c ? c->ArmLengthMag() * 10.0f : 0.0f;
      },
      [self](float value) {
        if (CameraMain* c = self ? self->CameraOrSay() : nullptr) c->ArmLengthMag(value * 0.1f);
      },
      0.0f, 1.0f);
  menu.AddSpace();
  menu.AddIntSlider(
      "Dumbbell AddLevel",
      [self] {
        PlayerParam* p = self ? self->ParamOrSay() : nullptr;
        return p ? p->DumbbellAddLevel() : 0;
      },
      [self](int levels) {
        if (PlayerParam* p = self ? self->ParamOrSay() : nullptr) p->DumbbellAddLevel(levels);
      },
      0, 5);
  menu.BeginHorizontalLayoutGroup();
  menu.AddIntSlider(
      "CharaLevel",
      [self] {
        Player* p = self ? self->PlayerOrSay() : nullptr;
        return p ? p->GetLevel() : 1;
      },
      [self](int level) {
        if (self) self->m_tempLevel = level;
      },
      1, 100);
  // The level "Change" gives, until the tester moves the slider: the one it shows.
  SyncChosenLevel();
  menu.AddButton("Change", [self] {
    if (self) self->ChangeLevel();
  });
  menu.EndLayoutGroup();
  menu.AddIntSlider(
      "CharaLevel Max",
      [self] {
        PlayerParam* p = self ? self->ParamOrSay() : nullptr;
        return p ? p->LevelMax() : 1;
      },
      [self](int level) {
        if (PlayerParam* p = self ? self->ParamOrSay() : nullptr) p->LevelMax(level);
      },
      1, 100);
  menu.AddSpace();

  menu.EndLayoutGroup();
  menu.EndLayoutGroup();
  Show(m_Content.get(), false);

  // The slot id's slider picked its slot before the slot controls existed: pick it again now, so
  // they show that slot as it is (and only the sliders it has).
  SelectSlot(m_targetId);
}

// ---------------------------------------------------------------- the slot controls

void DebugOption::SelectSlot(int value) {
  m_targetId = value;
  Stage* stage = StageOrSay();
  Stage::GenerateData* data = stage ? stage->GetGenerateData(value) : nullptr;
  engine::VerticalLayoutGroup* group = m_generateDataGroup.get();
  if (!group) return;  // the page is still being built
  if (!data) {
    Show(group, false);
    return;
  }
  Show(group, true);
  DebugIntSlider* count = m_generateCountSlider.get();
  DebugIntSlider* enemy = m_enemyLevelSlider.get();
  if (!count || !enemy) return;
  m_tempEnemyLevel = data->enemyLevel;
  m_tempGenerateCount = data->dumbbellCount;
  Show(count, data->dumbbellCount > 0);
  Show(m_generateSpace.get(), data->dumbbellCount <= 0);
  count->UpdateValue(false);
  Show(enemy, data->isEnableEnemy);
  Show(m_enemySpace.get(), !data->isEnableEnemy);
  enemy->UpdateValue(false);
}

void DebugOption::WriteSlot() {
  Stage* stage = StageOrSay();
  Stage::GenerateData* data = stage ? stage->GetGenerateData(m_targetId) : nullptr;
  if (!data) return;
  data->enemyLevel = m_tempEnemyLevel;
  data->dumbbellCount = m_tempGenerateCount;
  ReportEvent("debug", {{"action", "set"},
                        {"slot", m_targetId},
                        {"dumbbell_count", data->dumbbellCount},
                        {"enemy_level", data->enemyLevel}});
}

void DebugOption::Regenerate() {
  Stage* stage = StageOrSay();
  if (!stage) return;
  stage->GenerateStage();
  ReportRegenerated(*stage);
  DebugIntSlider* count = m_generateCountSlider.get();
  DebugIntSlider* enemy = m_enemyLevelSlider.get();
  Stage::GenerateData* data = stage->GetGenerateData(m_targetId);
  if (!count || !enemy || !data) return;
  m_tempEnemyLevel = data->enemyLevel;
  m_tempGenerateCount = data->dumbbellCount;
  count->UpdateValue(false);
  Show(enemy, data->isEnableEnemy);
  enemy->UpdateValue(false);
}

// What the stage now holds in the selected slot (not what the table asked for): the dumbbells
// its cluster laid out and its enemy's (or the boss's) level; -1 where the slot has none.
void DebugOption::ReportRegenerated(Stage& stage) {
  int dumbbells = -1, enemyLevel = -1;
  const int slot = m_targetId;
  const int clusters = static_cast<int>(stage.m_generatorData.size());
  if (slot >= 0 && slot < clusters) {
    if (const DumbbellGenerator* g = stage.m_generatorData[size_t(slot)].get()) {
      dumbbells = static_cast<int>(g->Dumbbells().size());
    }
    if (size_t(slot) < stage.m_enemy.size()) {
      if (const Enemy* e = stage.m_enemy[size_t(slot)].get()) enemyLevel = e->GetLevel();
    }
  } else if (slot == clusters) {
    if (const LastBoss* b = stage.m_lastBoss.get()) enemyLevel = b->GetLevel();
  }
  ReportEvent("debug", {{"action", "regenerate"},
                        {"slot", slot},
                        {"dumbbells", dumbbells},
                        {"enemy_level", enemyLevel}});
}

void DebugOption::SyncChosenLevel() {
  if (Player* player = m_player.get()) m_tempLevel = player->GetLevel();
}

void DebugOption::ChangeLevel() {
  Player* player = PlayerOrSay();
  if (!player) return;
  player->SetLevel(m_tempLevel);
  ReportEvent("debug", {{"action", "change_level"}, {"level", player->GetLevel()}});
}

// ---------------------------------------------------------------- opening and closing

void DebugOption::OnClickDebugMenuButton() {
  DebugMenu* menu = DebugMenu::Instance();
  if (!menu) return;
  const bool open = menu->ToggleOpen();
  if (open) SyncChosenLevel();  // the refresh showed the character's level on its slider
  GameInput* input = InputOrSay();
  if (input) {
    if (open) {
      m_isInput = input->IsActive();
      input->IsActive(false);
    } else {
      input->IsActive(m_isInput);
    }
  }
  Show(m_HideDebugMenuSpace.get(), !open);
  Show(m_HideDebugMenuToggle.get(), open);
  Show(m_Content.get(), open);

  // The last id is the boss's slot; a selection beyond it follows the range down.
  Stage* stage = StageOrSay();
  if (DebugIntSlider* id = m_targetIdSlider.get(); id && id->Slider() && stage) {
    id->Slider()->SetMaxValue(static_cast<float>(stage->GenerateDatasCount() - 1));
  }
  // The slot's values as the stage holds them, shown but not written: "Set" writes back what the
  // tester has not moved unchanged, even where a slider's range cannot show it.
  if (Stage::GenerateData* data = stage ? stage->GetGenerateData(m_targetId) : nullptr) {
    m_tempEnemyLevel = data->enemyLevel;
    m_tempGenerateCount = data->dumbbellCount;
    if (DebugIntSlider* enemy = m_enemyLevelSlider.get()) enemy->UpdateValue(false);
    if (DebugIntSlider* count = m_generateCountSlider.get()) count->UpdateValue(false);
  }
  ReportEvent("debug",
              {{"action", open ? "open" : "close"}, {"input", input ? input->IsActive() : false}});
}

void DebugOption::Update() {
  DebugMenu* menu = DebugMenu::Instance();
  if (!menu || !menu->IsOpen()) return;
  // The game flow may switch input on while the panel is open (the title's fade ending): the
  // panel keeps it off, and closing switches it on as the game meant.
  GameMain* gm = GameMain::Instance();
  if (!gm) return;
  GameInput& input = gm->GetGameInput();
  if (input.IsActive()) {
    m_isInput = true;
    input.IsActive(false);
  }
}

void DebugOption::OnClickReloadSceneButton() {
  ReportEvent("debug", {{"action", "reload"}});
  engine::Runtime& rt = engine::Runtime::Current();
  rt.LoadScene(rt.activeSceneName());
}

}  // namespace game
