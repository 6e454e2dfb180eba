#pragma once
// Rectangles of the screen-space canvas, laid out by anchors in their parent's rectangle.
//
// Canvas units: a canvas has a reference size (1080 x 1920, portrait) and a scale factor that
// fits it to the screen; world positions of canvas objects are screen pixels (x right, y up).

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

 private:
  friend class Canvas;
  bool screenRoot_ = false;
  float z_ = 0.0f;
};

// Makes a scene object with a rectangle, under `parent` (a canvas or another rectangle).
GameObject& CreateUIObject(std::string name, Transform* parent);

}  // namespace engine
