/*
 * Keeps a control's look in step with its state: pressing, releasing, enabling and disabling each
 * update the pressed flag or read it, then re-tint the target graphic. A press may also squeeze
 * the transform, so the scale at rest is saved first and put back later.
 */
#include "engine/ui/selectable.h"

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"

namespace engine {

bool Selectable::TakesPointer() const {
  return interactable && isActiveAndEnabled() && GroupsAllowInteraction(gameObject());
}

void Selectable::SetInteractable(bool value) {
  interactable = value;
  RefreshLook();
}

void Selectable::RefreshLook() {
  Graphic* g = targetGraphic.get();
  if (!g) return;
  if (!interactable) {
    g->tint = colors.disabledColor;
  } else if (pressed_) {
    g->tint = colors.pressedColor;
  } else {
    g->tint = colors.normalColor;
  }
}

void Selectable::OnPointerDown(PointerEventData&) {
  // Saved only on the first press: a second one without a release would take the squeezed scale as
  // the rest scale.
  if (!pressed_) restScale_ = transform().localScale();
  pressed_ = true;
  if (pressedScale != 1.0f) transform().SetLocalScale(restScale_ * pressedScale);
  RefreshLook();
}

void Selectable::OnPointerUp(PointerEventData&) {
  if (pressed_ && pressedScale != 1.0f) transform().SetLocalScale(restScale_);
  pressed_ = false;
  RefreshLook();
}

void Selectable::OnEnable() { RefreshLook(); }

void Selectable::OnDisable() {
  // A control hidden while held must not stay squeezed or tinted when it comes back.
  if (pressed_ && pressedScale != 1.0f) transform().SetLocalScale(restScale_);
  pressed_ = false;
  RefreshLook();
}

void Button::OnPointerClick(PointerEventData&) {
  if (TakesPointer()) onClick.Invoke();
}

}  // namespace engine
