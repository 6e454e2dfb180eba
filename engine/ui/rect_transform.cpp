/*
 * Works out where a rectangle lies from its anchors, pivot and parent, and keeps the result until
 * an input differs. Placement is the centre of it: it brings the parent up to date first, compares
 * stamps and fields, and recomputes only on a difference, giving a new stamp that makes the
 * children recompute when they are next asked. The world matrix and its inverse are filled in
 * later, on demand, and dropped with each new placement. Setters only write fields; the next read
 * notices.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/game_object.h"

namespace engine {

namespace {

// Shared by all rectangles and raised before use, so the first stamp is 1 and 0 stays free to mean
// nothing kept.
uint64_t nextStamp = 0;
uint64_t looks = 0;
uint64_t steadyLook = 0;  // the steady look standing, or 0

const RectTransform* RectParent(const Transform* t) { return AsRect(t); }

}  // namespace

bool RectTransform::SameInputs() const {
  const Placed& k = placed_;
  return SameBits(k.anchorMin, anchorMin) && SameBits(k.anchorMax, anchorMax) &&
         SameBits(k.pivot, pivot) && SameBits(k.sizeDelta, sizeDelta) &&
         SameBits(k.anchoredPosition, anchoredPosition) && SameBits(k.rotation, localRotation()) &&
         SameBits(k.scale, localScale()) && SameBits(k.z, z_) && k.screenRoot == screenRoot_ &&
         k.parent == parent();
}

// Each look takes a fresh number, so a nested one checks its rectangles anew; the destructor puts
// the outer number back, which requires looks to end in reverse order.
RectTransform::SteadyLook::SteadyLook() : outer_(steadyLook) { steadyLook = ++looks; }

RectTransform::SteadyLook::~SteadyLook() { steadyLook = outer_; }

const RectTransform::Placed& RectTransform::Placement() const {
  // Checked in this steady look already: it and its parents are as they were then.
  if (steadyLook != 0 && placed_.look == steadyLook && placed_.stamp != 0) return placed_;
  const RectTransform* p = RectParent(parent());
  const Placed* above = p ? &p->Placement() : nullptr;
  const uint64_t parentStamp = above ? above->stamp : 0;
  // Set before the early return, so that an unchanged rectangle also counts as checked in this
  // look.
  placed_.look = steadyLook;
  if (placed_.stamp != 0 && placed_.parentStamp == parentStamp && SameInputs()) return placed_;
  placed_.anchorMin = anchorMin;
  placed_.anchorMax = anchorMax;
  placed_.pivot = pivot;
  placed_.sizeDelta = sizeDelta;
  placed_.anchoredPosition = anchoredPosition;
  placed_.rotation = localRotation();
  placed_.scale = localScale();
  placed_.z = z_;
  placed_.screenRoot = screenRoot_;
  placed_.parent = parent();
  placed_.parentStamp = parentStamp;
  placed_.stamp = ++nextStamp;
  // The parent's size (none without a rectangle parent) and this rectangle, relative to the pivot.
  const Vector2 ps = above ? Vector2(above->rect.width, above->rect.height) : Vector2(0.0f);
  // Anchors 0 to 1 in a parent 1080 wide with a sizeDelta of -80 give 1000; a screen root ignores
  // its anchors.
  const Vector2 size = screenRoot_ ? sizeDelta : (anchorMax - anchorMin) * ps + sizeDelta;
  placed_.rect = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
  if (screenRoot_ || !above) {
    placed_.localPosition = {anchoredPosition, z_};
  } else {
    const Rect& pr = above->rect;
    Vector2 amin(pr.x + anchorMin.x * pr.width, pr.y + anchorMin.y * pr.height);
    Vector2 amax(pr.x + anchorMax.x * pr.width, pr.y + anchorMax.y * pr.height);
    // The pivot picks the point between the anchors: from -540 to 540, a pivot of 0.25 gives -270.
    Vector2 ref = amin + (amax - amin) * pivot;
    placed_.localPosition = {ref + anchoredPosition, z_};
  }
  placed_.worldKeepable = !parent() || (above && above->worldKeepable);
  // Both matrices belong to the old placement; left marked as known, they would be returned for
  // the new one.
  placed_.worldKnown = false;
  placed_.inverseKnown = false;
  return placed_;
}

Vector2 RectTransform::parentSize() const {
  const RectTransform* p = RectParent(parent());
  if (!p) return {0.0f, 0.0f};
  const Rect& r = p->Placement().rect;
  return {r.width, r.height};
}

Rect RectTransform::rect() const { return Placement().rect; }

Vector3 RectTransform::localPosition() const { return Placement().localPosition; }

Matrix4 RectTransform::UntrackedWorld() const {
  const Placed& placed = Placement();
  if (placed.worldKnown) return placed.world;
  const Matrix4 world = Transform::UntrackedWorld();
  // Working the parent's out may not have changed this one's inputs: it is still `placed`.
  if (placed.worldKeepable) {
    placed_.world = world;
    placed_.worldKnown = true;
  }
  return world;
}

Matrix4 RectTransform::UntrackedWorldInverse() const {
  const Placed& placed = Placement();
  if (placed.inverseKnown) return placed.inverse;
  const Matrix4 inverse = glm::inverse(UntrackedWorld());
  // UntrackedWorld has just set this if the matrix may be kept; otherwise the inverse could go
  // stale unseen too.
  if (placed_.worldKnown) {
    placed_.inverse = inverse;
    placed_.inverseKnown = true;
  }
  return inverse;
}

void RectTransform::SetLocalPosition(const Vector3& p) {
  Vector3 current = localPosition();
  // Adding the difference leaves the anchors' share untouched: from 30 to 50 adds 20 to
  // anchoredPosition.
  anchoredPosition += Vector2(p.x - current.x, p.y - current.y);
  z_ = p.z;
}

Rect RectTransform::screenRect() const {
  Rect r = rect();
  Matrix4 m = localToWorldMatrix();
  Vector3 a = Vector3(m * Vector4(r.x, r.y, 0, 1));
  Vector3 b = Vector3(m * Vector4(r.x + r.width, r.y + r.height, 0, 1));
  // A negative scale swaps the corners, hence the smaller coordinate and the absolute size.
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
  // Solves the size formula in Placement for sizeDelta: 1000 wanted across a full 1080 gives -80.
  sizeDelta[axis] = size - (anchorMax[axis] - anchorMin[axis]) * ps[axis];
}

GameObject& CreateUIObject(std::string name, Transform* parent) {
  return GameObject::CreateWith<RectTransform>(std::move(name), parent);
}

}  // namespace engine
