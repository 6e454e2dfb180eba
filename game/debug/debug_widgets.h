#pragma once
// The debug panel's widgets: a button that runs an action, a toggle bound to a bool, and two
// sliders with a number field, bound to an int and to a float. A bound widget shows what its
// getter returns and calls its setter whenever the value changes.
//
// Only the tester writes a value: the setter is called when the tester moves the control (a drag,
// a tap, a typed number), never when the widget is made or refreshed. A refresh
// (UpdateValue, from Init and when the panel opens) shows the getter's value: the slider moves to
// it as far as its range allows and the label tells the true value, so a level cap of 150 on a
// slider of 1..100 stands at 100, reads "150" and stays 150 until the tester moves it. A value
// typed into the field reaches the setter clamped to the range.
//
// Numbers in labels and fields follow engine::Culture (the device's decimal mark).
//
// Each widget lives on a template object that the panel copies; missing design-time pieces (its
// label, its control) are logged once and what needs them is skipped.

#include <functional>
#include <string>

#include "engine/engine.h"

namespace game {

// What the panel asks of its bound widgets when it opens.
class IDebugValueUpdatable {
 public:
  virtual ~IDebugValueUpdatable() = default;
  // Re-reads the getter and shows its value, calling no setter: a value that differs from the
  // control's moves the control; an equal one does nothing unless `isForceUpdate`.
  virtual void UpdateValue(bool isForceUpdate) = 0;
};

class DebugButton : public engine::Behaviour {
 public:
  // Design time.
  engine::Ref<engine::Text> m_Text;
  engine::Ref<engine::Button> m_Button;

  engine::Button* Button() const { return m_Button.get(); }
  // Labels the button with `title` and runs `onClick` on each click (a later Init replaces both).
  void Init(const std::string& title, std::function<void()> onClick);

  void OnDestroy() override;

 private:
  void OnClick();
  void Missing(unsigned bit, const char* what);

  std::function<void()> m_OnClick;
  engine::Ref<engine::Button> subscribed_;
  int listener_ = 0;
  unsigned missingLogged_ = 0;
};

class DebugToggle : public engine::Behaviour, public IDebugValueUpdatable {
 public:
  // Design time.
  engine::Ref<engine::Text> m_Text;
  engine::Ref<engine::Toggle> m_Toggle;
  engine::Ref<engine::Graphic> m_Image;  // tinted by the state
  engine::Color m_OffColor = engine::Color::White();
  engine::Color m_OnColor = engine::Color::White();

  engine::Toggle* Toggle() const { return m_Toggle.get(); }
  // Labels the toggle, binds it and shows the getter's value (a forced update).
  void Init(const std::string& title, std::function<bool()> getter,
            std::function<void(bool)> setter);
  // Without a getter the toggle's own state is the value.
  void UpdateValue(bool isForceUpdate) override;

  void OnDestroy() override;

 private:
  // The tester switched the toggle: tint and write.
  void OnValueChanged(bool value);
  void Tint(bool value);
  void Missing(unsigned bit, const char* what);

  bool refreshing_ = false;  // the toggle is being switched by a refresh, not by the tester
  std::function<bool()> m_Getter;
  std::function<void(bool)> m_Setter;
  engine::Ref<engine::Toggle> subscribed_;
  int listener_ = 0;
  unsigned missingLogged_ = 0;
};

// A slider with a label "<title>: <value>" and a field to type a value into. T is the bound
// type (int or float).
template <typename T>
class DebugSliderBase : public engine::Behaviour, public IDebugValueUpdatable {
 public:
  // Design time.
  engine::Ref<engine::Text> m_Text;
  engine::Ref<engine::Slider> m_Slider;
  engine::Ref<engine::InputField> m_InputField;

  engine::Slider* Slider() const { return m_Slider.get(); }
  engine::InputField* InputField() const { return m_InputField.get(); }

  // Keeps the title and the functions and listens to the slider and the field; the derived
  // sliders then apply the range and show the getter's value.
  virtual void Init(const std::string& title, std::function<T()> getter,
                    std::function<void(T)> setter, T min, T max);

  void OnDestroy() override;

 protected:
  // The tester moved the slider (as a float).
  virtual void OnValueChanged(float value) = 0;
  // The field's text at the end of an edit.
  virtual void OnEndEdit(const std::string& text) = 0;

  // Moves the slider into [min, max] (and whole-number mode) without passing the move on: the
  // template's resting value is not a value of the game, and the forced update that follows
  // reads the getter first.
  void ApplyRange(float min, float max, bool wholeNumbers);
  // A refresh: the slider to `position` (clamped), the label to `value`; nothing is written.
  void Show(T value, float position);
  // The tester's move: the label and the setter take `value`.
  void Moved(T value);
  // A number typed into the field: the slider takes it (clamped) as the tester's move.
  void Typed(float value);
  void SetLabel(T value);
  static T FromSlider(float value);
  void Missing(unsigned bit, const char* what);

  std::string m_Title;
  std::function<T()> m_Getter;
  std::function<void(T)> m_Setter;

 private:
  engine::Ref<engine::Slider> sliderSubscribed_;
  engine::Ref<engine::InputField> fieldSubscribed_;
  int sliderListener_ = 0;
  int fieldListener_ = 0;
  bool refreshing_ = false;  // the slider is being moved by the widget, not by the tester
  T shown_{};                // the value the label tells
  unsigned missingLogged_ = 0;
};

class DebugIntSlider : public DebugSliderBase<int> {
 public:
  // Whole-number mode, the range [min, max], then the getter's value (a forced update).
  void Init(const std::string& title, std::function<int()> getter, std::function<void(int)> setter,
            int min, int max) override;
  // The slider's value truncated toward zero is compared with the getter's.
  void UpdateValue(bool isForceUpdate) override;

 protected:
  void OnValueChanged(float value) override;
  // A whole 32-bit number (sign and surrounding white space allowed) moves the slider; anything
  // else is ignored. The field keeps the text as typed.
  void OnEndEdit(const std::string& text) override;
};

class DebugFloatSlider : public DebugSliderBase<float> {
 public:
  // The range [min, max] (not whole numbers), then the getter's value (a forced update).
  void Init(const std::string& title, std::function<float()> getter,
            std::function<void(float)> setter, float min, float max) override;
  void UpdateValue(bool isForceUpdate) override;

 protected:
  void OnValueChanged(float value) override;
  // A finite float in the current culture moves the slider; anything else is ignored.
  void OnEndEdit(const std::string& text) override;
};

extern template class DebugSliderBase<int>;
extern template class DebugSliderBase<float>;

}  // namespace game
