/*
 * Turns what UI objects ask for into concrete rectangles. Data moves through the index of
 * elements, groups and fitters: GetLayoutSizes settles what an object wants, a group folds its
 * children's answers into its totals, and its parent reads those totals the same way. Rebuild
 * drives this one axis at a time, gathering from the deepest driver upward and then placing from
 * the root down, so the gathering step must come first on each axis. The shared change counter
 * tells RebuildLayoutIfChanged whether a pass wrote anything new, and that decides whether the
 * next identical pass may be left out.
 */
#include "engine/ui/layout.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/layout_index.h"
#include "engine/ui/rect_transform.h"

namespace engine {

// ---------------------------------------------------------------- resolving sizes

namespace {

// Writes a pass made that changed what a field held (to the bit); a pass that makes none leaves
// everything as it found it.
uint64_t changes = 0;

// The comparison is on raw bytes rather than with ==, so a NaN already stored is not counted as a
// change on every pass, while going from 0.0 to -0.0 is. Layout writes that bypass this must bump
// the counter themselves, as ContentSizeFitter::SetLayout does.
template <typename T>
void Put(T& field, const T& value) {
  if (std::memcmp(&field, &value, sizeof(T)) == 0) return;
  field = value;
  ++changes;
}

// An element's value for one property weighed against the best so far: the highest priority
// that gives a value (>= 0) wins, and among equal priorities the largest value.
void Offer(float v, int p, float& best, int& bestPriority) {
  // Written as a negated >= so that NaN is turned away along with negative values.
  if (!(v >= 0.0f)) return;
  // A higher priority replaces the best even with a smaller value: a preferred width of 200 at
  // priority 0 loses to 50 at priority 1. If the priority 1 element answers -1 it never gets here,
  // and the 200 stands.
  if (p > bestPriority) {
    best = v;
    bestPriority = p;
  } else if (p == bestPriority && v > best) {
    best = v;
  }
}

template <typename Getter>
float LayoutProperty(const LayoutIndex::Entry& entry, Getter get, float fallback) {
  // The fallback is what comes back when no enabled element has an opinion; starting at INT_MIN
  // lets an ordinary priority, negative ones included, replace it.
  float best = fallback;
  int bestPriority = INT_MIN;
  for (const LayoutIndex::Element& el : entry.elements) {
    // Disabled elements and those marked for destruction may still be listed in the index, so they
    // are passed over here.
    if (el.owner->destroyRequested() || !el.owner->enabled()) continue;
    const float v = get(*el.element);
    if (v >= 0.0f) Offer(v, el.element->layoutPriority(), best, bestPriority);
  }
  return best;
}

}  // namespace

LayoutSizes GetLayoutSizes(const GameObject& go, int axis) {
  LayoutSizes s;
  const LayoutIndex* idx = LayoutIndex::Find();
  const LayoutIndex::Entry* entry = idx ? idx->Lookup(go) : nullptr;
  // An object with no entry asks for nothing: all three sizes stay 0.
  if (!entry) return s;
  if (axis == 0) {
    s.min = LayoutProperty(
        *entry, [](const ILayoutElement& e) { return e.minWidth(); }, 0.0f);
    s.preferred = LayoutProperty(
        *entry, [](const ILayoutElement& e) { return e.preferredWidth(); }, 0.0f);
    s.flexible = LayoutProperty(
        *entry, [](const ILayoutElement& e) { return e.flexibleWidth(); }, 0.0f);
  } else {
    s.min = LayoutProperty(
        *entry, [](const ILayoutElement& e) { return e.minHeight(); }, 0.0f);
    s.preferred = LayoutProperty(
        *entry, [](const ILayoutElement& e) { return e.preferredHeight(); }, 0.0f);
    s.flexible = LayoutProperty(
        *entry, [](const ILayoutElement& e) { return e.flexibleHeight(); }, 0.0f);
  }
  // Minimum and preferred may come from different elements, so they can contradict each other; a
  // minimum of 80 with a preferred 50 resolves to 80 for both.
  s.preferred = std::max(s.min, s.preferred);
  return s;
}

namespace {

// GetLayoutSizes of an object in the index on both axes, in one look at its elements: each value
// is chosen among them exactly as LayoutProperty chooses it.
std::array<LayoutSizes, 2> BothAxes(const LayoutIndex::Entry& entry) {
  // Slots 0 to 2 hold minimum, preferred and flexible width, slots 3 to 5 the same for height,
  // which is why axis * 3 finds the start of an axis below. The results must stay equal to those
  // of GetLayoutSizes, because the check for changed inputs uses this function while the pass
  // itself uses the other.
  float best[6] = {0, 0, 0, 0, 0, 0};
  int priority[6] = {INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN};
  for (const LayoutIndex::Element& el : entry.elements) {
    if (el.owner->destroyRequested() || !el.owner->enabled()) continue;
    const ILayoutElement& e = *el.element;
    const float v[6] = {e.minWidth(),  e.preferredWidth(),  e.flexibleWidth(),
                        e.minHeight(), e.preferredHeight(), e.flexibleHeight()};
    const int p = e.layoutPriority();  // the element's own setting: asked once for all six
    for (int i = 0; i < 6; ++i) Offer(v[i], p, best[i], priority[i]);
  }
  std::array<LayoutSizes, 2> s;
  for (int axis = 0; axis < 2; ++axis) {
    s[axis].min = best[axis * 3];
    s[axis].preferred = std::max(best[axis * 3], best[axis * 3 + 1]);
    s[axis].flexible = best[axis * 3 + 2];
  }
  return s;
}

}  // namespace

bool IgnoresLayout(const GameObject& go) {
  // Tested before the index is consulted, so a hidden object is skipped whether or not it has an
  // entry.
  if (!go.activeInHierarchy()) return true;
  const LayoutIndex* idx = LayoutIndex::Find();
  const LayoutIndex::Entry* entry = idx ? idx->Lookup(go) : nullptr;
  const LayoutElement* e = entry ? entry->layoutElement : nullptr;
  // ignoreLayout counts only while its element is enabled and not marked for destruction; an
  // object without a LayoutElement is laid out.
  return e && e->enabled() && !e->destroyRequested() && e->ignoreLayout;
}

void LayoutElement::OnAttach() {
  RegisterLayoutElement(*this, *this);
  LayoutIndex::Get().SetLayoutElement(gameObject(), this);
}

void LayoutElement::OnDetach() {
  UnregisterLayoutElement(*this, *this);
  // Find may give null, in which case there is no slot left to clear; attaching uses Get and needs
  // no such check.
  if (LayoutIndex* idx = LayoutIndex::Find()) idx->SetLayoutElement(gameObject(), nullptr);
}

// ---------------------------------------------------------------- the group base

void LayoutGroup::OnAttach() {
  RegisterLayoutElement(*this, *this);
  LayoutIndex::Get().SetGroup(gameObject(), this);
}

void LayoutGroup::OnDetach() {
  UnregisterLayoutElement(*this, *this);
  if (LayoutIndex* idx = LayoutIndex::Find()) idx->SetGroup(gameObject(), nullptr);
}

// Rebuilds the list that both axes and both placing steps work from. It runs only in the
// horizontal calculation, so the later steps of a pass rely on that one having run first. Sibling
// order is kept and becomes the placing order.
void LayoutGroup::GatherChildren() {
  children_.clear();
  for (Transform* t : transform().children()) {
    auto* rt = AsRect(t);
    if (!rt || IgnoresLayout(rt->gameObject())) continue;
    children_.push_back(rt);
  }
}

void LayoutGroup::SetTotals(int axis, float min, float preferred, float flexible) {
  const LayoutSizes t{min, std::max(min, preferred), flexible};
  // Going through Put makes a moved total count as a change, so a pass that only altered totals is
  // not taken as settled.
  Put(totals_[axis].min, t.min);
  Put(totals_[axis].preferred, t.preferred);
  Put(totals_[axis].flexible, t.flexible);
}

float LayoutGroup::alignmentOnAxis(int axis) const {
  // The anchor's number is read as a 3 by 3 table, column by remainder and row by quotient: 5
  // gives 1.0 on x (5 % 3 = 2) and 0.5 on y (5 / 3 = 1).
  int a = static_cast<int>(childAlignment);
  return axis == 0 ? float(a % 3) * 0.5f : float(a / 3) * 0.5f;
}

float LayoutGroup::rectSize(int axis) const {
  auto* rt = AsRect(&transform());
  if (!rt) return 0.0f;
  Rect r = rt->rect();
  return axis == 0 ? r.width : r.height;
}

float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
  float required =
      requiredSpaceWithoutPadding + (axis == 0 ? padding.horizontal() : padding.vertical());
  // With a width of 300, 10 of padding on each side and a block of 100, the surplus is 180;
  // centred, the block starts at 10 + 90 = 100. A negative surplus is not clamped, so a centred
  // block that is too large spills over both sides equally.
  float surplus = rectSize(axis) - required;
  return (axis == 0 ? padding.left : padding.top) + surplus * alignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos) {
  // Passing the child's present size back leaves sizeDelta as it was, so only the anchors and the
  // position can change.
  SetChildAlongAxis(child, axis, pos, child.sizeDelta[axis]);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos, float size) {
  // Measured from the group's top-left corner: x grows right, pos on y grows down.
  const float anchor = axis == 0 ? 0.0f : 1.0f;
  // Both anchors go to the same edge, so sizeDelta is the child's size itself and not a difference
  // from the parent's.
  Put(child.anchorMin[axis], anchor);
  Put(child.anchorMax[axis], anchor);
  Put(child.sizeDelta[axis], size);
  // The position is that of the pivot, so the pivot's share of the size is added. For pos 20, size
  // 50 and a pivot at 0.5, x becomes 45 and y becomes -45, since y grows upward from the top
  // anchor.
  Put(child.anchoredPosition[axis],
      axis == 0 ? pos + size * child.pivot.x : -pos - size * (1.0f - child.pivot.y));
}

