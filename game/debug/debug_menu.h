#pragma once
// The in-game debug panel. Code builds its contents by calling the factory in order: each call
// makes one widget from the panel's templates (DebugParam) under the current parent, or opens or
// closes a layout group, so a Begin... and its EndLayoutGroup bracket what is made between them,
// to any depth. Toggles and sliders are bound to getters and setters; every time the panel
// opens, each of them re-reads its value.
//
// The panel starts closed. Open, its background covers the game and takes the pointer; closed,
// it is invisible and lets the pointer through. Showing and hiding the widgets is the page's work.
//
// A kind whose template is missing is logged by DebugParam ("UI[Toggle]が登録されていません。")
// and its Add... or Begin... returns nullptr; a group that could not be made still takes its
// EndLayoutGroup, so what follows is placed as if it had been made. An EndLayoutGroup at the top
// logs "これ以上階層を上がれません." and changes nothing.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "game/debug/debug_param.h"
#include "game/debug/debug_widgets.h"
#include "game/flow/singleton.h"

namespace game {

class DebugMenu : public SingletonBehaviour<DebugMenu> {
 public:
  // Design time.
  std::shared_ptr<DebugParam> m_DebugParam;
  engine::Ref<engine::CanvasGroup> m_BgCanvasGroup;  // the panel's background
  engine::Ref<engine::Transform> m_TopTransform;     // the root of the panel's contents

  // Called after the panel opens and after it closes; unset by default.
  const std::function<void()>& OnOpenAction() const { return m_OnOpenAction; }
  void OnOpenAction(std::function<void()> action) { m_OnOpenAction = std::move(action); }
  const std::function<void()>& OnCloseAction() const { return m_OnCloseAction; }
  void OnCloseAction(std::function<void()> action) { m_OnCloseAction = std::move(action); }

  bool IsOpen() const { return m_IsOpen; }

  // ---- the factory: one element under the current parent each ----
  engine::LayoutElement* AddSpace();
  // Buttons are not re-read on opening.
  DebugButton* AddButton(const std::string& title, std::function<void()> onClick);
  DebugToggle* AddToggle(const std::string& title, std::function<bool()> getter,
                         std::function<void(bool)> setter);
  DebugIntSlider* AddIntSlider(const std::string& title, std::function<int()> getter,
                               std::function<void(int)> setter, int min, int max);
  DebugFloatSlider* AddFloatSlider(const std::string& title, std::function<float()> getter,
                                   std::function<void(float)> setter, float min, float max);
  // The group becomes the current parent.
  engine::HorizontalLayoutGroup* BeginHorizontalLayoutGroup();
  engine::VerticalLayoutGroup* BeginVerticalLayoutGroup();
  engine::GridLayoutGroup* BeginGridLayoutGroup();
  // Back to the current parent's own parent.
  void EndLayoutGroup();

  // Opens or closes the panel and returns whether it is now open. Opening shows the background,
  // lets it take the pointer, re-reads every bound widget in the order they were added, then
  // calls OnOpenAction; closing hides it, lets the pointer through, then calls OnCloseAction.
  bool ToggleOpen();

  void Awake() override;

 private:
  struct Bound {
    engine::Ref<engine::Behaviour> owner;
    IDebugValueUpdatable* ui;
  };

  template <typename T>
  T* CreateUI(DebugParam::UIType type);
  template <typename T>
  T* BeginGroup(DebugParam::UIType type);
  void AddBound(engine::Behaviour* widget, IDebugValueUpdatable* ui);
  void CheckUpdateValues();
  void Missing(unsigned bit, const char* what);

  bool m_IsOpen = false;
  engine::Ref<engine::Transform> m_CurrParent;
  std::vector<Bound> m_UpdatableValueUIs;
  std::function<void()> m_OnOpenAction;
  std::function<void()> m_OnCloseAction;
  // One entry per open bracket: whether its group was made (a missing template makes none).
  std::vector<bool> brackets_;
  unsigned missingLogged_ = 0;
};

}  // namespace game
