#pragma once
// The debug panel's page. On its first frame it builds, through DebugMenu's factory, a header
// row with the "Debug Menu" button that opens and closes the panel (and, while open, a "Hide menu
// button" toggle that makes that button transparent but still tappable), and the page's controls:
// reload the scene, show the stage's slot ids, pick a slot and edit its dumbbell count and enemy
// level ("Set" writes them to the stage's table, "Regenerate" rebuilds the stage from it), the
// camera's extra distance (stored in the camera only), the levels a dumbbell gives, the player's
// level ("Change") and the level cap.
//
// Building the page and opening it show every bound value and write none: a value outside its
// slider's range leaves the slider at its end, the label telling the true value, and the game's
// value as it is until the tester moves that control. While the panel is open the game's input
// is off; closing puts it back as it was when the panel opened (or on, if the game switched it
// on meanwhile). What a tester does is reported as "debug" events with an "action" ("open",
// "close", "set", "regenerate", "change_level", "reload").
//
// Missing design-time references are logged once each and what needs them is skipped.
//
// A page told before its first frame that it has no menu button (HasMenuButton(false): the page a
// player opens in the browser) builds no header row at all, so nothing of the panel covers the
// top of the screen; its controls are built as always, and only code opens the panel then.

#include <memory>

#include "engine/engine.h"
#include "game/debug/debug_menu.h"

namespace game {

class CameraMain;
class GameInput;
class Player;
class PlayerParam;
class Stage;

class DebugOption : public engine::Behaviour {
 public:
  // Design time.
  std::shared_ptr<game::PlayerParam> m_playerParam;
  engine::Ref<game::Stage> m_stage;
  engine::Ref<game::Player> m_player;
  engine::Ref<game::CameraMain> m_cameraMain;

  // Opens or closes the panel: game input off while open, back as it was after; the header and
  // the controls shown to match; the slot id's range follows the stage and, when the slot has
  // data, its sliders show the slot's values.
  void OnClickDebugMenuButton();
  // Loads the active scene again, replacing the running one (this page too).
  void OnClickReloadSceneButton();

  // Whether the page builds its header row with the "Debug Menu" button (by default it does).
  // Read when the page is built, on its first frame.
  bool HasMenuButton() const { return m_hasMenuButton; }
  void HasMenuButton(bool has) { m_hasMenuButton = has; }

  void Start() override;
  // Keeps the game's input off while the panel is open.
  void Update() override;

 private:
  void Build(DebugMenu& menu);
  void BuildHeader(DebugMenu& menu);
  void SelectSlot(int value);
  void WriteSlot();
  void Regenerate();
  void ChangeLevel();
  // The level "Change" gives follows the character's while the tester has not chosen another.
  void SyncChosenLevel();
  void ReportRegenerated(game::Stage& stage);

  game::Stage* StageOrSay();
  game::Player* PlayerOrSay();
  game::CameraMain* CameraOrSay();
  game::PlayerParam* ParamOrSay();
  game::GameInput* InputOrSay();
  void Missing(unsigned bit, const char* what);

  engine::Ref<engine::LayoutElement> m_HideDebugMenuSpace;
  engine::Ref<DebugToggle> m_HideDebugMenuToggle;
  engine::Ref<engine::HorizontalLayoutGroup> m_Content;
  engine::Ref<engine::VerticalLayoutGroup> m_generateDataGroup;
  engine::Ref<engine::LayoutElement> m_enemySpace;
  engine::Ref<DebugIntSlider> m_enemyLevelSlider;
  engine::Ref<engine::LayoutElement> m_generateSpace;
  engine::Ref<DebugIntSlider> m_generateCountSlider;
  engine::Ref<DebugIntSlider> m_targetIdSlider;
  int m_targetId = 0;
  int m_tempEnemyLevel = 0;
  int m_tempGenerateCount = 0;
  int m_tempLevel = 0;
  bool m_isInput = false;
  bool m_hasMenuButton = true;

  unsigned missingLogged_ = 0;
};

}  // namespace game
