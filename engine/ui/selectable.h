#pragma once
// Controls that take the pointer: the base of buttons, toggles, sliders and text fields, and the
// button itself.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/math.h"
#include "engine/ui/events.h"
#include "engine/ui/graphic.h"

namespace engine {

// The tints of a control's graphic by state.
struct ColorBlock {
  Color normalColor = Color::White();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
};

class Selectable : public Behaviour, public IPointerHandler {
 public:
  bool interactable = true;
  // The graphic tinted by the control's state (none: no tint).
  Ref<Graphic> targetGraphic;
  ColorBlock colors;
  // The control's scale while pressed, relative to its designed scale (1 keeps it).
  float pressedScale = 1.0f;

  bool TakesPointer() const override;
  // Switches interaction and updates the look at once.
  void SetInteractable(bool value);
  bool isPressed() const { return pressed_; }

  void OnPointerDown(PointerEventData&) override;
  void OnPointerUp(PointerEventData&) override;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  void RefreshLook();

 private:
  bool pressed_ = false;
  Vector3 restScale_{1.0f};
};

class Button : public Selectable {
 public:
  Signal<> onClick;
  void OnPointerClick(PointerEventData&) override;
};

}  // namespace engine
