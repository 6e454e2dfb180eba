/*
 * Fits a canvas's root rect to the screen through one scale factor, and answers what the canvas
 * groups on and above an object allow. Attaching enters the canvas in the pointer router's list
 * and the render registry; ForceUpdateCanvases then walks the router's list. The group queries
 * climb from the object towards the root and share one stopping rule, ignoreParentGroups.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/layout.h"
#include "engine/ui/pointer_router.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void Canvas::Refresh() {
  auto* rt = AsRect(&transform());
  if (!rt) return;
  const Screen& s = Screen::Current();
  // At least one pixel each way, so the logarithms and divisions below stay finite on a screen of
  // zero size.
  float w = std::max(1.0f, float(s.width())), h = std::max(1.0f, float(s.height()));
  // The fit is a function of the screen's size and the two settings: worked out again only when
  // one of them holds other bits.
  const Fit::Inputs in{w, h, referenceResolution.x, referenceResolution.y, matchWidthOrHeight};
  if (!fit_.known || std::memcmp(&fit_.inputs, &in, sizeof in) != 0) {
    // Blending logarithms makes twice as wide and half as high cancel out. With the defaults, a
    // 2160x1920 screen gives lw = 1 and lh = 0, so the scale is 2^0.5, about 1.414, and the size
    // about 1527x1358 units.
    float lw = std::log2(w / referenceResolution.x), lh = std::log2(h / referenceResolution.y);
    fit_.scale = std::pow(2.0f, lw + (lh - lw) * matchWidthOrHeight);
    fit_.size = {w / fit_.scale, h / fit_.scale};
    fit_.inputs = in;
    fit_.known = true;
  }
  scale_ = fit_.scale;
  rt->screenRoot_ = true;
  rt->pivot = {0.5f, 0.5f};
  rt->sizeDelta = fit_.size;
  rt->anchoredPosition = {w * 0.5f, h * 0.5f};
  rt->SetLocalScale({scale_, scale_, 1.0f});
}

void Canvas::ForceUpdateCanvases() {
  if (!Runtime::HasCurrent()) return;
  auto* router = Runtime::Current().FindSystem<PointerRouter>();
  if (!router) return;
  for (Canvas* c : router->canvases) {
    // The fit comes first because the layout divides up the root size it sets. Inactive canvases
    // are fitted too, but not laid out.
    c->Refresh();
    if (c->gameObject().activeInHierarchy()) {
      if (auto* rt = AsRect(&c->transform())) {
        LayoutRebuilder::ForceRebuildLayoutImmediate(*rt);
      }
    }
  }
}

void Canvas::Awake() { Refresh(); }

void Canvas::OnAttach() {
  auto& router = Runtime::Current().System<PointerRouter>();
  router.canvases.push_back(this);
  Runtime::Current().System<RenderRegistry>().AddScreen(this);
  Refresh();
}

void Canvas::OnDetach() {
  if (auto* router = Runtime::Current().FindSystem<PointerRouter>()) {
    auto& c = router->canvases;
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
  }
  if (auto* reg = Runtime::Current().FindSystem<RenderRegistry>()) reg->RemoveScreen(this);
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
      // A group's own alpha counts before its flag ends the climb: 0.5 under 0.5 gives 0.25, or
      // 0.5 if the inner one ignores its parents.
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

}  // namespace engine
