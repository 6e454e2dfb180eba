#pragma once
// The screen-space canvas: rectangles laid out by anchors, canvas groups, images, text labels,
// buttons, and the routing of the primary pointer to the topmost control that takes it.
//
// Canvas units: a canvas has a reference size (1080 x 1920, portrait) and a scale factor that
// fits it to the screen; world positions of canvas objects are screen pixels (x right, y up).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/render/model.h"

namespace engine {

// ---------------------------------------------------------------- rectangles

class RectTransform : public Transform {
 public:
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
  // Its corners in screen pixels (axis-aligned; canvas objects are not rotated).
  Rect screenRect() const;

  // Fill the parent: anchors (0,0)-(1,1), no offsets.
  void Stretch();
  void SetAnchors(const Vector2& min, const Vector2& max) {
    anchorMin = min;
    anchorMax = max;
  }

  bool isScreenRoot() const { return screenRoot_; }

 private:
  friend class Canvas;
  Vector2 parentSize() const;
  bool screenRoot_ = false;
  float z_ = 0.0f;
};

// Makes a scene object with a rectangle, under `parent` (a canvas or another rectangle).
GameObject& CreateUIObject(std::string name, Transform* parent);

// ---------------------------------------------------------------- canvas

class Canvas : public Behaviour {
 public:
  Vector2 referenceResolution{1080.0f, 1920.0f};
  float matchWidthOrHeight = 0.5f;  // 0 fits the width, 1 the height, between blends them
  int sortingOrder = 0;

  float scaleFactor() const { return scale_; }
  // Re-fit to the screen; the runtime calls it each frame.
  void Refresh();

  void Awake() override;

 protected:
  void OnAttach() override;
  void OnDetach() override;

 private:
  float scale_ = 1.0f;
};

// Makes a screen-space canvas root.
GameObject& CreateCanvas(std::string name, int sortingOrder = 0);

// Alpha and pointer blocking for a subtree. Nested groups multiply their alphas.
class CanvasGroup : public Component {
 public:
  float alpha = 1.0f;
  bool blocksRaycasts = true;  // false lets the pointer through to what lies beneath
  bool interactable = true;
  bool ignoreParentGroups = false;
};

// Effective alpha of an object: the product of the canvas groups on it and above it.
float EffectiveGroupAlpha(const GameObject& go);
// Whether the pointer can hit the object (no group on the way blocks it out).
bool GroupsAllowRaycast(const GameObject& go);
bool GroupsAllowInteraction(const GameObject& go);

// ---------------------------------------------------------------- graphics

class Graphic : public Behaviour {
 public:
  Color color = Color::White();
  bool raycastTarget = true;
  RectTransform* rectTransform() const;
};

class Image : public Graphic {
 public:
  std::shared_ptr<Sprite> sprite;  // none draws a plain rectangle of the colour
  bool preserveAspect = false;
};

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

class Text : public Graphic {
 public:
  Text() { raycastTarget = false; }
  std::string text;
  float fontSize = 48.0f;  // canvas units
  TextAnchor alignment = TextAnchor::MiddleCenter;
  Color outlineColor = Color::Clear();  // drawn around the glyphs when its alpha is above 0
  float outlineWidth = 0.0f;
};

// ---------------------------------------------------------------- pointer routing

struct PointerEventData {
  Vector2 position{0.0f};       // screen pixels
  Vector2 pressPosition{0.0f};
  Vector2 delta{0.0f};
  GameObject* pressed = nullptr;  // the object that took the press
};

// Controls implement the parts they need.
class IPointerHandler {
 public:
  virtual ~IPointerHandler() = default;
  virtual void OnPointerDown(PointerEventData&) {}
  virtual void OnPointerUp(PointerEventData&) {}
  virtual void OnPointerClick(PointerEventData&) {}
  virtual void OnDrag(PointerEventData&) {}
  // Whether the control takes the pointer now (enabled, interactable).
  virtual bool TakesPointer() const { return true; }
};

// An event with listeners. Listeners added or removed while it fires take effect next time.
template <typename... Args>
class Signal {
 public:
  using Fn = std::function<void(Args...)>;
  int AddListener(Fn fn) {
    int id = next_++;
    listeners_.push_back({id, std::move(fn)});
    return id;
  }
  void RemoveListener(int id) {
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
      if (it->id == id) {
        listeners_.erase(it);
        return;
      }
    }
  }
  void RemoveAllListeners() { listeners_.clear(); }
  void Invoke(Args... args) {
    auto copy = listeners_;
    for (auto& l : copy) l.fn(args...);
  }
  size_t listenerCount() const { return listeners_.size(); }

 private:
  struct L {
    int id;
    Fn fn;
  };
  std::vector<L> listeners_;
  int next_ = 1;
};

class Selectable : public Behaviour, public IPointerHandler {
 public:
  bool interactable = true;
  bool TakesPointer() const override;
};

class Button : public Selectable {
 public:
  Signal<> onClick;
  void OnPointerClick(PointerEventData&) override;
};

// Routes the primary pointer: a press goes to the topmost graphic under it that takes the
// pointer (hidden objects and groups that do not block raycasts let it through), and to the
// nearest control at or above that graphic.
class PointerRouter : public Subsystem {
 public:
  void OnInputPhase() override;
  // The topmost raycast target at a screen point, or nullptr.
  Graphic* Raycast(const Vector2& screenPoint) const;
  // Canvases in drawing order (for the renderer too).
  std::vector<Canvas*> canvases;
  // Whether the pointer went down on a control this frame or is held on one.
  bool pointerOverControl() const { return pressedHandler_ != nullptr; }

 private:
  void Collect(Transform& t, std::vector<Graphic*>& out) const;
  IPointerHandler* HandlerFor(GameObject* go, GameObject** owner) const;
  IPointerHandler* pressedHandler_ = nullptr;
  Ref<GameObject> pressedObject_;
  PointerEventData data_;
  mutable std::vector<Graphic*> scratch_;
};

}  // namespace engine