// ---------------------------------------------------------------- rows and columns

LayoutSizes HorizontalOrVerticalLayoutGroup::ChildSizes(RectTransform& child, int axis,
                                                        bool controlSize, bool forceExpand) const {
  LayoutSizes s;
  if (!controlSize) {
    // A child whose size the group does not control asks for exactly the size it has, and is
    // flexible only through forceExpand below. Its slot may then grow while the child itself keeps
    // its size.
    s.min = s.preferred = child.sizeDelta[axis];
  } else {
    s = GetLayoutSizes(child.gameObject(), axis);
  }
  if (forceExpand) s.flexible = std::max(s.flexible, 1.0f);
  return s;
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
  float pad = axis == 0 ? padding.horizontal() : padding.vertical();
  bool control = axis == 0 ? childControlWidth : childControlHeight;
  bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  float totalMin = pad, totalPreferred = pad, totalFlexible = 0.0f;
  // True when the axis runs across the direction of stacking: x for a column, y for a row. Across,
  // the largest child decides; along it, the children add up.
  bool alongOtherAxis = isVertical ^ (axis == 1);
  for (RectTransform* child : children_) {
    LayoutSizes s = ChildSizes(*child, axis, control, expand);
    if (alongOtherAxis) {
      totalMin = std::max(s.min + pad, totalMin);
      totalPreferred = std::max(s.preferred + pad, totalPreferred);
      totalFlexible = std::max(s.flexible, totalFlexible);
    } else {
      // Two children with minimums 40 and 60, spacing 10 and padding 20 come to 20 + 50 + 70 = 140
      // here, and 130 once the last gap is taken off. Across the stack the same two would give 80.
      totalMin += s.min + spacing;
      totalPreferred += s.preferred + spacing;
      totalFlexible += s.flexible;
    }
  }
  // Each child added a gap but there is one gap fewer than children. With no children nothing was
  // added, and the total stays at the padding.
  if (!alongOtherAxis && !children_.empty()) {
    totalMin -= spacing;
    totalPreferred -= spacing;
  }
  SetTotals(axis, totalMin, totalPreferred, totalFlexible);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
  float size = rectSize(axis);
  bool control = axis == 0 ? childControlWidth : childControlHeight;
  bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  float align = alignmentOnAxis(axis);
  bool alongOtherAxis = isVertical ^ (axis == 1);
  float pad = axis == 0 ? padding.horizontal() : padding.vertical();

  if (alongOtherAxis) {
    float inner = size - pad;
    for (RectTransform* child : children_) {
      LayoutSizes s = ChildSizes(*child, axis, control, expand);
      // The child gets the inner space, held between its minimum and an upper limit. With 180
      // inside, a minimum of 50 and a preferred 100, it gets 100 if not flexible and all 180 if
      // flexible.
      float required = math::Clamp(inner, s.min, s.flexible > 0.0f ? size : s.preferred);
      float start = GetStartOffset(axis, required);
      if (control) {
        SetChildAlongAxis(*child, axis, start, required);
      } else {
        float offsetInCell = (required - child->sizeDelta[axis]) * align;
        SetChildAlongAxis(*child, axis, start + offsetInCell);
      }
    }
    return;
  }

  float pos = axis == 0 ? padding.left : padding.top;
  float flexibleMultiplier = 0.0f;
  // These totals come from CalcAlongAxis on the same axis and must be current, since the sharing
  // below is worked out against them.
  const LayoutSizes& total = totals_[axis];
  float surplus = size - total.preferred;
  if (surplus > 0.0f) {
    if (total.flexible == 0.0f) {
      // Nobody wants the extra space, so the whole block is aligned in it. The total already
      // contains the padding and GetStartOffset adds it again, hence the subtraction.
      pos = GetStartOffset(axis, total.preferred - pad);
    } else {
      // Space left per unit of flexibility: 400 available against 300 preferred and a flexible
      // total of 2 gives 50, so a child with flexible 1 grows by 50.
      flexibleMultiplier = surplus / total.flexible;
    }
  }
  float minMaxLerp = 0.0f;
  // Below the preferred total, every child moves the same fraction of the way from minimum to
  // preferred. Size 200 between totals 100 and 300 gives 0.5, so a child asking for 40 to 120 gets
  // 80. Equal totals would divide by zero and are skipped; below the minimum the fraction stops at
  // 0 and the children overflow.
  if (total.min != total.preferred) {
    minMaxLerp = math::Clamp01((size - total.min) / (total.preferred - total.min));
  }
  for (RectTransform* child : children_) {
    LayoutSizes s = ChildSizes(*child, axis, control, expand);
    float childSize = s.min + (s.preferred - s.min) * minMaxLerp + s.flexible * flexibleMultiplier;
    if (control) {
      SetChildAlongAxis(*child, axis, pos, childSize);
    } else {
      // The child sits inside its slot by the alignment: a child of 60 in a slot of 100, centred,
      // is moved by 20.
      float offsetInCell = (childSize - child->sizeDelta[axis]) * align;
      SetChildAlongAxis(*child, axis, pos + offsetInCell);
    }
    // Advances by the slot and not by the child's own size, so children that keep their size still
    // line up with the computed shares.
    pos += childSize + spacing;
  }
}

