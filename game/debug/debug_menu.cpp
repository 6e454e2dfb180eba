/*
 * Builds a debug panel at run time from copies of widget templates and keeps bound widgets in step
 * with the values they show. The Add and Begin calls go through CreateUI, which puts the copy
 * under the current parent; a group that was made becomes that parent until its EndLayoutGroup.
 * When no widget can be made the caller gets null and nothing is bound. Opening the menu refreshes
 * the bound widgets before the open action runs.
 */
#include "game/debug/debug_menu.h"

#include "game/flow/log_once.h"

namespace game {

using UIType = DebugParam::UIType;

void DebugMenu::Missing(unsigned bit, const char* what) {
  // Each missing part has its own bit in the shared mask, so reporting one does not silence
  // another.
  if (!FirstTime(missingLogged_, bit)) return;
  engine::Log::Error(std::string("DebugMenu: ") + what);
}

void DebugMenu::Awake() {
  // This override hides the base Awake, which therefore has to be called by name.
  SingletonBehaviour<DebugMenu>::Awake();
  m_CurrParent = m_TopTransform;
}

template <typename T>
T* DebugMenu::CreateUI(UIType type) {
  if (!m_DebugParam) {
    Missing(1u << 0, "the widget templates (m_DebugParam) are not set");
    return nullptr;
  }
  const DebugParam::UIData* data = m_DebugParam->GetUIData(type);
  if (!data) return nullptr;  // said by GetUIData
  engine::Transform* parent = m_CurrParent.get();
  if (!parent) parent = m_TopTransform.get();  // a group taken away sends what follows to the top
  if (!parent) {
    Missing(1u << 1, "the top (m_TopTransform) is not set");
    return nullptr;
  }
  engine::GameObject* copy = engine::Instantiate(data->Template(), parent);
  if (!copy) return nullptr;  // a template without a recipe says so itself
  T* component = copy->GetComponent<T>();
  if (!component) {
    // Template faults use bits 4 to 19, clear of the bits for unset references: type 3 takes bit
    // 7. Types 16 apart would share a bit.
    const unsigned bit = 1u << (4 + static_cast<unsigned>(type) % 16);
    if (FirstTime(missingLogged_, bit)) {
      engine::Log::Error(engine::Format("DebugMenu: the template '{0}' of {1} lacks its component",
                                        data->Template().name, DebugParam::UITypeName(type)));
    }
    // The copy already hangs under the parent, so it is removed rather than left as a dead entry
    // in the layout.
    engine::Destroy(*copy);
    return nullptr;
  }
  return component;
}

void DebugMenu::AddBound(engine::Behaviour* widget, IDebugValueUpdatable* ui) {
  // Both pointers lead to the same widget: the reference shows whether it still exists, which the
  // plain interface pointer cannot.
  m_UpdatableValueUIs.push_back({engine::Ref<engine::Behaviour>(widget), ui});
}

engine::LayoutElement* DebugMenu::AddSpace() {
  return CreateUI<engine::LayoutElement>(UIType::Space);
}

DebugButton* DebugMenu::AddButton(const std::string& title, std::function<void()> onClick) {
  DebugButton* button = CreateUI<DebugButton>(UIType::Button);
  if (button) button->Init(title, std::move(onClick));
  return button;
}

DebugToggle* DebugMenu::AddToggle(const std::string& title, std::function<bool()> getter,
                                  std::function<void(bool)> setter) {
  DebugToggle* toggle = CreateUI<DebugToggle>(UIType::Toggle);
  if (!toggle) return nullptr;
  toggle->Init(title, std::move(getter), std::move(setter));
  // Bound only after Init, so a refresh does not meet a widget without its getter.
  AddBound(toggle, toggle);
  return toggle;
}

DebugIntSlider* DebugMenu::AddIntSlider(const std::string& title, std::function<int()> getter,
                                        std::function<void(int)> setter, int min, int max) {
  DebugIntSlider* slider = CreateUI<DebugIntSlider>(UIType::IntSlider);
  if (!slider) return nullptr;
  slider->Init(title, std::move(getter), std::move(setter), min, max);
  AddBound(slider, slider);
  return slider;
}

DebugFloatSlider* DebugMenu::AddFloatSlider(const std::string& title, std::function<float()> getter,
                                            std::function<void(float)> setter, float min,
                                            float max) {
  DebugFloatSlider* slider = CreateUI<DebugFloatSlider>(UIType::FloatSlider);
  if (!slider) return nullptr;
  slider->Init(title, std::move(getter), std::move(setter), min, max);
  AddBound(slider, slider);
  return slider;
}

template <typename T>
T* DebugMenu::BeginGroup(UIType type) {
  T* group = CreateUI<T>(type);
  // A failed group is recorded too, so that its EndLayoutGroup does not leave the group around it.
  // Widgets added in between land in that outer group.
  brackets_.push_back(group != nullptr);
  if (group) m_CurrParent = &group->transform();
  return group;
}

engine::HorizontalLayoutGroup* DebugMenu::BeginHorizontalLayoutGroup() {
  return BeginGroup<engine::HorizontalLayoutGroup>(UIType::HorizontalLayoutGroup);
}

engine::VerticalLayoutGroup* DebugMenu::BeginVerticalLayoutGroup() {
  return BeginGroup<engine::VerticalLayoutGroup>(UIType::VerticalLayoutGroup);
}

engine::GridLayoutGroup* DebugMenu::BeginGridLayoutGroup() {
  return BeginGroup<engine::GridLayoutGroup>(UIType::GridLayoutGroup);
}

void DebugMenu::EndLayoutGroup() {
  if (!brackets_.empty()) {
    // After one group made and one failed inside it, the first End pops false and stays put; the
    // second pops true and climbs.
    const bool made = brackets_.back();
    brackets_.pop_back();
    if (!made) return;  // nothing was entered, so there is nothing to leave
  }
  engine::Transform* current = m_CurrParent.get();
  // The top is the ceiling, and a parent that has been destroyed offers no way up either.
  if (!current || current == m_TopTransform.get()) {
    engine::Log::Warning("これ以上階層を上がれません.");
    return;
  }
  m_CurrParent = current->parent();
}

bool DebugMenu::ToggleOpen() {
  m_IsOpen = !m_IsOpen;
  engine::CanvasGroup* bg = m_BgCanvasGroup.get();
  // A missing background does not stop the toggle: the state, the refresh and the actions go on
  // without it.
  if (!bg) Missing(1u << 2, "the background (m_BgCanvasGroup) is not set");
  if (m_IsOpen) {
    if (bg) {
      bg->alpha = 1.0f;
      bg->blocksRaycasts = true;
    }
    CheckUpdateValues();
    // A copy: the action may replace itself.
    if (m_OnOpenAction) {
      std::function<void()> action = m_OnOpenAction;
      action();
    }
  } else {
    if (bg) {
      bg->alpha = 0.0f;
      // Alpha alone would not do: raycasts look at this flag and not at alpha, so an invisible
      // panel would still catch presses.
      bg->blocksRaycasts = false;
    }
    if (m_OnCloseAction) {
      std::function<void()> action = m_OnCloseAction;
      action();
    }
  }
  // Read after the action, which may itself have toggled the menu again.
  return m_IsOpen;
}

void DebugMenu::CheckUpdateValues() {
  // By index, and the entry read before the call: a setter may add widgets, growing the list.
  for (size_t i = 0; i < m_UpdatableValueUIs.size(); ++i) {
    if (!m_UpdatableValueUIs[i].owner) continue;  // a widget taken away is skipped
    IDebugValueUpdatable* ui = m_UpdatableValueUIs[i].ui;
    ui->UpdateValue(false);
  }
}

}  // namespace game
