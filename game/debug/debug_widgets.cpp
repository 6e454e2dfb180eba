/*
 * Gives the panel's buttons, toggles and sliders their behaviour: Init stores a title and
 * callbacks, listens to the engine control and, for toggles and sliders, shows the bound value at
 * once. Values then travel two ways. A refresh reads the getter and moves the control with
 * refreshing_ set, so the listener ignores the change and the setter is not called. A tester's
 * change passes the listener, updates the label or tint and ends in the setter; typed numbers join
 * this way by moving the slider. A repeated Init swaps the callbacks and keeps the listener while
 * the control is the same.
 */
#include "game/debug/debug_widgets.h"

#include <climits>
#include <cmath>
#include <type_traits>

#include "engine/core/culture.h"
#include "game/flow/log_once.h"

namespace game {

namespace {

// Toward zero, as the slider's float becomes the bound int; out-of-range floats stop at the ends.
int TruncToInt(float v) {
  // NaN would fail both comparisons below, and casting it to int is undefined behaviour.
  if (std::isnan(v)) return 0;
  // As a float, INT_MAX rounds up to 2147483648, so >= catches the first value whose cast would
  // overflow. -2.7 passes both tests and gives -2.
  if (v >= 2147483647.0f) return INT_MAX;
  if (v <= -2147483648.0f) return INT_MIN;
  return static_cast<int>(v);
}

// logged is the calling widget's own mask, so two widgets lacking the same reference are both
// reported, while repeated calls on one of them are not.
void LogMissing(unsigned& logged, unsigned bit, const engine::Component& c, const char* what) {
  if (!FirstTime(logged, bit)) return;
  std::string type = c.TypeName();
  // Drops any namespace: game::DebugToggle would be logged as DebugToggle.
  if (size_t colon = type.rfind("::"); colon != std::string::npos) type.erase(0, colon + 2);
  engine::Log::Error(
      engine::Format("{0} '{1}': {2} is not set", type, c.gameObject().name(), what));
}

}  // namespace

// ---------------------------------------------------------------- DebugButton

void DebugButton::Missing(unsigned bit, const char* what) {
  LogMissing(missingLogged_, bit, *this, what);
}

void DebugButton::Init(const std::string& title, std::function<void()> onClick) {
  if (engine::Text* t = m_Text.get()) {
    t->text = title;
  } else {
    Missing(1u << 0, "the label (m_Text)");
  }
  m_OnClick = std::move(onClick);
  engine::Button* button = m_Button.get();
  if (!button) {
    Missing(1u << 1, "the button (m_Button)");
    return;
  }
  if (subscribed_ == button) return;  // already listening: the new action is what runs
  // listener_ is about to be overwritten, and without it the old button's listener could no longer
  // be removed.
  if (engine::Button* old = subscribed_.get()) old->onClick.RemoveListener(listener_);
  engine::Ref<DebugButton> self(this);
  listener_ = button->onClick.AddListener([self] {
    if (self) self->OnClick();
  });
  subscribed_ = button;
}

void DebugButton::OnClick() {
  if (!m_OnClick) return;
  // A copy: the action may Init this button again, which would free the one running.
  std::function<void()> action = m_OnClick;
  action();
}

void DebugButton::OnDestroy() {
  if (engine::Button* b = subscribed_.get()) b->onClick.RemoveListener(listener_);
  subscribed_.reset();
}

// ---------------------------------------------------------------- DebugToggle

void DebugToggle::Missing(unsigned bit, const char* what) {
  LogMissing(missingLogged_, bit, *this, what);
}

void DebugToggle::Init(const std::string& title, std::function<bool()> getter,
                       std::function<void(bool)> setter) {
  if (engine::Text* t = m_Text.get()) {
    t->text = title;
  } else {
    Missing(1u << 0, "the label (m_Text)");
  }
  m_Getter = std::move(getter);
  m_Setter = std::move(setter);
  engine::Toggle* toggle = m_Toggle.get();
  if (toggle && subscribed_ != toggle) {
    if (engine::Toggle* old = subscribed_.get()) old->onValueChanged.RemoveListener(listener_);
    engine::Ref<DebugToggle> self(this);
    listener_ = toggle->onValueChanged.AddListener([self](bool on) {
      if (self && !self->refreshing_) self->OnValueChanged(on);
    });
    subscribed_ = toggle;
  }
  // Forced, because a new toggle may already stand at the getter's value and would then be left
  // untinted.
  UpdateValue(true);
}

void DebugToggle::UpdateValue(bool isForceUpdate) {
  engine::Toggle* toggle = m_Toggle.get();
  if (!toggle) {
    Missing(1u << 1, "the toggle (m_Toggle)");
    return;
  }
  // Without a getter the toggle's own state counts, so a forced call still sets the tint.
  const bool value = m_Getter ? m_Getter() : toggle->isOn();
  if (toggle->isOn() == value && !isForceUpdate) return;
  // Shown, not written: the game's value is what it already is.
  refreshing_ = true;
  toggle->SetIsOn(value);
  refreshing_ = false;
  Tint(value);
}

void DebugToggle::Tint(bool value) {
  if (engine::Graphic* image = m_Image.get()) {
    image->color = value ? m_OnColor : m_OffColor;
  } else {
    Missing(1u << 2, "the image (m_Image)");
  }
}

void DebugToggle::OnValueChanged(bool value) {
  Tint(value);
  if (m_Setter) m_Setter(value);
}

// A toggle that outlives this component must not call into it.
void DebugToggle::OnDestroy() {
  if (engine::Toggle* t = subscribed_.get()) t->onValueChanged.RemoveListener(listener_);
  subscribed_.reset();
}

// ---------------------------------------------------------------- DebugSliderBase<T>

template <typename T>
void DebugSliderBase<T>::Missing(unsigned bit, const char* what) {
  LogMissing(missingLogged_, bit, *this, what);
}

// The range is left to the derived Init, which calls ApplyRange and then UpdateValue after this.
// That order matters: a value shown before the range is set would be clamped to the old limits.
template <typename T>
void DebugSliderBase<T>::Init(const std::string& title, std::function<T()> getter,
                              std::function<void(T)> setter, T /*min*/, T /*max*/) {
  m_Title = title;
  m_Getter = std::move(getter);
  m_Setter = std::move(setter);
  engine::Ref<DebugSliderBase<T>> self(this);
  engine::Slider* slider = m_Slider.get();
  if (!slider) {
    // No return here, so the number field is still connected. UpdateValue uses the same bit, which
    // keeps the missing slider to one message.
    Missing(1u << 0, "the slider (m_Slider)");
  } else if (sliderSubscribed_ != slider) {
    if (engine::Slider* old = sliderSubscribed_.get()) {
      old->onValueChanged.RemoveListener(sliderListener_);
    }
    sliderListener_ = slider->onValueChanged.AddListener([self](float v) {
      if (self && !self->refreshing_) self->OnValueChanged(v);
    });
    sliderSubscribed_ = slider;
  }
  engine::InputField* field = m_InputField.get();
  if (!field) {
    Missing(1u << 1, "the number field (m_InputField)");
  } else if (fieldSubscribed_ != field) {
    if (engine::InputField* old = fieldSubscribed_.get()) {
      old->onEndEdit.RemoveListener(fieldListener_);
    }
    // No refreshing_ test as on the slider: none of these methods writes to the field, so an edit
    // comes from outside them.
    fieldListener_ = field->onEndEdit.AddListener([self](const std::string& text) {
      if (self) self->OnEndEdit(text);
    });
    fieldSubscribed_ = field;
  }
}

template <typename T>
void DebugSliderBase<T>::OnDestroy() {
  if (engine::Slider* s = sliderSubscribed_.get())
    s->onValueChanged.RemoveListener(sliderListener_);
  if (engine::InputField* f = fieldSubscribed_.get()) f->onEndEdit.RemoveListener(fieldListener_);
  sliderSubscribed_.reset();
  fieldSubscribed_.reset();
}

template <typename T>
void DebugSliderBase<T>::ApplyRange(float min, float max, bool wholeNumbers) {
  engine::Slider* slider = m_Slider.get();
  if (!slider) return;
  // Should new limits push the slider to another value, the flag keeps that move from reaching the
  // setter and changing the game's value.
  refreshing_ = true;
  if (wholeNumbers) slider->SetWholeNumbers(true);
  slider->SetMinValue(min);
  slider->SetMaxValue(max);
  refreshing_ = false;
}

// With a range of 0 to 100 and a value of 150, the slider stands at 100 while shown_ and the label
// hold 150. Typed relies on that difference.
template <typename T>
void DebugSliderBase<T>::Show(T value, float position) {
  if (engine::Slider* slider = m_Slider.get()) {
    refreshing_ = true;
    slider->SetValue(position);  // clamped to the range: the label tells the true value
    refreshing_ = false;
  }
  shown_ = value;
  SetLabel(value);
}

// The setter runs last, so if it refreshes this same widget, the label from that refresh stands.
template <typename T>
void DebugSliderBase<T>::Moved(T value) {
  shown_ = value;
  SetLabel(value);
  if (m_Setter) m_Setter(value);
}

// With 150 shown on a slider from 0 to 100, before is 100. Typing 100 or 120 leaves the slider
// there and raises no change, but shown_ is 150, so OnValueChanged(100) is called directly. Typing
// 40 moves the slider, and its listener does the rest. Typing the value already shown calls no
// setter.
template <typename T>
void DebugSliderBase<T>::Typed(float value) {
  engine::Slider* slider = m_Slider.get();
  if (!slider) return;
  const float before = slider->value();
  slider->SetValue(value);  // a move is the tester's, and is reported
  // Where the slider already stood (at an end, while the label tells a value beyond it) the
  // tester still asked for that value.
  if (slider->value() == before && shown_ != FromSlider(before)) OnValueChanged(before);
}

template <typename T>
void DebugSliderBase<T>::SetLabel(T value) {
  std::string text;
  if constexpr (std::is_same_v<T, int>) {
    text = engine::Culture::FormatInt(value);
  } else {
    text = engine::Culture::FormatFloat(value);
  }
  if (engine::Text* t = m_Text.get()) {
    t->text = engine::Format("{0}: {1}", m_Title, text);
  } else {
    Missing(1u << 2, "the label (m_Text)");
  }
}

template <typename T>
T DebugSliderBase<T>::FromSlider(float value) {
  // Typed compares shown_ with the slider in the bound type, so an int slider needs the same
  // truncation here as in OnValueChanged.
  if constexpr (std::is_same_v<T, int>) {
    return TruncToInt(value);
  } else {
    return value;
  }
}

// The template's bodies are in this file, so the types it is used with must be instantiated here;
// another T would fail to link.
template class DebugSliderBase<int>;
template class DebugSliderBase<float>;

// ---------------------------------------------------------------- DebugIntSlider

void DebugIntSlider::Init(const std::string& title, std::function<int()> getter,
                          std::function<void(int)> setter, int min, int max) {
  DebugSliderBase<int>::Init(title, std::move(getter), std::move(setter), min, max);
  ApplyRange(static_cast<float>(min), static_cast<float>(max), true);
  UpdateValue(true);
}

void DebugIntSlider::UpdateValue(bool isForceUpdate) {
  engine::Slider* slider = Slider();
  if (!slider) {
    Missing(1u << 0, "the slider (m_Slider)");
    return;
  }
  const int current = TruncToInt(slider->value());
  const int wanted = m_Getter ? m_Getter() : current;
  // A value beyond the range differs from the slider's position and is shown again at every call.
  // The int goes along beside its float, so the label stays exact where large numbers round.
  if (wanted != current || isForceUpdate) Show(wanted, static_cast<float>(wanted));
}

void DebugIntSlider::OnValueChanged(float value) { Moved(TruncToInt(value)); }

void DebugIntSlider::OnEndEdit(const std::string& text) {
  int v = 0;
  // Text that does not parse is dropped: slider, label and bound value stay as they were.
  if (engine::Culture::TryParseInt(text, v)) Typed(static_cast<float>(v));
}

// ---------------------------------------------------------------- DebugFloatSlider

void DebugFloatSlider::Init(const std::string& title, std::function<float()> getter,
                            std::function<void(float)> setter, float min, float max) {
  DebugSliderBase<float>::Init(title, std::move(getter), std::move(setter), min, max);
  // Unlike the int slider, this leaves the template's whole-number setting as it is, since
  // ApplyRange can turn that on but not off.
  ApplyRange(min, max, false);
  UpdateValue(true);
}

void DebugFloatSlider::UpdateValue(bool isForceUpdate) {
  engine::Slider* slider = Slider();
  if (!slider) {
    Missing(1u << 0, "the slider (m_Slider)");
    return;
  }
  const float current = slider->value();
  float wanted = m_Getter ? m_Getter() : current;
  // Not a number is no value to show: the slider stays, and shows where it stands.
  if (std::isnan(wanted)) wanted = current;
  // An exact comparison is enough: a tiny difference merely causes another Show, which does not
  // call the setter.
  if (wanted != current || isForceUpdate) Show(wanted, wanted);
}

void DebugFloatSlider::OnValueChanged(float value) { Moved(value); }

void DebugFloatSlider::OnEndEdit(const std::string& text) {
  float v = 0.0f;
  if (engine::Culture::TryParseFloat(text, v)) Typed(v);
}

}  // namespace game