void HorizontalLayoutGroup::CalculateLayoutInputHorizontal() {
  GatherChildren();
  CalcAlongAxis(0, false);
}
void HorizontalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1, false); }
void HorizontalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(0, false); }
void HorizontalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(1, false); }

void VerticalLayoutGroup::CalculateLayoutInputHorizontal() {
  GatherChildren();
  CalcAlongAxis(0, true);
}
void VerticalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1, true); }
void VerticalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(0, true); }
void VerticalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(1, true); }

// ---------------------------------------------------------------- grid

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
  GatherChildren();
  int n = int(children_.size());
  int count = std::max(1, constraintCount);
  int minColumns, preferredColumns;
  if (constraint == Constraint::FixedColumnCount) {
    minColumns = preferredColumns = count;
  } else if (constraint == Constraint::FixedRowCount) {
    // Division rounded up: 7 children in 3 rows need (7 + 2) / 3 = 3 columns.
    minColumns = preferredColumns = (n + count - 1) / count;
  } else {
    minColumns = 1;
    // Aims for a roughly square grid: 7 children prefer 3 columns, though one column is accepted
    // as the minimum.
    preferredColumns = int(std::ceil(std::sqrt(float(n))));
  }
  auto width = [&](int columns) {
    return padding.horizontal() + (cellSize.x + spacing.x) * float(columns) - spacing.x;
  };
  // A flexible size of -1 is no opinion, so another element on the object can still supply one.
  SetTotals(0, width(minColumns), width(preferredColumns), -1.0f);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
  int n = int(children_.size());
  int count = std::max(1, constraintCount);
  int minRows;
  if (constraint == Constraint::FixedColumnCount) {
    minRows = (n + count - 1) / count;
  } else if (constraint == Constraint::FixedRowCount) {
    minRows = count;
  } else {
    // The width read here is the one set by this pass, because widths are placed before any height
    // is gathered. The added spacing makes up for the last column having no gap, and the 0.001
    // keeps rounding from losing a column that fits exactly: 320 wide with cells of 100 and gaps
    // of 10 gives 330 / 110 = 3.
    float w = rectSize(0);
    int columns = std::max(1, int(std::floor((w - padding.horizontal() + spacing.x + 0.001f) /
                                             (cellSize.x + spacing.x))));
    minRows = (n + columns - 1) / columns;
  }
  float h = padding.vertical() + (cellSize.y + spacing.y) * float(minRows) - spacing.y;
  SetTotals(1, h, h, -1.0f);
}

