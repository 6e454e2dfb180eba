#include "engine/ui/pointer_router.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void PointerRouter::Collect(Transform& t, std::vector<Graphic*>& out) const {
  GameObject& go = t.gameObject();
  if (!go.activeInHierarchy()) return;
  for (const auto& c : go.components()) {
    if (auto* g = dynamic_cast<Graphic*>(c.get());
        g && g->enabled() && g->raycastTarget && !g->destroyRequested()) {
      out.push_back(g);
    }
  }
  for (Transform* child : t.children()) Collect(*child, out);
}

Graphic* PointerRouter::Raycast(const Vector2& p) const {
  // Canvases in drawing order; equal orders keep their creation order. An insertion sort: there
  // are few canvases, and std::stable_sort would allocate a buffer on every press.
  order_ = canvases;
  for (size_t i = 1; i < order_.size(); ++i) {
    for (size_t j = i; j > 0 && order_[j - 1]->sortingOrder > order_[j]->sortingOrder; --j) {
      std::swap(order_[j - 1], order_[j]);
    }
  }
  Graphic* hit = nullptr;
  for (Canvas* c : order_) {
    if (!c->isActiveAndEnabled()) continue;
    scratch_.clear();
    Collect(c->transform(), scratch_);
    for (Graphic* g : scratch_) {
      RectTransform* rt = g->rectTransform();
      if (!rt || !rt->screenRect().Contains(p)) continue;
      if (!GroupsAllowRaycast(g->gameObject())) continue;
      hit = g;  // later in drawing order is on top
    }
  }
  return hit;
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

void PointerRouter::UpdateLayouts() {
  for (Canvas* c : canvases) {
    c->Refresh();
    if (!c->gameObject().activeInHierarchy()) continue;
    if (auto* rt = dynamic_cast<RectTransform*>(&c->transform())) {
      LayoutRebuilder::ForceRebuildLayoutImmediate(*rt);
    }
  }
}

void PointerRouter::OnEndOfFrame() { UpdateLayouts(); }

void PointerRouter::OnInputPhase() {
  UpdateLayouts();
  const Input& in = Input::Current();
  Vector2 pos = in.pointerPosition();
  data_.delta = pos - data_.position;
  data_.position = pos;

  if (pressedHandler_ && !pressedObject_) pressedHandler_ = nullptr;  // destroyed while held
  if (selected_ && !selectedObject_) selected_ = nullptr;

  if (in.pointerDown()) {
    pressedHandler_ = nullptr;
    pressedObject_.reset();
    data_.pressPosition = pos;
    data_.delta = {0, 0};
    GameObject* owner = nullptr;
    IPointerHandler* h = nullptr;
    if (Graphic* g = Raycast(pos)) h = HandlerFor(&g->gameObject(), &owner);
    // A press anywhere but on the selected control lets it go (a text field ends its edit).
    if (selected() && owner != selectedObject_.get()) ClearSelection();
    if (h && h->TakesPointer()) {
      pressedHandler_ = h;
      pressedObject_ = owner;
      data_.pressed = owner;
      h->OnPointerDown(data_);
    }
  } else if (in.pointerHeld() && pressedHandler_) {
    if (data_.delta != Vector2(0, 0)) pressedHandler_->OnDrag(data_);
  }

  if (in.pointerUp() && pressedHandler_) {
    IPointerHandler* h = pressedHandler_;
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

  if (ISelectHandler* s = selected()) {
    if (!s->OnUpdateSelected(in)) ClearSelection();
  }
}

}  // namespace engine
