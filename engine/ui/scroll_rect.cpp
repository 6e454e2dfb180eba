#include "engine/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/pointer_router.h"

namespace engine {

Rect Intersect(const Rect& a, const Rect& b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

const Rect* ClipUnder(const GameObject& go, const Rect* clip, Rect& narrowed) {
  for (const auto& c : go.components()) {
    auto* s = dynamic_cast<ScrollRect*>(c.get());
    if (!s || !s->enabled() || s->destroyRequested()) continue;
    narrowed = clip ? Intersect(*clip, s->viewRect()) : s->viewRect();
    clip = &narrowed;
  }
  return clip;
}

Rect ScrollRect::viewRect() const {
  auto* rt = AsRect(&transform());
  return rt ? rt->screenRect() : Rect{};
}

float ScrollRect::unitScale() const {
  const RectTransform* c = content.get();
  const Transform* parent = c ? c->parent() : nullptr;
  if (!parent) return 0.0f;
  float s = std::fabs(parent->lossyScale().y);
  return s > 1e-6f ? s : 0.0f;
}

float ScrollRect::scrollOffset() const {
  const RectTransform* c = content.get();
  float k = unitScale();
  if (!c || k == 0.0f) return 0.0f;
  return (c->screenRect().yMax() - viewRect().yMax()) / k;
}

float ScrollRect::maxScrollOffset() const {
  const RectTransform* c = content.get();
  float k = unitScale();
  if (!c || k == 0.0f) return 0.0f;
  return std::max(0.0f, (c->screenRect().height - viewRect().height) / k);
}

void ScrollRect::SetScrollOffset(float offset) {
  RectTransform* c = content.get();
  if (!c || std::isnan(offset)) return;
  float target = std::clamp(offset, 0.0f, maxScrollOffset());
  float now = scrollOffset();
  if (target != now) c->anchoredPosition.y += target - now;
}

void ScrollRect::Clamp() {
  // SetScrollOffset(scrollOffset()) with each rectangle looked at once: asked every frame.
  RectTransform* c = content.get();
  // What it reads is the two rectangles on the screen and the content's parent's scale, all
  // worked out from the placements the stamps stand for: the same stamps, the same clamp, and
  // the last one left the content where it holds (a move gives the content a new stamp).
  float now = 0.0f, target = 0.0f;
  {
    const RectTransform::SteadyLook look;  // nothing moves until the content is put back
    const RectTransform* own = AsRect(&transform());
    const Clamped from{c, c ? c->worldStamp() : 0, own ? own->worldStamp() : 0};
    if (from.contentStamp != 0 && from.viewStamp != 0 && from.content == clamped_.content &&
        from.contentStamp == clamped_.contentStamp && from.viewStamp == clamped_.viewStamp) {
      return;
    }
    clamped_ = from;
    const float k = unitScale();
    if (!c || k == 0.0f) return;  // the offset is 0 and so is the most it may be
    const Rect page = c->screenRect();
    const Rect view = viewRect();
    now = (page.yMax() - view.yMax()) / k;
    if (std::isnan(now)) return;
    target = std::clamp(now, 0.0f, std::max(0.0f, (page.height - view.height) / k));
  }
  if (target != now) c->anchoredPosition.y += target - now;
}

void ScrollRect::BeginDrag(const Vector2& p) {
  dragging_ = true;
  // From where the drag was recognised: the content does not jump by the threshold.
  dragStartOffset_ = scrollOffset();
  dragStartY_ = p.y;
}

void ScrollRect::DragTo(const Vector2& p) {
  if (!dragging_) return;
  float k = unitScale();
  if (k == 0.0f) return;
  // The content follows the finger: moving it up shows what lies further down.
  SetScrollOffset(dragStartOffset_ + (p.y - dragStartY_) / k);
}

void ScrollRect::Wheel(float notches) {
  // Turning the wheel away from oneself goes back toward the top.
  SetScrollOffset(scrollOffset() - notches * wheelStep);
}

void ScrollRect::OnAttach() { Runtime::Current().System<PointerRouter>().AddScrollRect(this); }

void ScrollRect::OnDetach() {
  if (auto* router = Runtime::Current().FindSystem<PointerRouter>()) router->RemoveScrollRect(this);
}

void ScrollRect::OnDisable() { dragging_ = false; }

}  // namespace engine