void GridLayoutGroup::SetLayoutHorizontal() { SetCellsAlongAxis(0); }
void GridLayoutGroup::SetLayoutVertical() { SetCellsAlongAxis(1); }

void GridLayoutGroup::SetCellsAlongAxis(int axis) {
  int n = int(children_.size());
  // Sizes first (on the width pass), places once both are known (on the height pass).
  if (axis == 0) {
    // Anchors match those SetChildAlongAxis writes later, so the height pass does not register
    // them as changes. Having the cell's width now lets a group nested in it place its own
    // children later in the same downward walk.
    for (RectTransform* child : children_) {
      Put(child->anchorMin, Vector2(0.0f, 1.0f));
      Put(child->anchorMax, Vector2(0.0f, 1.0f));
      Put(child->sizeDelta, cellSize);
    }
    return;
  }
  if (n == 0) return;
  float width = rectSize(0), height = rectSize(1);
  int count = std::max(1, constraintCount);
  int cellsX = 1, cellsY = 1;
  if (constraint == Constraint::FixedColumnCount) {
    cellsX = count;
    if (n > cellsX) cellsY = (n + cellsX - 1) / cellsX;
  } else if (constraint == Constraint::FixedRowCount) {
    cellsY = count;
    if (n > cellsY) cellsX = (n + cellsY - 1) / cellsY;
  } else {
    auto fit = [](float space, float pad, float cell, float gap) {
      if (cell + gap <= 0.0f) return INT_MAX;
      return std::max(1, int(std::floor((space - pad + gap + 0.001f) / (cell + gap))));
    };
    cellsX = fit(width, padding.horizontal(), cellSize.x, spacing.x);
    cellsY = fit(height, padding.vertical(), cellSize.y, spacing.y);
  }
  int cornerX = int(startCorner) % 2, cornerY = int(startCorner) / 2;
  int perMainAxis, actualX, actualY;
  if (startAxis == Axis::Horizontal) {
    perMainAxis = cellsX;
    actualX = std::clamp(cellsX, 1, n);
    actualY = std::clamp(cellsY, 1, (n + perMainAxis - 1) / perMainAxis);
  } else {
    perMainAxis = cellsY;
    actualY = std::clamp(cellsY, 1, n);
    actualX = std::clamp(cellsX, 1, (n + perMainAxis - 1) / perMainAxis);
  }
  // The size of the block of cells actually occupied, which is what gets aligned. Five children
  // filling rows of 4 occupy 4 by 2 cells even if 3 rows would fit.
  Vector2 required(float(actualX) * cellSize.x + float(actualX - 1) * spacing.x,
                   float(actualY) * cellSize.y + float(actualY - 1) * spacing.y);
  Vector2 start(GetStartOffset(0, required.x), GetStartOffset(1, required.y));
  for (int i = 0; i < n; ++i) {
    int x, y;
    if (startAxis == Axis::Horizontal) {
      x = i % perMainAxis;
      y = i / perMainAxis;
    } else {
      x = i / perMainAxis;
      y = i % perMainAxis;
    }
    // Starting from the right or the bottom mirrors the index within the occupied block: with 3
    // columns, the first cell goes to column 2.
    if (cornerX == 1) x = actualX - 1 - x;
    if (cornerY == 1) y = actualY - 1 - y;
    SetChildAlongAxis(*children_[i], 0, start.x + (cellSize.x + spacing.x) * float(x), cellSize.x);
    SetChildAlongAxis(*children_[i], 1, start.y + (cellSize.y + spacing.y) * float(y), cellSize.y);
  }
}

