#include "game/debug/debug_widgets.h"

#include <climits>
#include <cmath>

#include "engine/core/culture.h"
#include "game/flow/log_once.h"

namespace game {

namespace {

// Toward zero, as the slider's float becomes the bound int; out-of-range floats stop at the ends.
int TruncToInt(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0f) return INT_MAX;
  if (v <= -2147483648.0f) return INT_MIN;
  return static_cast<int>(v);
}

void LogMissing(unsigned& logged, unsigned bit, const engine::Component& c, const char* what) {
  if (!FirstTime(logged, bit)) return;
  std::string type = c.TypeName();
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
      if (self) self->OnValueChanged(on);
    });
    subscribed_ = toggle;
  }
  UpdateValue(true);
}

void DebugToggle::UpdateValue(bool isForceUpdate) {
  engine::Toggle* toggle = m_Toggle.get();
  if (!toggle) {
    Missing(1u << 1, "the toggle (m_Toggle)");
    return;
  }
  const bool value = m_Getter ? m_Getter() : toggle->isOn();
  if (toggle->isOn() != value) {
    toggle->SetIsOn(value);  // its report tints and calls the setter
  } else if (isForceUpdate) {
    OnValueChanged(value);
  }
}

void DebugToggle::OnValueChanged(bool value) {
  if (engine::Graphic* image = m_Image.get()) {
    image->color = value ? m_OnColor : m_OffColor;
  } else {
    Missing(1u << 2, "the image (m_Image)");
  }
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

template <typename T>
void DebugSliderBase<T>::Init(const std::string& title, std::function<T()> getter,
                              std::function<void(T)> setter, T /*min*/, T /*max*/) {
  m_Title = title;
  m_Getter = std::move(getter);
  m_Setter = std::move(setter);
  engine::Ref<DebugSliderBase<T>> self(this);
  engine::Slider* slider = m_Slider.get();
  if (!slider) {
    Missing(1u << 0, "the slider (m_Slider)");
  } else if (sliderSubscribed_ != slider) {
    if (engine::Slider* old = sliderSubscribed_.get()) {
      old->onValueChanged.RemoveListener(sliderListener_);
    }
    sliderListener_ = slider->onValueChanged.AddListener([self](float v) {
      if (self && !self->applyingRange_) self->OnValueChanged(v);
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
  applyingRange_ = true;
  if (wholeNumbers) slider->SetWholeNumbers(true);
  slider->SetMinValue(min);
  slider->SetMaxValue(max);
  applyingRange_ = false;
}

template <typename T>
void DebugSliderBase<T>::MoveTo(float target, bool isForceUpdate) {
  engine::Slider* slider = m_Slider.get();
  if (!slider) return;
  const float before = slider->value();
  slider->SetValue(target);  // a change is reported, and the report refreshes
  if (isForceUpdate && slider->value() == before) OnValueChanged(slider->value());
}

template <typename T>
void DebugSliderBase<T>::SetLabel(const std::string& valueText) {
  if (engine::Text* t = m_Text.get()) {
    t->text = engine::Format("{0}: {1}", m_Title, valueText);
  } else {
    Missing(1u << 2, "the label (m_Text)");
  }
}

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
  if (m_Getter) {
    const int wanted = m_Getter();
    if (wanted != current) {
      MoveTo(static_cast<float>(wanted), isForceUpdate);
      return;
    }
  }
  if (isForceUpdate) OnValueChanged(static_cast<float>(current));
}

void DebugIntSlider::OnValueChanged(float value) {
  const int v = TruncToInt(value);
  SetLabel(engine::Culture::FormatInt(v));
  if (m_Setter) m_Setter(v);
}

void DebugIntSlider::OnEndEdit(const std::string& text) {
  int v = 0;
  if (!engine::Culture::TryParseInt(text, v)) return;
  if (engine::Slider* slider = Slider()) slider->SetValue(static_cast<float>(v));
}

// ---------------------------------------------------------------- DebugFloatSlider

void DebugFloatSlider::Init(const std::string& title, std::function<float()> getter,
                            std::function<void(float)> setter, float min, float max) {
  DebugSliderBase<float>::Init(title, std::move(getter), std::move(setter), min, max);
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
  const float wanted = m_Getter ? m_Getter() : current;
  // Not a number also differs: the slider ignores it and a forced update shows where it stands.
  if (wanted != current) {
    MoveTo(wanted, isForceUpdate);
    return;
  }
  if (isForceUpdate) OnValueChanged(wanted);
}

void DebugFloatSlider::OnValueChanged(float value) {
  SetLabel(engine::Culture::FormatFloat(value));
  if (m_Setter) m_Setter(value);
}

void DebugFloatSlider::OnEndEdit(const std::string& text) {
  float v = 0.0f;
  if (!engine::Culture::TryParseFloat(text, v)) return;
  if (engine::Slider* slider = Slider()) slider->SetValue(v);
}

}  // namespace game
