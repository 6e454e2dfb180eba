#include "engine/ui/pointer_router.h"

#include <algorithm>
#include <cstring>

#include "engine/core/game_object.h"
#include "engine/math/small_sort.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"

namespace engine {

namespace {

template <typename T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

void PointerRouter::Collect(Transform& t, const Rect* clip, std::vector<Candidate>& out) const {
  GameObject& go = t.gameObject();
  if (!go.activeInHierarchy()) return;
  Rect narrowed;
  clip = ClipUnder(go, clip, narrowed);
  for (const auto& c : go.components()) {
    if (auto* g = dynamic_cast<Graphic*>(c.get());
        g && g->enabled() && g->raycastTarget && !g->destroyRequested()) {
      out.push_back({g, clip ? *clip : Rect{}, clip != nullptr});
    }
  }
  for (Transform* child : t.children()) Collect(*child, clip, out);
}

Graphic* PointerRouter::Raycast(const Vector2& p) const {
  // Canvases in drawing order; equal orders keep their creation order (few canvases; no buffer
  // allocated on a press).
  order_ = canvases;
  SmallStableSort(
      order_, [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  Graphic* hit = nullptr;
  for (Canvas* c : order_) {
    if (!c->isActiveAndEnabled()) continue;
    scratch_.clear();
    Collect(c->transform(), nullptr, scratch_);
    for (const Candidate& cand : scratch_) {
      RectTransform* rt = cand.graphic->rectTransform();
      if (!rt || !rt->screenRect().Contains(p)) continue;
      // What a scroll view has scrolled out of sight cannot be touched.
      if (cand.clipped && !cand.clip.Contains(p)) continue;
      if (!GroupsAllowRaycast(cand.graphic->gameObject())) continue;
      hit = cand.graphic;  // later in drawing order is on top
    }
  }
  return hit;
}

ScrollRect* PointerRouter::ScrollRectAbove(Graphic* g) {
  for (Transform* t = g ? &g->transform() : nullptr; t; t = t->parent()) {
    for (const auto& c : t->gameObject().components()) {
      auto* s = dynamic_cast<ScrollRect*>(c.get());
      if (s && s->isActiveAndEnabled() && !s->destroyRequested()) return s;
    }
  }
  return nullptr;
}

void PointerRouter::RemoveScrollRect(ScrollRect* s) {
  scrollRects_.erase(std::remove(scrollRects_.begin(), scrollRects_.end(), s), scrollRects_.end());
}

IPointerHandler* PointerRouter::HandlerFor(GameObject* go, GameObject** owner) const {
  for (Transform* t = go ? &go->transform() : nullptr; t; t = t->parent()) {
    for (const auto& c : t->gameObject().components()) {
      if (c->destroyRequested()) continue;
      if (auto* h = dynamic_cast<IPointerHandler*>(c.get())) {
        if (owner) *owner = &t->gameObject();
        return h;
      }
    }
  }
  return nullptr;
}

void PointerRouter::Select(ISelectHandler* handler, GameObject* owner) {
  if (handler == selected() && handler) return;
  ClearSelection();
  if (!handler || !owner) return;
  selected_ = handler;
  selectedObject_ = owner;
  handler->OnSelect();
}

void PointerRouter::ClearSelection() {
  ISelectHandler* s = selected();
  selected_ = nullptr;
  selectedObject_.reset();
  if (s) s->OnDeselect();
}

void PointerRouter::LayOutChanged() {
  for (Canvas* c : canvases) {
    c->Refresh();
    if (!c->gameObject().activeInHierarchy()) continue;
    if (auto* rt = AsRect(&c->transform())) {
      LayoutRebuilder::RebuildLayoutIfChanged(*rt, c->laidOut_);
    }
  }
}

bool PointerRouter::RefreshCanvases() {
  bool changed = false;
  for (Canvas* c : canvases) {
    auto* rt = AsRect(&c->transform());
    if (!rt) continue;
    const Vector2 size = rt->sizeDelta, at = rt->anchoredPosition, pivot = rt->pivot;
    const Vector3 scale = rt->localScale();
    c->Refresh();
    changed = changed || !SameBits(size, rt->sizeDelta) || !SameBits(at, rt->anchoredPosition) ||
              !SameBits(pivot, rt->pivot) || !SameBits(scale, rt->localScale());
  }
  return changed;
}

bool PointerRouter::PointerNeedsLayout(const Input& in) const {
  return in.pointerDown() || in.pointerUp() || in.scrollDelta().y != 0.0f || pressedHandler_ ||
         scroll_ || scrolling_ || selected_;
}

void PointerRouter::OnEndOfFrame() {
  LayOutChanged();
  laidOut_ = {true, GameObject::structureVersion(), GameObject::switchCount()};
  // The layout may have grown or shrunk a view's content.
  for (ScrollRect* s : scrollRects_) {
    if (s->isActiveAndEnabled()) s->Clamp();
  }
  if (ISelectHandler* s = selected()) s->OnFrameEndSelected();
}

void PointerRouter::EndScroll() {
  if (ScrollRect* s = scroll_.get()) s->EndDrag();
  scroll_.reset();
  scrolling_ = false;
}

void PointerRouter::RouteDrag(const Vector2& pos) {
  if (scrolling_) {
    if (ScrollRect* s = scroll_.get(); s && s->isActiveAndEnabled()) {
      s->DragTo(pos);
    } else {
      EndScroll();  // the view went away under the finger
    }
    return;
  }
  if (scroll_) {
    Vector2 moved = pos - data_.pressPosition;
    float threshold = ScrollRect::kDragThresholdInches * Screen::Current().dpi();
    if (glm::length(moved) > threshold) {
      ScrollRect* s = scroll_.get();
      if (!s->isActiveAndEnabled() || (pressedHandler_ && pressedHandler_->KeepsDrag(moved))) {
        scroll_.reset();  // the control keeps this drag; the view stays still
      } else {
        // A drag, not a tap: the control that took the press lets go without a click.
        if (IPointerHandler* h = pressedHandler_) {
          pressedHandler_ = nullptr;
          pressedObject_.reset();
          h->OnPointerCancel(data_);
        }
        scrolling_ = true;
        s->BeginDrag(pos);
        return;
      }
    }
  }
  if (pressedHandler_ && data_.delta != Vector2(0, 0)) pressedHandler_->OnDrag(data_);
}

void PointerRouter::OnInputPhase() {
  const Input& in = Input::Current();
  // The frame's end laid every canvas out. Unless an object was made, taken away or switched
  // since, or the screen changed size, laying out again would set what each rectangle holds;
  // it is done when the pointer is to look for what it touches. (A field written directly from
  // outside the frame is laid out by the next pass: a press, a drag or the frame's end.)
  const bool same = laidOut_.atEnd && laidOut_.structure == GameObject::structureVersion() &&
                    laidOut_.switches == GameObject::switchCount();
  laidOut_.atEnd = false;
  const bool resized = RefreshCanvases();
  if (resized || !same || PointerNeedsLayout(in)) LayOutChanged();
  Vector2 pos = in.pointerPosition();
  data_.delta = pos - data_.position;
  data_.position = pos;

  if (pressedHandler_ && !pressedObject_) pressedHandler_ = nullptr;  // destroyed while held
  if (selected_ && !selectedObject_) selected_ = nullptr;

  if (in.pointerDown()) {
    pressedHandler_ = nullptr;
    pressedObject_.reset();
    EndScroll();
    data_.pressPosition = pos;
    data_.delta = {0, 0};
    GameObject* owner = nullptr;
    IPointerHandler* h = nullptr;
    Graphic* g = Raycast(pos);
    if (g) h = HandlerFor(&g->gameObject(), &owner);
    // A press anywhere but on the selected control lets it go (a text field ends its edit).
    if (selected() && owner != selectedObject_.get()) ClearSelection();
    scroll_ = ScrollRectAbove(g);
    if (h && h->TakesPointer()) {
      pressedHandler_ = h;
      pressedObject_ = owner;
      data_.pressed = owner;
      h->OnPointerDown(data_);
    }
  } else if (in.pointerHeld()) {
    RouteDrag(pos);
  }

  if (in.pointerUp()) {
    EndScroll();
    if (IPointerHandler* h = pressedHandler_) {
      GameObject* pressed = pressedObject_.get();
      pressedHandler_ = nullptr;
      pressedObject_.reset();
      h->OnPointerUp(data_);
      // A click needs the release over the control that took the press.
      GameObject* owner = nullptr;
      Graphic* g = Raycast(pos);
      if (g && pressed && pressed->alive() && HandlerFor(&g->gameObject(), &owner) == h &&
          owner == pressed && h->TakesPointer()) {
        h->OnPointerClick(data_);
      }
    }
  }

  if (in.scrollDelta().y != 0.0f) {
    if (ScrollRect* s = ScrollRectAbove(Raycast(in.scrollPosition()))) s->Wheel(in.scrollDelta().y);
  }

  if (ISelectHandler* s = selected()) {
    if (!s->OnUpdateSelected(in)) ClearSelection();
  }
}

}  // namespace engine
