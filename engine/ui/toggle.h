#pragma once
// An on/off switch. A click flips it; any change of its state, by the pointer or by code,
// reports the new state to the listeners, and setting the state it already has reports nothing.

#include "engine/ui/selectable.h"

namespace engine {

class Toggle : public Selectable {
 public:
  // Shown while on, hidden while off (a check mark).
  Ref<Graphic> graphic;
  Signal<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  void SetIsOn(bool value);
  void SetIsOnWithoutNotify(bool value);

  void OnPointerClick(PointerEventData&) override;
  void OnEnable() override;

 private:
  void Set(bool value, bool notify);
  void UpdateGraphic();
  bool isOn_ = false;
};

}  // namespace engine
