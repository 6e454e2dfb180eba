#pragma once
// The screen-space canvas and canvas groups.

#include <string>

#include "engine/core/component.h"
#include "engine/math/math.h"
#include "engine/render/screen_draw.h"
#include "engine/ui/layout.h"

namespace engine {

class GameObject;

// A canvas hands the renderer its images and texts as screen quads (engine/render/screen_draw.h),
// parents before children and siblings in order, clipped to the scroll views they lie in.
class Canvas : public Behaviour, public ScreenDrawSource {
 public:
  Vector2 referenceResolution{1080.0f, 1920.0f};
  float matchWidthOrHeight = 0.5f;  // 0 fits the width, 1 the height, between blends them
  int sortingOrder = 0;             // higher draws later, on top, and takes the pointer first

  float scaleFactor() const { return scale_; }
  // Re-fit to the screen; the runtime calls it each frame.
  void Refresh();

  // Fits every canvas to the screen and lays out their layout groups now (the runtime does it
  // before routing the pointer and again at the end of each frame, before drawing).
  static void ForceUpdateCanvases();

  void Awake() override;

  int screenOrder() const override { return sortingOrder; }
  void CollectScreenQuads(ScreenDrawList& out) override;

 protected:
  void OnAttach() override;
  void OnDetach() override;

 private:
  friend class PointerRouter;
  float scale_ = 1.0f;
  // The last fit to the screen and what it was worked out from.
  struct Fit {
    struct Inputs {
      float width, height, referenceWidth, referenceHeight, match;
    };
    Inputs inputs{};
    bool known = false;
    float scale = 1.0f;
    Vector2 size{0.0f};
  };
  Fit fit_;
  // What the runtime's last layout pass over the canvas read.
  LayoutInputs laidOut_;
};

// Makes a screen-space canvas root.
GameObject& CreateCanvas(std::string name, int sortingOrder = 0);

// Alpha and pointer blocking for a subtree. Nested groups multiply their alphas.
class CanvasGroup : public Component {
 public:
  float alpha = 1.0f;
  bool blocksRaycasts = true;  // false lets the pointer through to what lies beneath
  bool interactable = true;    // false makes the controls below ignore the pointer
  bool ignoreParentGroups = false;
};

// Effective alpha of an object: the product of the canvas groups on it and above it.
float EffectiveGroupAlpha(const GameObject& go);
// Whether the pointer can hit the object (no group on the way blocks it out).
bool GroupsAllowRaycast(const GameObject& go);
bool GroupsAllowInteraction(const GameObject& go);

}  // namespace engine
