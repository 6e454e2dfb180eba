// Routing the pointer: the topmost control under it takes a press; canvas groups that do not
// block raycasts let it through to what lies beneath; groups that are not interactable make
// their controls ignore it; canvases stack by sorting order.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/ui.h"
#include "support/fixture.h"

using namespace engine;

namespace {

class UiRoutingTest : public testsupport::RuntimeTest {
 protected:
  // A full-screen button under `parent` that counts its clicks in `clicks`.
  Button& FullScreenButton(Transform& parent, int& clicks, const std::string& name) {
    GameObject& go = CreateUIObject(name, &parent);
    static_cast<RectTransform&>(go.transform()).Stretch();
    go.AddComponent<Image>();
    auto& b = go.AddComponent<Button>();
    b.onClick.AddListener([&clicks] { ++clicks; });
    return b;
  }
  void Tap(float x = 540, float y = 960) {
    rt->input().QueuePointer({PointerPhase::Down, x, y});
    Frames(1);
    rt->input().QueuePointer({PointerPhase::Up, x, y});
    Frames(1);
  }
};

TEST_F(UiRoutingTest, CanvasGroupsDecideWhichControlTakesThePointer) {
  // Bottom: a button on the canvas. Top: a panel with a canvas group holding another button.
  GameObject& canvas = CreateCanvas("Canvas");
  int bottom = 0, top = 0;
  FullScreenButton(canvas.transform(), bottom, "Bottom");
  GameObject& panel = CreateUIObject("Panel", &canvas.transform());
  static_cast<RectTransform&>(panel.transform()).Stretch();
  auto& group = panel.AddComponent<CanvasGroup>();
  GameObject& holder = CreateUIObject("Holder", &panel.transform());
  static_cast<RectTransform&>(holder.transform()).Stretch();
  FullScreenButton(holder.transform(), top, "Top");

  struct Case {
    const char* what;
    float alpha;
    bool blocks, interactable;
    int top, bottom;
  };
  const Case cases[] = {
      {"the topmost takes it", 1, true, true, 1, 0},
      {"a see-through group still takes it", 0, true, true, 1, 0},
      {"a group that does not block lets it through", 1, false, true, 0, 1},
      {"a group that is not interactable swallows it", 1, true, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    top = bottom = 0;
    group.alpha = c.alpha;
    group.blocksRaycasts = c.blocks;
    group.interactable = c.interactable;
    Tap();
    EXPECT_EQ(top, c.top);
    EXPECT_EQ(bottom, c.bottom);
  }
  // Groups nest: an outer group that does not block wins over an inner one that does.
  auto& inner = holder.AddComponent<CanvasGroup>();
  inner.blocksRaycasts = true;
  group.blocksRaycasts = false;
  group.interactable = true;
  top = bottom = 0;
  Tap();
  EXPECT_EQ(bottom, 1);
  EXPECT_EQ(top, 0);
  // ...unless it ignores its parents' groups.
  inner.ignoreParentGroups = true;
  Tap();
  EXPECT_EQ(top, 1);
  EXPECT_FLOAT_EQ(EffectiveGroupAlpha(holder), 1.0f);
}

TEST_F(UiRoutingTest, HiddenObjectsAndGraphicsThatAreNoTargetLetThePointerThrough) {
  GameObject& canvas = CreateCanvas("Canvas");
  int bottom = 0, top = 0;
  FullScreenButton(canvas.transform(), bottom, "Bottom");
  Button& upper = FullScreenButton(canvas.transform(), top, "Top");
  upper.gameObject().SetActive(false);
  Tap();
  EXPECT_EQ(bottom, 1);
  upper.gameObject().SetActive(true);
  upper.GetComponent<Image>()->raycastTarget = false;
  Tap();
  EXPECT_EQ(bottom, 2);
  upper.GetComponent<Image>()->raycastTarget = true;
  Tap();
  EXPECT_EQ(top, 1);
  EXPECT_EQ(bottom, 2);
}

TEST_F(UiRoutingTest, AHigherSortingOrderIsOnTopWhateverTheCreationOrder) {
  GameObject& high = CreateCanvas("High", 20);
  GameObject& low = CreateCanvas("Low", 0);
  int h = 0, l = 0;
  FullScreenButton(high.transform(), h, "OnHigh");
  FullScreenButton(low.transform(), l, "OnLow");
  Tap();
  EXPECT_EQ(h, 1);
  EXPECT_EQ(l, 0);
  // Only where the higher canvas has something does it take the pointer.
  auto& rect = static_cast<RectTransform&>(high.transform().GetChild(0)->gameObject().transform());
  rect.anchorMin = {0, 0};
  rect.anchorMax = {0.5f, 1};
  Tap(900, 960);
  EXPECT_EQ(l, 1);
  Tap(100, 960);
  EXPECT_EQ(h, 2);
}

TEST_F(UiRoutingTest, AControlDestroyedWhileHeldGetsNoRelease) {
  GameObject& canvas = CreateCanvas("Canvas");
  int clicks = 0;
  Button& b = FullScreenButton(canvas.transform(), clicks, "Button");
  rt->input().QueuePointer({PointerPhase::Down, 540, 960});
  Frames(1);
  Runtime::Current().Destroy(b.gameObject());
  Frames(1);
  rt->input().QueuePointer({PointerPhase::Up, 540, 960});
  Frames(1);
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(rt->System<PointerRouter>().pointerOverControl());
}

}  // namespace
