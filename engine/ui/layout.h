#pragma once
// Layout groups place the visible children of their rectangle in a row, a column or a grid, and
// nest to any depth: a group's own minimum, preferred and flexible sizes are what its children
// need, so a group inside a group is sized like any other child.
//
// A layout pass runs bottom-up to gather sizes and top-down to place, first for widths, then for
// heights (so wrapped text knows its width). The runtime runs one before routing the pointer and
// one at the end of every frame; ForceRebuildLayoutImmediate runs one at once.
//
// Children that are hidden or carry a LayoutElement with ignoreLayout are skipped. A placed child
// is anchored to its group's top-left corner; its pivot is kept.

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/math.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_element.h"

namespace engine {

class RectTransform;

struct RectOffset {
  float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;
  float horizontal() const { return left + right; }
  float vertical() const { return top + bottom; }
};

class LayoutGroup : public Behaviour, public ILayoutElement {
 public:
  RectOffset padding;
  TextAnchor childAlignment = TextAnchor::UpperLeft;

  float minWidth() const override { return totals_[0].min; }
  float preferredWidth() const override { return totals_[0].preferred; }
  float flexibleWidth() const override { return totals_[0].flexible; }
  float minHeight() const override { return totals_[1].min; }
  float preferredHeight() const override { return totals_[1].preferred; }
  float flexibleHeight() const override { return totals_[1].flexible; }

  // Place the children on one axis; called top-down after the sizes are gathered.
  virtual void SetLayoutHorizontal() = 0;
  virtual void SetLayoutVertical() = 0;

  // The children the group places, in order.
  const std::vector<RectTransform*>& rectChildren() const { return children_; }

  // Appends every setting the group places its children by, as bits.
  virtual void AppendSettings(std::vector<uint32_t>& out) const;

 protected:
  void OnAttach() override;
  void OnDetach() override;
  void GatherChildren();
  void SetTotals(int axis, float min, float preferred, float flexible);
  float alignmentOnAxis(int axis) const;
  // Offset from the top-left of where a block of `requiredSpaceWithoutPadding` starts.
  float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
  float rectSize(int axis) const;
  static void SetChildAlongAxis(RectTransform& child, int axis, float pos);
  static void SetChildAlongAxis(RectTransform& child, int axis, float pos, float size);

  std::vector<RectTransform*> children_;
  LayoutSizes totals_[2];
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  void AppendSettings(std::vector<uint32_t>& out) const override;
  float spacing = 0.0f;
  // Whether the group sets its children's sizes (else it only places them at their own size).
  bool childControlWidth = true;
  bool childControlHeight = true;
  // Whether children share out the free space even when they do not ask for it.
  bool childForceExpandWidth = true;
  bool childForceExpandHeight = true;

 protected:
  void CalcAlongAxis(int axis, bool isVertical);
  void SetChildrenAlongAxis(int axis, bool isVertical);

 private:
  LayoutSizes ChildSizes(RectTransform& child, int axis, bool controlSize, bool forceExpand) const;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;
};

// Cells of one size, filled row by row (or column by column) from a corner.
class GridLayoutGroup : public LayoutGroup {
 public:
  enum class Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
  enum class Axis { Horizontal = 0, Vertical = 1 };
  enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

  Vector2 cellSize{100.0f, 100.0f};
  Vector2 spacing{0.0f, 0.0f};
  Corner startCorner = Corner::UpperLeft;
  Axis startAxis = Axis::Horizontal;
  Constraint constraint = Constraint::Flexible;
  int constraintCount = 2;  // columns or rows for the fixed constraints (at least 1)

  void AppendSettings(std::vector<uint32_t>& out) const override;

  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;

 private:
  void SetCellsAlongAxis(int axis);
};

// Sizes its own rectangle to what its contents ask (a layout group or a text on the same object).
class ContentSizeFitter : public Behaviour {
 public:
  enum class FitMode { Unconstrained, MinSize, PreferredSize };
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;
  void SetLayout(int axis);

 protected:
  void OnAttach() override;
  void OnDetach() override;
};

// What a layout pass over a rectangle read, kept for the next pass over it.
struct LayoutInputs {
  std::vector<uint32_t> words;
  bool settled = false;  // the pass they were read for changed nothing
  // The groups and fitters shown under the rectangle, parents before children, and the counts
  // they were found at: none of them changes unless one of those moves.
  struct Found {
    uint64_t branch = 0, switches = 0, enabledSwitches = 0, index = 0;
    const void* runtime = nullptr;
    bool operator==(const Found& o) const {
      return branch == o.branch && switches == o.switches && enabledSwitches == o.enabledSwitches &&
             index == o.index && runtime == o.runtime;
    }
  };
  Found found;
  bool driversKnown = false;
  bool drives = false;  // a group or a fitter is shown under it
  struct Driver {
    LayoutGroup* group;
    ContentSizeFitter* fitter;
  };
  std::vector<Driver> drivers;
};

class LayoutRebuilder {
 public:
  // One full layout pass over `root` and everything under it.
  static void ForceRebuildLayoutImmediate(RectTransform& root);
  // The same pass, left out when everything it reads is, to the bit, what the last pass over
  // `root` read, and that pass changed nothing: it would change nothing again. What it reads:
  // which groups and fitters are shown and live, their settings, each group's rectangle and its
  // children (each one's placing fields, whether it is laid out, the sizes it asks for on both
  // axes), each fitter's placing fields, its parent's size and the sizes it fits to. `kept`
  // holds them from one pass to the next.
  static void RebuildLayoutIfChanged(RectTransform& root, LayoutInputs& kept);
};

}  // namespace engine
