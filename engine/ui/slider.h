#pragma once
// A value between a minimum and a maximum, set by dragging along the control or by code.
//
// The stored value is always clamped to [minValue, maxValue] (an inverted range holds the
// minimum) and, in whole-number mode, rounded to the nearest whole number (ties to even).
// Changing the limits or the mode moves the stored value into them. Every change of the stored
// value, by the pointer or by code, is reported to onValueChanged; a value that clamps or rounds
// to the one already stored reports nothing. A value that is not a number is ignored.

#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace engine {

class Slider : public Selectable {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  // The filled part grows from the start edge to the value; the handle sits at the value.
  // Both are placed by their anchors inside their parents (the fill and handle areas).
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  Direction direction = Direction::LeftToRight;
  Signal<float> onValueChanged;

  float value() const { return value_; }
  void SetValue(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  float minValue() const { return min_; }
  void SetMinValue(float v);
  float maxValue() const { return max_; }
  void SetMaxValue(float v);
  bool wholeNumbers() const { return whole_; }
  void SetWholeNumbers(bool v);
  // The value as a fraction 0..1 of the range (0 for an empty range).
  float normalizedValue() const;
  void SetNormalizedValue(float t);

  void OnPointerDown(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  // In a scroll view, a drag along the slider's axis moves the slider; one across it scrolls the
  // view, and the value goes back to what it was before the press.
  bool KeepsDrag(const Vector2& moved) const override;
  void OnPointerCancel(PointerEventData& e) override;
  void OnEnable() override;

 private:
  float ClampValue(float v) const;
  void Set(float v, bool notify);
  void UpdateVisuals();
  void DragTo(const Vector2& screenPoint);
  int axis() const;
  bool reversed() const;

  float min_ = 0.0f;
  float max_ = 1.0f;
  bool whole_ = false;
  float value_ = 0.0f;
  float valueBeforePress_ = 0.0f;
};

}  // namespace engine