// ---------------------------------------------------------------- fitting

void ContentSizeFitter::OnAttach() { LayoutIndex::Get().SetFitter(gameObject(), this); }

void ContentSizeFitter::OnDetach() {
  if (LayoutIndex* idx = LayoutIndex::Find()) idx->SetFitter(gameObject(), nullptr);
}

void ContentSizeFitter::SetLayout(int axis) {
  FitMode fit = axis == 0 ? horizontalFit : verticalFit;
  if (fit == FitMode::Unconstrained) return;
  auto* rt = AsRect(&transform());
  if (!rt) return;
  LayoutSizes s = GetLayoutSizes(gameObject(), axis);
  // SetSizeWithCurrentAnchors writes the rectangle without going through Put, so the size is
  // compared by hand to keep the change count right.
  const Vector2 before = rt->sizeDelta;
  rt->SetSizeWithCurrentAnchors(axis, fit == FitMode::MinSize ? s.min : s.preferred);
  if (std::memcmp(&before, &rt->sizeDelta, sizeof before) != 0) ++changes;
}

// ---------------------------------------------------------------- the pass

namespace {

using Driver = LayoutInputs::Driver;

bool Live(const Behaviour* b) { return b && b->enabled() && !b->destroyRequested(); }

// The groups and fitters under `t` that are shown, parents before children.
void CollectDrivers(const LayoutIndex& idx, Transform& t, std::vector<Driver>& out) {
  GameObject& go = t.gameObject();
  // A hidden object ends the walk for its whole branch.
  if (!go.activeInHierarchy()) return;
  if (const LayoutIndex::Entry* e = idx.Lookup(go)) {
    // One object can carry both, and they share one record so that Rebuild can run the fitter
    // ahead of the group.
    Driver d{Live(e->group) ? e->group : nullptr, Live(e->fitter) ? e->fitter : nullptr};
    if (d.group || d.fitter) out.push_back(d);
  }
  for (Transform* child : t.children()) CollectDrivers(idx, *child, out);
}

// Appends what a pass over `drivers` reads (see RebuildLayoutIfChanged).
class InputWriter {
 public:
  explicit InputWriter(std::vector<uint32_t>& out) : out_(out) {}
  template <typename T>
  void Bits(const T& v) {
    // Values are cut into whole 32-bit words, so a bool cannot pass through here and uses Flag
    // instead. Types with padding bytes should be kept out too, as those bytes have no defined
    // value and could make equal inputs differ.
    static_assert(sizeof(T) % sizeof(uint32_t) == 0);
    uint32_t w[sizeof(T) / sizeof(uint32_t)];
    std::memcpy(w, &v, sizeof(T));
    for (uint32_t x : w) out_.push_back(x);
  }
  void Flag(bool b) { out_.push_back(b ? 1u : 0u); }
  void Pointer(const void* p) { Bits(reinterpret_cast<uintptr_t>(p)); }
  void Placing(const RectTransform& rt) {
    Bits(rt.anchorMin);
    Bits(rt.anchorMax);
    Bits(rt.pivot);
    Bits(rt.sizeDelta);
    Bits(rt.anchoredPosition);
  }
  // GetLayoutSizes on both axes.
  void Sizes(const LayoutIndex& idx, const GameObject& go) {
    const LayoutIndex::Entry* entry = idx.Lookup(go);
    if (!entry) {
      // Six zeros match what GetLayoutSizes gives for an object without an entry, and keep the
      // number of words the same in both cases.
      for (int i = 0; i < 6; ++i) Bits(0.0f);
      return;
    }
    for (const LayoutSizes& s : BothAxes(*entry)) {
      Bits(s.min);
      Bits(s.preferred);
      Bits(s.flexible);
    }
  }

