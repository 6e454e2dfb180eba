#pragma once
// What a rectangle asks of the layout group it sits in: minimum, preferred and flexible sizes
// on each axis. Several components of one object may answer; the highest priority that gives a
// value (>= 0) wins, and among equal priorities the largest value. Images, texts, layout
// elements and groups take part by themselves; another component that implements this registers
// itself (RegisterLayoutElement in engine/ui/layout_index.h).

#include "engine/core/component.h"

namespace engine {

class GameObject;

class ILayoutElement {
 public:
  virtual ~ILayoutElement() = default;
  // Layout groups gather their sizes here, bottom-up, before the values of an axis are read;
  // other elements answer straight from what they hold.
  virtual void CalculateLayoutInputHorizontal() {}
  virtual void CalculateLayoutInputVertical() {}
  // A negative value means "no opinion".
  virtual float minWidth() const { return -1.0f; }
  virtual float preferredWidth() const { return -1.0f; }
  virtual float flexibleWidth() const { return -1.0f; }
  virtual float minHeight() const { return -1.0f; }
  virtual float preferredHeight() const { return -1.0f; }
  virtual float flexibleHeight() const { return -1.0f; }
  virtual int layoutPriority() const { return 0; }
};

// Sizes set by design; anything left at -1 leaves the decision to the object's other parts.
class LayoutElement : public Behaviour, public ILayoutElement {
 public:
  bool ignoreLayout = false;  // layout groups neither place nor count this object
  float m_minWidth = -1.0f;
  float m_minHeight = -1.0f;
  float m_preferredWidth = -1.0f;
  float m_preferredHeight = -1.0f;
  float m_flexibleWidth = -1.0f;
  float m_flexibleHeight = -1.0f;

  float minWidth() const override { return m_minWidth; }
  float preferredWidth() const override { return m_preferredWidth; }
  float flexibleWidth() const override { return m_flexibleWidth; }
  float minHeight() const override { return m_minHeight; }
  float preferredHeight() const override { return m_preferredHeight; }
  float flexibleHeight() const override { return m_flexibleHeight; }
  int layoutPriority() const override { return 1; }

 protected:
  void OnAttach() override;
  void OnDetach() override;
};

// The resolved sizes of an object on one axis (0 x, 1 y), as a layout group sees them.
struct LayoutSizes {
  float min = 0.0f;
  float preferred = 0.0f;  // never below min
  float flexible = 0.0f;
};
LayoutSizes GetLayoutSizes(const GameObject& go, int axis);
// Whether layout groups skip the object (hidden, or a layout element says to ignore it).
bool IgnoresLayout(const GameObject& go);

}  // namespace engine
