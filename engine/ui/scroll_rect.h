#pragma once
// A vertical scroll view. Its own rectangle is the viewport: everything under it is clipped to
// that rectangle, both when drawn and when the pointer looks for what it touches. `content`, a
// rectangle under it (usually a vertical layout group sized by a content size fitter), moves up
// and down inside it.
//
// - A press on anything inside the view (a control, or any raycast target: give the view a
//   background image so that empty parts take the finger too) that moves further than
//   kDragThresholdInches before its release is a drag: it scrolls the content with the pointer,
//   and the control the press went to is let go without a click (IPointerHandler::
//   OnPointerCancel). A control that keeps such a drag (a slider dragged along its own axis,
//   IPointerHandler::KeepsDrag) keeps it, and the view stays still.
// - The mouse wheel over the view scrolls it by `wheelStep` canvas units a notch.
// - The content stops at its ends: its top never comes below the viewport's top and its bottom
//   never above the viewport's bottom; content shorter than the viewport stays at the top.
//
// The content is placed by its anchors and anchoredPosition (not by a layout group on the view
// itself, which would place it back every frame); scrolling changes its anchoredPosition.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/math.h"
#include "engine/ui/rect_transform.h"

namespace engine {

class ScrollRect : public Behaviour {
 public:
  // How far a press moves before it is a drag that scrolls, in inches on the screen.
  static constexpr float kDragThresholdInches = 0.1f;

  Ref<RectTransform> content;
  float wheelStep = 120.0f;  // canvas units a notch of the wheel

  // How far the content is scrolled down from its top, in the content's parent's units (canvas
  // units): 0 at the top, maxScrollOffset() at the bottom.
  float scrollOffset() const;
  float maxScrollOffset() const;
  // Scrolls to `offset`, held within 0..maxScrollOffset().
  void SetScrollOffset(float offset);
  bool isDragging() const { return dragging_; }

  // The viewport on the screen, pixels.
  Rect viewRect() const;

 protected:
  void OnAttach() override;
  void OnDetach() override;
  void OnDisable() override;

 private:
  friend class PointerRouter;
  // Screen pixels per content unit along y (the content's parent's scale), 0 when there is none.
  float unitScale() const;
  void BeginDrag(const Vector2& screenPoint);
  void DragTo(const Vector2& screenPoint);
  void EndDrag() { dragging_ = false; }
  void Wheel(float notches);
  // Holds the content within its ends (after the layout has sized it).
  void Clamp();
  // The content and the placements (RectTransform::worldStamp) the last clamp worked from: a
  // clamp is a function of them, so with the same ones it would do again what it did then.
  struct Clamped {
    const RectTransform* content = nullptr;
    uint64_t contentStamp = 0, viewStamp = 0;
  };
  Clamped clamped_;

  bool dragging_ = false;
  float dragStartOffset_ = 0.0f;
  float dragStartY_ = 0.0f;
};

// The intersection of two rectangles (zero-sized when they do not meet).
Rect Intersect(const Rect& a, const Rect& b);

// The screen rectangle what is under `go` is clipped to: `clip` (that of its parent, nullptr for
// none) narrowed by the viewport of each enabled scroll view on it. Returns `clip` when it has
// none, else `narrowed`, which holds the narrowed rectangle.
const Rect* ClipUnder(const GameObject& go, const Rect* clip, Rect& narrowed);

}  // namespace engine