 private:
  std::vector<uint32_t>& out_;
};

// Must cover whatever Rebuild reads or would overwrite; an input left out here could change
// without causing a new pass. That is why the children's placing fields are included: if something
// else moves a child, the words differ and the pass puts it back.
void DescribeInputs(const LayoutIndex& idx, const std::vector<Driver>& drivers,
                    std::vector<uint32_t>& out) {
  out.clear();
  InputWriter w(out);
  for (const Driver& d : drivers) {
    w.Pointer(d.group);
    w.Pointer(d.fitter);
    if (d.group) {
      d.group->AppendSettings(out);
      const RectTransform* own = AsRect(&d.group->transform());
      w.Bits(own ? own->rect() : Rect{});
      for (Transform* t : d.group->transform().children()) {
        w.Pointer(t);
        const RectTransform* child = AsRect(t);
        if (!child) continue;
        const bool ignored = IgnoresLayout(child->gameObject());
        w.Flag(ignored);
        w.Placing(*child);
        // An ignored child's sizes are not read by a pass, so a change in them need not cause one.
        if (!ignored) w.Sizes(idx, child->gameObject());
      }
    }
    if (d.fitter) {
      w.Bits(d.fitter->horizontalFit);
      w.Bits(d.fitter->verticalFit);
      const RectTransform* own = AsRect(&d.fitter->transform());
      w.Flag(own != nullptr);
      if (!own) continue;
      w.Placing(*own);
      // The size a fitter sets through its current anchors depends on the parent's size as well as
      // on its own fields.
      w.Bits(own->parentSize());
      w.Sizes(idx, d.fitter->gameObject());
    }
  }
}

void Rebuild(const std::vector<Driver>& drivers) {
  // Both walks finish for widths before heights begin, so a height that depends on a width sees
  // the final one.
  for (int axis = 0; axis < 2; ++axis) {
    // Children before parents: reverse pre-order. Only groups gather anything; images, texts
    // and layout elements answer from what they hold.
    for (auto it = drivers.rbegin(); it != drivers.rend(); ++it) {
      if (!it->group) continue;
      if (axis == 0) {
        it->group->CalculateLayoutInputHorizontal();
      } else {
        it->group->CalculateLayoutInputVertical();
      }
    }
    // Parents before children: a group is sized before it places its own children.
    for (const Driver& d : drivers) {
      // The fitter goes before the group on the same object, so the group places its children
      // within the fitted size.
      if (d.fitter) d.fitter->SetLayout(axis);
      if (d.group) {
        if (axis == 0) {
          d.group->SetLayoutHorizontal();
        } else {
          d.group->SetLayoutVertical();
        }
      }
    }
  }
}

// The returned list is shared and is overwritten by the next call, so it should not be held on to.
std::vector<Driver>& DriversUnder(const LayoutIndex& idx, RectTransform& root) {
  static std::vector<Driver> drivers;  // reused: no allocation once warmed up
  drivers.clear();
  CollectDrivers(idx, root, drivers);
  return drivers;
}

}  // namespace

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& root) {
  LayoutIndex* idx = LayoutIndex::Find();
  if (!idx || idx->drivers() == 0 || !idx->DrivesUnder(root)) return;
  Rebuild(DriversUnder(*idx, root));
}

