#pragma once
// Rectangles of the screen-space canvas, laid out by anchors in their parent's rectangle.
//
// Canvas units: a canvas has a reference size (1080 x 1920, portrait) and a scale factor that
// fits it to the screen; world positions of canvas objects are screen pixels (x right, y up).
//
// The fields are written directly, so a rectangle cannot hear of its changes; it keeps what it
// worked out (its rectangle, local position, world matrix and its inverse) together with the
// fields it was worked out from and its parent's stamp, and works it out again when any of them
// differs, to the bit. A look at a rectangle costs a comparison per ancestor instead of
// multiplying the chain out again.

#include <string>

#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/math/math.h"

namespace engine {

class RectTransform : public Transform {
 public:
  // Placed by its anchors and its parent's size, which change unseen: what follows it looks again.
  RectTransform() { untrackedPlacement_ = true; }
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 sizeDelta{100.0f, 100.0f};
  Vector2 anchoredPosition{0.0f, 0.0f};

  // Local position = the anchor reference point in the parent's rectangle + anchoredPosition.
  Vector3 localPosition() const override;
  void SetLocalPosition(const Vector3& p) override;

  // This rectangle in its own local units, relative to its pivot.
  Rect rect() const;
  Vector2 size() const {
    Rect r = rect();
    return {r.width, r.height};
  }
  // Its corners in screen pixels (axis-aligned; canvas objects are not rotated).
  Rect screenRect() const;

  // Fill the parent: anchors (0,0)-(1,1), no offsets.
  void Stretch();
  void SetAnchors(const Vector2& min, const Vector2& max) {
    anchorMin = min;
    anchorMax = max;
  }
  // Sets sizeDelta so that the rectangle is `size` long on `axis` (0 x, 1 y) with its anchors.
  void SetSizeWithCurrentAnchors(int axis, float size);
  // The size of the parent's rectangle (0 without a rectangle parent).
  Vector2 parentSize() const;

  bool isScreenRoot() const { return screenRoot_; }

  // While one stands, nothing writes any rectangle's fields or moves, turns, scales or
  // reparents any transform (a look that only reads): each rectangle is checked against what it
  // was worked out from once, however often it is asked.
  class SteadyLook {
   public:
    SteadyLook();
    ~SteadyLook();
    SteadyLook(const SteadyLook&) = delete;
    SteadyLook& operator=(const SteadyLook&) = delete;

   private:
    uint64_t outer_;
  };

  // Moves on whenever anything this rectangle's placement is worked out from takes other bits
  // (its fields, its parent, a parent's placement); never the same for two placements. While it
  // stays, its rectangle, local position and world matrix are the same. 0 where a parent up to
  // the root is no rectangle (a plain transform's changes are not stamped).
  uint64_t worldStamp() const {
    const Placed& p = Placement();
    return p.worldKeepable ? p.stamp : 0;
  }

 protected:
  Matrix4 UntrackedWorld() const override;
  Matrix4 UntrackedWorldInverse() const override;

 private:
  friend class Canvas;
  // Everything the rectangle, the local position and the world matrix are worked out from, but
  // the parent's own (its stamp stands for those).
  struct Placed {
    Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
    Quaternion rotation;
    Vector3 scale;
    float z = 0.0f;
    bool screenRoot = false;
    const Transform* parent = nullptr;
    uint64_t parentStamp = 0;
    uint64_t stamp = 0;  // 0: nothing kept; else new whenever anything it stands for changed
    uint64_t look = 0;   // the steady look it was last checked in
    Rect rect;
    Vector3 localPosition{0.0f};
    // The world matrix is kept only where the parents up to the root are rectangles too: a plain
    // parent does not stamp its own changes.
    bool worldKeepable = false;
    bool worldKnown = false;
    bool inverseKnown = false;
    Matrix4 world{1.0f};
    Matrix4 inverse{1.0f};
  };
  const Placed& Placement() const;
  bool SameInputs() const;

  bool screenRoot_ = false;
  float z_ = 0.0f;
  mutable Placed placed_;
};

// The transform as a rectangle, or nullptr when it is a plain one (as dynamic_cast, without
// asking the type system: only rectangles are placed unseen).
inline RectTransform* AsRect(Transform* t) {
  return t && t->untrackedPlacement() ? static_cast<RectTransform*>(t) : nullptr;
}
inline const RectTransform* AsRect(const Transform* t) {
  return t && t->untrackedPlacement() ? static_cast<const RectTransform*>(t) : nullptr;
}

// Makes a scene object with a rectangle, under `parent` (a canvas or another rectangle).
GameObject& CreateUIObject(std::string name, Transform* parent);

}  // namespace engine
