#pragma once
// Routes the primary pointer (mouse or touch) to the canvas's controls.
//
// A press goes to the topmost graphic under it that takes the pointer (hidden objects, disabled
// graphics, graphics that are not raycast targets and canvas groups that do not block raycasts
// let it through), and to the nearest control at or above that graphic; a control that is not
// interactable (itself or through a canvas group) swallows the press without acting. Drags go
// to the control that took the press; a click needs the release over that same control.
//
// Inside a scroll view (ScrollRect) only what lies within the view's rectangle can be hit. A press
// there that moves further than ScrollRect::kDragThresholdInches becomes the view's drag: the
// control that took the press is cancelled (OnPointerCancel, no release, no click) unless it
// keeps the drag (KeepsDrag). The mouse wheel goes to the innermost scroll view under the cursor.
//
// Each frame the router also fits the canvases to the screen and lays them out, before routing
// and again at the end of the frame (then holding scroll views within their ends), so what is
// drawn and what is hit agree.

#include <vector>

#include "engine/core/object.h"
#include "engine/core/runtime.h"
#include "engine/ui/events.h"

namespace engine {

class Canvas;
class Graphic;
class ScrollRect;
class Transform;

class PointerRouter : public Subsystem {
 public:
  void OnInputPhase() override;
  void OnEndOfFrame() override;
  // The topmost raycast target at a screen point, or nullptr.
  Graphic* Raycast(const Vector2& screenPoint) const;
  // Canvases in creation order (sorted by sortingOrder for drawing and hit tests).
  std::vector<Canvas*> canvases;
  // Whether the pointer went down on a control this frame or is held on one (a scroll view
  // counts).
  bool pointerOverControl() const { return pressedHandler_ != nullptr || scroll_; }
  // Scroll views alive (they add themselves).
  void AddScrollRect(ScrollRect* s) { scrollRects_.push_back(s); }
  void RemoveScrollRect(ScrollRect* s);

  // The control that keeps the keyboard (a text field), or nullptr.
  ISelectHandler* selected() const { return selectedObject_ ? selected_ : nullptr; }
  void Select(ISelectHandler* handler, GameObject* owner);
  void ClearSelection();

 private:
  // What the frame's end pass laid out with, so that the input phase can tell whether the frame
  // may have changed any of it since (objects made, taken away, switched, a canvas resized).
  struct LaidOut {
    bool atEnd = false;
    uint64_t structure = 0, switches = 0;
  };
  LaidOut laidOut_;
  // Fits every canvas to the screen and lays out those under which anything the layout reads
  // may have changed since their last pass (LayoutRebuilder::RebuildLayoutIfChanged).
  void LayOutChanged();
  // The canvases' roots fitted to the screen again; whether any of them changed.
  bool RefreshCanvases();
  // Whether the input phase needs the layout as it stands: a press, a release, a drag or the
  // wheel looks for what it touches, a selection reads what it edits.
  bool PointerNeedsLayout(const Input& in) const;
  struct Candidate {
    Graphic* graphic;
    Rect clip;
    bool clipped;
  };
  void Collect(Transform& t, const Rect* clip, std::vector<Candidate>& out) const;
  IPointerHandler* HandlerFor(GameObject* go, GameObject** owner) const;
  static ScrollRect* ScrollRectAbove(Graphic* g);
  void RouteDrag(const Vector2& pos);
  void EndScroll();
  IPointerHandler* pressedHandler_ = nullptr;
  Ref<GameObject> pressedObject_;
  // The scroll view the press lies in, until it is a tap, a drag its control keeps, or over.
  Ref<ScrollRect> scroll_;
  bool scrolling_ = false;
  std::vector<ScrollRect*> scrollRects_;
  ISelectHandler* selected_ = nullptr;
  Ref<GameObject> selectedObject_;
  PointerEventData data_;
  mutable std::vector<Candidate> scratch_;
  mutable std::vector<Canvas*> order_;
};

}  // namespace engine
