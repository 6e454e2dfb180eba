/*
 * Places canvas rectangles by their anchors, fits canvases to the screen and routes the primary
 * pointer to controls. Sizes are worked out on demand from the parent's, up to a canvas root,
 * whose size and scale Canvas::Refresh takes from the screen. The input phase refreshes the
 * registered canvases first, so that raycasts test current screen rectangles; a press then picks a
 * handler, which is held for the drags, the release and perhaps a click. Canvas groups above an
 * object can fade it or shut the pointer out.
 */
#include "engine/ui/ui.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"

namespace engine {

// ---------------------------------------------------------------- rectangles

Vector2 RectTransform::parentSize() const {
  auto* p = dynamic_cast<const RectTransform*>(parent());
  if (!p) return {0.0f, 0.0f};
  Rect r = p->rect();
  return {r.width, r.height};
}

Rect RectTransform::rect() const {
  Vector2 ps = parentSize();
  // With a parent 400 wide, anchors 0.25..0.75 and a sizeDelta of 20 give 0.5 * 400 + 20 = 220.
  // Equal anchors leave sizeDelta as the whole size.
  Vector2 size = screenRoot_ ? sizeDelta : (anchorMax - anchorMin) * ps + sizeDelta;
  return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Vector3 RectTransform::localPosition() const {
  if (screenRoot_) return {anchoredPosition, z_};
  auto* p = dynamic_cast<const RectTransform*>(parent());
  if (!p) return {anchoredPosition, z_};
  Rect pr = p->rect();
  Vector2 amin(pr.x + anchorMin.x * pr.width, pr.y + anchorMin.y * pr.height);
  Vector2 amax(pr.x + anchorMax.x * pr.width, pr.y + anchorMax.y * pr.height);
  // The pivot picks a point between the anchors: anchors at -100 and 100 with pivot 0.25 give -50,
  // and anchoredPosition is measured from there.
  Vector2 ref = amin + (amax - amin) * pivot;
  return {ref + anchoredPosition, z_};
}

void RectTransform::SetLocalPosition(const Vector3& p) {
  Vector3 current = localPosition();
  // Moves by the difference, so the anchors and the size stay as they are.
  anchoredPosition += Vector2(p.x - current.x, p.y - current.y);
  z_ = p.z;
}

Rect RectTransform::screenRect() const {
  Rect r = rect();
  Matrix4 m = localToWorldMatrix();
  Vector3 a = Vector3(m * Vector4(r.x, r.y, 0, 1));
  Vector3 b = Vector3(m * Vector4(r.x + r.width, r.y + r.height, 0, 1));
  // A negative scale swaps the corners; the minimum and the absolute sizes keep the rectangle
  // upright.
  float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  return {x0, y0, std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

void RectTransform::Stretch() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  sizeDelta = {0, 0};
  anchoredPosition = {0, 0};
}

GameObject& CreateUIObject(std::string name, Transform* parent) {
  return GameObject::CreateWith<RectTransform>(std::move(name), parent);
}

// ---------------------------------------------------------------- canvas

void Canvas::Refresh() {
  auto* rt = dynamic_cast<RectTransform*>(&transform());
  if (!rt) return;
  const Screen& s = Screen::Current();
  // At least one pixel, since the logarithm of zero would make the scale useless.
  float w = std::max(1.0f, float(s.width())), h = std::max(1.0f, float(s.height()));
  float lw = std::log2(w / referenceResolution.x), lh = std::log2(h / referenceResolution.y);
  // Blended as logarithms so that opposite ratios cancel: twice the width and half the height at
  // match 0.5 give scale 1, where a plain average would give 1.25.
  scale_ = std::pow(2.0f, lw + (lh - lw) * matchWidthOrHeight);
  rt->screenRoot_ = true;
  rt->pivot = {0.5f, 0.5f};
  // A 540 x 960 screen against 1080 x 1920 has scale 0.5 and so a root of 1080 x 1920 units.
  // Centred at (270, 480), its lower left corner falls on screen point (0, 0).
  rt->sizeDelta = {w / scale_, h / scale_};
  rt->anchoredPosition = {w * 0.5f, h * 0.5f};
  rt->SetLocalScale({scale_, scale_, 1.0f});
}

void Canvas::Awake() { Refresh(); }

void Canvas::OnAttach() {
  auto& router = Runtime::Current().System<PointerRouter>();
  router.canvases.push_back(this);
  Refresh();
}

void Canvas::OnDetach() {
  if (auto* router = Runtime::Current().FindSystem<PointerRouter>()) {
    auto& c = router->canvases;
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
  }
}

GameObject& CreateCanvas(std::string name, int sortingOrder) {
  GameObject& go = GameObject::CreateWith<RectTransform>(std::move(name), nullptr);
  Canvas& c = go.AddComponent<Canvas>();
  c.sortingOrder = sortingOrder;
  c.Refresh();
  return go;
}

float EffectiveGroupAlpha(const GameObject& go) {
  float a = 1.0f;
  for (const Transform* t = &go.transform(); t; t = t->parent()) {
    if (auto* g = t->gameObject().GetComponent<CanvasGroup>()) {
      // Nested groups multiply: 0.5 inside 0.8 gives 0.4. A group that ignores its parents still
      // counts itself before the walk stops.
      a *= g->alpha;
      if (g->ignoreParentGroups) break;
    }
  }
  return a;
}

bool GroupsAllowRaycast(const GameObject& go) {
  for (const Transform* t = &go.transform(); t; t = t->parent()) {
    if (auto* g = t->gameObject().GetComponent<CanvasGroup>()) {
      if (!g->blocksRaycasts) return false;
      if (g->ignoreParentGroups) break;
    }
  }
  return true;
}

bool GroupsAllowInteraction(const GameObject& go) {
  for (const Transform* t = &go.transform(); t; t = t->parent()) {
    if (auto* g = t->gameObject().GetComponent<CanvasGroup>()) {
      if (!g->interactable) return false;
      if (g->ignoreParentGroups) break;
    }
  }
  return true;
}

RectTransform* Graphic::rectTransform() const { return dynamic_cast<RectTransform*>(&transform()); }

// ---------------------------------------------------------------- controls

bool Selectable::TakesPointer() const {
  return interactable && isActiveAndEnabled() && GroupsAllowInteraction(gameObject());
}

void Button::OnPointerClick(PointerEventData&) {
  if (TakesPointer()) onClick.Invoke();
}

// ---------------------------------------------------------------- routing

void PointerRouter::Collect(Transform& t, std::vector<Graphic*>& out) const {
  GameObject& go = t.gameObject();
  // An inactive object cuts off its whole subtree. The others are gathered parent first, then
  // children in order, which Raycast relies on as drawing order.
  if (!go.activeInHierarchy()) return;
  for (const auto& c : go.components()) {
    if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->enabled() && g->raycastTarget) {
      out.push_back(g);
    }
  }
  for (Transform* child : t.children()) Collect(*child, out);
}

Graphic* PointerRouter::Raycast(const Vector2& p) const {
  // A sorted copy leaves the registration order alone; the stable sort keeps it among equal
  // sorting orders, so the canvas registered later wins.
  std::vector<Canvas*> order = canvases;
  std::stable_sort(order.begin(), order.end(),
                   [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  Graphic* hit = nullptr;
  for (Canvas* c : order) {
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
  // Climbs from the graphic that was hit, so a label inside a button leads to the button.
  for (Transform* t = go ? &go->transform() : nullptr; t; t = t->parent()) {
    for (const auto& c : t->gameObject().components()) {
      if (auto* h = dynamic_cast<IPointerHandler*>(c.get())) {
        if (owner) *owner = &t->gameObject();
        return h;
      }
    }
  }
  return nullptr;
}

void PointerRouter::OnInputPhase() {
  for (Canvas* c : canvases) c->Refresh();
  const Input& in = Input::Current();
  Vector2 pos = in.pointerPosition();
  data_.delta = pos - data_.position;
  data_.position = pos;

  // The handler is a raw pointer and cannot tell that its object is gone; the object's reference
  // can.
  if (pressedHandler_ && !pressedObject_) pressedHandler_ = nullptr;  // destroyed while held

  if (in.pointerDown()) {
    pressedHandler_ = nullptr;
    pressedObject_.reset();
    data_.pressPosition = pos;
    data_.delta = {0, 0};
    if (Graphic* g = Raycast(pos)) {
      GameObject* owner = nullptr;
      IPointerHandler* h = HandlerFor(&g->gameObject(), &owner);
      // A handler that refuses the press ends the matter: neither its ancestors nor the graphics
      // beneath are tried.
      if (h && h->TakesPointer()) {
        pressedHandler_ = h;
        pressedObject_ = owner;
        data_.pressed = owner;
        h->OnPointerDown(data_);
      }
    }
  } else if (in.pointerHeld() && pressedHandler_) {
    if (data_.delta != Vector2(0, 0)) pressedHandler_->OnDrag(data_);
  }

  // Not an else branch, so a press and release seen in the same frame still give down, up and
  // click.
  if (in.pointerUp() && pressedHandler_) {
    IPointerHandler* h = pressedHandler_;
    GameObject* pressed = pressedObject_.get();
    pressedHandler_ = nullptr;
    pressedObject_.reset();
    h->OnPointerUp(data_);
    // A click needs the release over the control that took the press.
    GameObject* owner = nullptr;
    Graphic* g = Raycast(pos);
    // TakesPointer is asked again because OnPointerUp may have switched the control off.
    if (g && HandlerFor(&g->gameObject(), &owner) == h && owner == pressed && h->TakesPointer()) {
      h->OnPointerClick(data_);
    }
  }
}

}  // namespace engine
