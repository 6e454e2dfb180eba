/*
 * Turns pointer positions and values set by code into one stored number, and mirrors it in the
 * anchors of the fill and the handle. A press or drag becomes a fraction of an area's screen
 * length, then a value, and ends in Set, which clamps it, drops repeats, moves the visuals and
 * only then notifies. Changed limits send the stored value down the same path.
 */
#include "engine/ui/slider.h"

#include <cmath>

namespace engine {

float Slider::ClampValue(float v) const {
  if (max_ < min_) return whole_ ? std::nearbyint(min_) : min_;
  v = math::Clamp(v, min_, max_);
  if (whole_) {
    v = std::nearbyint(v);
    // Fractional limits: stay inside them with a whole number where one fits.
    float lo = std::ceil(min_), hi = std::floor(max_);
    // Limits 1.2..3.8 give lo 2 and hi 3: a value of 1.2 rounds to 1 and is raised to 2, and 3.8
    // rounds to 4 and comes down to 3.
    if (lo <= hi) v = math::Clamp(v, lo, hi);
  }
  return v;
}

void Slider::Set(float v, bool notify) {
  // NaN equals nothing, so it would pass the repeat check below and be stored.
  if (std::isnan(v)) return;
  float nv = ClampValue(v);
  if (nv == value_) return;
  value_ = nv;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(value_);
}

void Slider::SetMinValue(float v) {
  if (std::isnan(v) || v == min_) return;
  min_ = v;
  Set(value_, true);
  UpdateVisuals();
}

void Slider::SetMaxValue(float v) {
  if (std::isnan(v) || v == max_) return;
  max_ = v;
  Set(value_, true);
  // Needed even when the value stays: 5 in 0..10 sits at 0.5, but in 0..20 at 0.25.
  UpdateVisuals();
}

void Slider::SetWholeNumbers(bool v) {
  if (v == whole_) return;
  whole_ = v;
  Set(value_, true);
  UpdateVisuals();
}

float Slider::normalizedValue() const {
  if (!(max_ > min_)) return 0.0f;
  return math::Clamp01((value_ - min_) / (max_ - min_));
}

void Slider::SetNormalizedValue(float t) {
  if (std::isnan(t)) return;
  SetValue(min_ + (max_ - min_) * math::Clamp01(t));
}

int Slider::axis() const {
  return (direction == Direction::LeftToRight || direction == Direction::RightToLeft) ? 0 : 1;
}

bool Slider::reversed() const {
  return direction == Direction::RightToLeft || direction == Direction::TopToBottom;
}

void Slider::UpdateVisuals() {
  float t = normalizedValue();
  int a = axis();
  if (RectTransform* fill = fillRect.get()) {
    Vector2 mn(0.0f), mx(1.0f);
    if (reversed()) {
      mn[a] = 1.0f - t;
    } else {
      mx[a] = t;
    }
    fill->anchorMin = mn;
    fill->anchorMax = mx;
  }
  if (RectTransform* handle = handleRect.get()) {
    Vector2 mn(0.0f), mx(1.0f);
    float at = reversed() ? 1.0f - t : t;
    mn[a] = mx[a] = at;
    handle->anchorMin = mn;
    handle->anchorMax = mx;
  }
}

void Slider::DragTo(const Vector2& p) {
  // Drag over the area the handle (or the fill) moves in, else over the whole control.
  const RectTransform* area = nullptr;
  if (RectTransform* h = handleRect.get()) area = dynamic_cast<const RectTransform*>(h->parent());
  if (!area) {
    if (RectTransform* f = fillRect.get()) area = dynamic_cast<const RectTransform*>(f->parent());
  }
  if (!area) area = dynamic_cast<const RectTransform*>(&transform());
  if (!area) return;
  Rect r = area->screenRect();
  int a = axis();
  float length = a == 0 ? r.width : r.height;
  if (length <= 0.0f) return;
  // An area starting at x 100 and 200 wide, touched at 150, gives 0.25; reversed, 0.75.
  float t = ((a == 0 ? p.x - r.x : p.y - r.y)) / length;
  if (reversed()) t = 1.0f - t;
  SetNormalizedValue(t);
}

void Slider::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  // Saved before DragTo, because the press itself already moves the value.
  valueBeforePress_ = value_;
  DragTo(e.position);
}

bool Slider::KeepsDrag(const Vector2& moved) const {
  int a = axis();
  return std::fabs(moved[a]) >= std::fabs(moved[1 - a]);
}

void Slider::OnPointerCancel(PointerEventData& e) {
  Selectable::OnPointerCancel(e);
  SetValue(valueBeforePress_);
}

void Slider::OnDrag(PointerEventData& e) {
  if (TakesPointer()) DragTo(e.position);
}

void Slider::OnEnable() {
  Selectable::OnEnable();
  UpdateVisuals();
}

}  // namespace engine
