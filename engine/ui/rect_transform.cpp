#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"

namespace engine {

Vector2 RectTransform::parentSize() const {
  auto* p = dynamic_cast<const RectTransform*>(parent());
  if (!p) return {0.0f, 0.0f};
  Rect r = p->rect();
  return {r.width, r.height};
}

Rect RectTransform::rect() const {
  Vector2 ps = parentSize();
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
  Vector2 ref = amin + (amax - amin) * pivot;
  return {ref + anchoredPosition, z_};
}

void RectTransform::SetLocalPosition(const Vector3& p) {
  Vector3 current = localPosition();
  anchoredPosition += Vector2(p.x - current.x, p.y - current.y);
  z_ = p.z;
}

Rect RectTransform::screenRect() const {
  Rect r = rect();
  Matrix4 m = localToWorldMatrix();
  Vector3 a = Vector3(m * Vector4(r.x, r.y, 0, 1));
  Vector3 b = Vector3(m * Vector4(r.x + r.width, r.y + r.height, 0, 1));
  float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  return {x0, y0, std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

void RectTransform::Stretch() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  sizeDelta = {0, 0};
  anchoredPosition = {0, 0};
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
  Vector2 ps = parentSize();
  sizeDelta[axis] = size - (anchorMax[axis] - anchorMin[axis]) * ps[axis];
}

GameObject& CreateUIObject(std::string name, Transform* parent) {
  return GameObject::CreateWith<RectTransform>(std::move(name), parent);
}

}  // namespace engine