void LayoutRebuilder::RebuildLayoutIfChanged(RectTransform& root, LayoutInputs& kept) {
  LayoutIndex* idx = LayoutIndex::Find();
  if (!idx || idx->drivers() == 0 || !Runtime::HasCurrent()) {
    // Clearing both flags forces a new search and a full pass once there is something to lay out
    // again.
    kept.settled = false;
    kept.driversKnown = false;
    return;
  }
  // Which groups and fitters are shown under the root, and in what order, changes only where a
  // child or a component comes or goes below it or something there is marked for destruction
  // (its branch's version), an object is switched, a behaviour is switched, or a group or a
  // fitter joins or leaves the index.
  const Runtime& rt = Runtime::Current();
  const LayoutInputs::Found found{root.gameObject().branchVersion(), GameObject::switchCount(),
                                  rt.enabledSwitches(), LayoutIndex::version(), &rt};
  if (!kept.driversKnown || !(kept.found == found)) {
    kept.drives = idx->DrivesUnder(root);
    kept.drivers.clear();
    if (kept.drives) CollectDrivers(*idx, root, kept.drivers);
    kept.found = found;
    kept.driversKnown = true;
  }
  if (!kept.drives) {
    // Words kept from an earlier pass must not justify skipping the first pass after a driver
    // reappears.
    kept.settled = false;
    return;
  }
  const std::vector<Driver>& drivers = kept.drivers;
  static std::vector<uint32_t> now;  // swapped with what is kept: no allocation once warmed up
  {
    const RectTransform::SteadyLook look;  // the look only reads
    DescribeInputs(*idx, drivers, now);
  }
  // Equal words alone are not enough: if the last pass changed something, its results may feed
  // into another pass, so one more is run.
  if (kept.settled && now == kept.words) return;
  const uint64_t before = changes;
  Rebuild(drivers);
  // Typically one pass moves things and is not settled, the next writes nothing new and is, and
  // the third is skipped. The words were read before the rebuild, but for a settled pass they also
  // describe the state after it.
  kept.settled = changes == before;
  kept.words.swap(now);
}

// A setting that affects placing has to be appended here or in an override, or changing it will
// not trigger a pass. Overrides call the base version first so the shared settings stay included.
void LayoutGroup::AppendSettings(std::vector<uint32_t>& out) const {
  InputWriter w(out);
  w.Bits(padding);
  w.Bits(childAlignment);
}

void HorizontalOrVerticalLayoutGroup::AppendSettings(std::vector<uint32_t>& out) const {
  LayoutGroup::AppendSettings(out);
  InputWriter w(out);
  w.Bits(spacing);
  w.Flag(childControlWidth);
  w.Flag(childControlHeight);
  w.Flag(childForceExpandWidth);
  w.Flag(childForceExpandHeight);
}

void GridLayoutGroup::AppendSettings(std::vector<uint32_t>& out) const {
  LayoutGroup::AppendSettings(out);
  InputWriter w(out);
  w.Bits(cellSize);
  w.Bits(spacing);
  w.Bits(startCorner);
  w.Bits(startAxis);
  w.Bits(constraint);
  w.Bits(constraintCount);
}

}  // namespace engine
