// Layout groups: rows, columns and grids place their visible children by the sizes those ask
// for, and groups nest to any depth with each group sized by what its own children need.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/ui.h"
#include "support/fixture.h"

using namespace engine;

namespace {

class UiLayoutTest : public testsupport::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    canvas = &CreateCanvas("Canvas");
  }
  // A rectangle of `size` whose top-left corner is at the canvas's top-left corner.
  RectTransform& Panel(Vector2 size) {
    GameObject& go = CreateUIObject("Panel", &canvas->transform());
    auto& rt = static_cast<RectTransform&>(go.transform());
    rt.anchorMin = rt.anchorMax = {0, 1};
    rt.pivot = {0, 1};
    rt.sizeDelta = size;
    return rt;
  }
  RectTransform& Child(Transform& parent, float prefW, float prefH, float flexW = -1,
                       const std::string& name = "Child") {
    GameObject& go = CreateUIObject(name, &parent);
    auto& e = go.AddComponent<LayoutElement>();
    e.m_preferredWidth = prefW;
    e.m_preferredHeight = prefH;
    e.m_flexibleWidth = flexW;
    return static_cast<RectTransform&>(go.transform());
  }
  // A 600-wide column that stacks its children and fits its height to them, with two: "First"
  // (100 x 200, given back) and "Middle" (100 x 150).
  RectTransform& FittedColumn(RectTransform*& first) {
    RectTransform& column = Panel({600, 0});
    auto& group = column.gameObject().AddComponent<VerticalLayoutGroup>();
    group.childForceExpandHeight = false;
    column.gameObject().AddComponent<ContentSizeFitter>().verticalFit =
        ContentSizeFitter::FitMode::PreferredSize;
    first = &Child(column, 100, 200, -1, "First");
    Child(column, 100, 150, -1, "Middle");
    return column;
  }
  // Screen rectangle relative to the canvas's top-left corner, y growing down (as designers
  // read a layout): {left, top, width, height}.
  Rect Placed(const RectTransform& rt) const {
    Rect s = rt.screenRect();
    return {s.x, 1920.0f - s.yMax(), s.width, s.height};
  }
  void Layout() { Canvas::ForceUpdateCanvases(); }
  GameObject* canvas = nullptr;
};

#define EXPECT_RECT(r, l, t, w, h)    \
  do {                                \
    Rect rr = (r);                    \
    EXPECT_NEAR(rr.x, l, 0.01f);      \
    EXPECT_NEAR(rr.y, t, 0.01f);      \
    EXPECT_NEAR(rr.width, w, 0.01f);  \
    EXPECT_NEAR(rr.height, h, 0.01f); \
  } while (0)

TEST_F(UiLayoutTest, ARowPlacesChildrenAtTheirPreferredWidthsAndSharesTheRestByFlexibility) {
  RectTransform& panel = Panel({600, 100});
  auto& row = panel.gameObject().AddComponent<HorizontalLayoutGroup>();
  row.padding = {10, 10, 5, 5};
  row.spacing = 20;
  row.childForceExpandWidth = false;
  row.childForceExpandHeight = true;
  RectTransform& a = Child(panel, 100, 50);
  RectTransform& b = Child(panel, 100, 50, 1);
  RectTransform& c = Child(panel, 60, 50, 3);
  Layout();
  // 600 - 20 padding - 40 spacing - 260 preferred = 280 spare: b gets 70, c 210.
  EXPECT_RECT(Placed(a), 10, 5, 100, 90);
  EXPECT_RECT(Placed(b), 130, 5, 170, 90);
  EXPECT_RECT(Placed(c), 320, 5, 270, 90);
  EXPECT_FLOAT_EQ(row.preferredWidth(), 10 + 100 + 20 + 100 + 20 + 60 + 10);
}

TEST_F(UiLayoutTest, AColumnAlignsChildrenItDoesNotSizeAndSkipsHiddenOnes) {
  RectTransform& panel = Panel({400, 500});
  auto& column = panel.gameObject().AddComponent<VerticalLayoutGroup>();
  column.childControlWidth = column.childControlHeight = false;
  column.childForceExpandWidth = column.childForceExpandHeight = false;
  column.childAlignment = TextAnchor::MiddleCenter;
  column.spacing = 10;
  RectTransform& a = Child(panel, -1, -1);
  a.sizeDelta = {100, 40};
  RectTransform& hidden = Child(panel, -1, -1);
  hidden.sizeDelta = {300, 300};
  hidden.gameObject().SetActive(false);
  RectTransform& b = Child(panel, -1, -1);
  b.sizeDelta = {200, 60};
  RectTransform& ignored = Child(panel, -1, -1);
  ignored.GetComponent<LayoutElement>()->ignoreLayout = true;
  ignored.sizeDelta = {50, 50};
  Layout();
  // A block 110 high in 500: starts 195 down; each child centred across 400.
  EXPECT_RECT(Placed(a), 150, 195, 100, 40);
  EXPECT_RECT(Placed(b), 100, 245, 200, 60);
  // Showing the hidden child makes room for it at the next pass.
  hidden.gameObject().SetActive(true);
  Layout();
  EXPECT_RECT(Placed(hidden), 50, 90, 300, 300);
  EXPECT_RECT(Placed(b), 100, 400, 200, 60);
}

TEST_F(UiLayoutTest, GroupsNestAndEachGroupIsSizedByWhatItsChildrenNeed) {
  // A column with a header row and a row holding a column of two buttons and a label:
  //   column [ row [A B], row [ column [C D], E ] ]
  RectTransform& panel = Panel({1000, 1000});
  auto& outer = panel.gameObject().AddComponent<VerticalLayoutGroup>();
  outer.childForceExpandWidth = outer.childForceExpandHeight = false;
  outer.spacing = 10;
  auto makeGroup = [&](Transform& parent, bool vertical) -> RectTransform& {
    GameObject& go = CreateUIObject(vertical ? "Column" : "Row", &parent);
    HorizontalOrVerticalLayoutGroup* g;
    if (vertical) {
      g = &go.AddComponent<VerticalLayoutGroup>();
    } else {
      g = &go.AddComponent<HorizontalLayoutGroup>();
    }
    g->childForceExpandWidth = g->childForceExpandHeight = false;
    g->spacing = 5;
    g->padding = {2, 2, 2, 2};
    return static_cast<RectTransform&>(go.transform());
  };
  RectTransform& header = makeGroup(panel, false);
  RectTransform& a = Child(header, 100, 30);
  RectTransform& b = Child(header, 150, 40);
  RectTransform& body = makeGroup(panel, false);
  RectTransform& inner = makeGroup(body, true);
  RectTransform& c = Child(inner, 80, 50);
  RectTransform& d = Child(inner, 120, 50);
  RectTransform& e = Child(body, 200, 70);
  Layout();

  EXPECT_RECT(Placed(header), 0, 0, 2 + 100 + 5 + 150 + 2, 2 + 40 + 2);
  EXPECT_RECT(Placed(a), 2, 2, 100, 30);
  EXPECT_RECT(Placed(b), 107, 2, 150, 40);
  // inner column: 124 wide, 2 + 50 + 5 + 50 + 2 = 109 high; body: 2 + 124 + 5 + 200 + 2 wide.
  EXPECT_RECT(Placed(body), 0, 54, 333, 113);
  EXPECT_RECT(Placed(inner), 2, 56, 124, 109);
  EXPECT_RECT(Placed(c), 4, 58, 80, 50);
  EXPECT_RECT(Placed(d), 4, 113, 120, 50);
  EXPECT_RECT(Placed(e), 131, 56, 200, 70);

  // A change deep inside reaches every level at the next pass.
  d.GetComponent<LayoutElement>()->m_preferredHeight = 150;
  Layout();
  EXPECT_RECT(Placed(inner), 2, 56, 124, 209);
  EXPECT_RECT(Placed(body), 0, 54, 333, 213);
  EXPECT_FLOAT_EQ(outer.preferredHeight(), 44 + 10 + 213);
}

TEST_F(UiLayoutTest, TheRuntimeLaysOutCanvasesEveryFrame) {
  RectTransform& panel = Panel({300, 300});
  panel.gameObject().AddComponent<VerticalLayoutGroup>().childForceExpandHeight = false;
  RectTransform& a = Child(panel, 50, 40);
  RectTransform& b = Child(panel, 50, 40);
  Frames(1);
  EXPECT_RECT(Placed(b), 0, 40, 300, 40);
  a.GetComponent<LayoutElement>()->m_preferredHeight = 100;
  Frames(1);
  EXPECT_RECT(Placed(b), 0, 100, 300, 40);
}

TEST_F(UiLayoutTest, AGridFillsRowsFromItsStartCornerUnderItsConstraint) {
  struct Case {
    GridLayoutGroup::Constraint constraint;
    int count;
    GridLayoutGroup::Corner corner;
    GridLayoutGroup::Axis axis;
    Vector2 fifth;  // where the fifth of five cells lands (left, top)
  };
  using G = GridLayoutGroup;
  const Case cases[] = {
      // 350 wide fits three 100-wide cells with 10 between.
      {G::Constraint::Flexible, 0, G::Corner::UpperLeft, G::Axis::Horizontal, {110, 110}},
      {G::Constraint::FixedColumnCount, 2, G::Corner::UpperLeft, G::Axis::Horizontal, {0, 220}},
      {G::Constraint::FixedColumnCount, 2, G::Corner::UpperRight, G::Axis::Horizontal, {110, 220}},
      {G::Constraint::FixedRowCount, 2, G::Corner::UpperLeft, G::Axis::Vertical, {220, 0}},
      {G::Constraint::FixedColumnCount, 3, G::Corner::LowerLeft, G::Axis::Horizontal, {110, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.constraint) * 100 + int(c.corner) * 10 + int(c.axis));
    RectTransform& panel = Panel({350, 500});
    auto& grid = panel.gameObject().AddComponent<GridLayoutGroup>();
    grid.cellSize = {100, 100};
    grid.spacing = {10, 10};
    grid.constraint = c.constraint;
    grid.constraintCount = c.count;
    grid.startCorner = c.corner;
    grid.startAxis = c.axis;
    RectTransform* cells[5];
    for (auto& cell : cells)
      cell = &static_cast<RectTransform&>(CreateUIObject("Cell", &panel).transform());
    Layout();
    EXPECT_RECT(Placed(*cells[4]), c.fifth.x, c.fifth.y, 100, 100);
    Runtime::Current().Destroy(panel.gameObject());
    Frames(1);
  }
}

TEST_F(UiLayoutTest, AFitterSizesItsRectangleToItsGroupAndTextAsksForItsMeasuredSize) {
  RectTransform& panel = Panel({10, 10});
  auto& column = panel.gameObject().AddComponent<VerticalLayoutGroup>();
  column.childForceExpandHeight = false;
  auto& fitter = panel.gameObject().AddComponent<ContentSizeFitter>();
  fitter.horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
  fitter.verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  GameObject& label = CreateUIObject("Label", &panel);
  auto& text = label.AddComponent<Text>();
  text.fontSize = 40;
  text.text = "Hello";
  Child(panel, 50, 60);
  Layout();
  Rect r = Placed(panel);
  float textWidth = text.preferredWidth();
  EXPECT_GT(textWidth, 80.0f);  // five glyphs at 40
  EXPECT_NEAR(r.width, textWidth, 0.01f);
  EXPECT_NEAR(r.height, text.preferredHeight() + 60, 0.01f);
  text.text = "Hello, world";
  Layout();
  EXPECT_GT(Placed(panel).width, textWidth * 1.8f);
}

}  // namespace

// A rectangle keeps what it worked out while its fields and its parent's stay the same; writing
// any field of it or of a rectangle above it (they are written directly) is seen at the next
// look: it shows what a copy of the chain made afresh, never looked at before, shows.
TEST(RectKeptPlacementTest, EveryFieldWrittenAboveIsSeenBelow) {
  Runtime rt;
  rt.screen().SetResolution(1080, 1920);
  RectTransform* chain[3] = {};
  GameObject* canvas = nullptr;
  rt.Build([&] {
    canvas = &CreateCanvas("Canvas");
    Transform* parent = &canvas->transform();
    for (RectTransform*& t : chain) {
      t = static_cast<RectTransform*>(&CreateUIObject("Rect", parent).transform());
      parent = t;
    }
    chain[0]->sizeDelta = {400, 300};
    chain[1]->SetAnchors({0, 0}, {1, 0.5f});
    chain[1]->sizeDelta = {-20, 10};
    chain[2]->sizeDelta = {30, 40};
  });
  auto copyOf = [&] {
    Transform* parent = &canvas->transform();
    RectTransform* t = nullptr;
    for (RectTransform* from : chain) {
      t = static_cast<RectTransform*>(&CreateUIObject("Copy", parent).transform());
      t->anchorMin = from->anchorMin;
      t->anchorMax = from->anchorMax;
      t->pivot = from->pivot;
      t->sizeDelta = from->sizeDelta;
      t->anchoredPosition = from->anchoredPosition;
      t->SetLocalRotation(from->localRotation());
      t->SetLocalScale(from->localScale());
      parent = t;
    }
    return t;
  };
  const std::function<void()> writes[] = {
      [] {},
      [&] {
        chain[0]->sizeDelta = {500, 250};
      },
      [&] {
        chain[0]->anchoredPosition = {10, -5};
      },
      [&] {
        chain[0]->pivot = {0, 1};
      },
      [&] {
        chain[1]->anchorMax = {0.5f, 1.0f};
      },
      [&] {
        chain[1]->anchorMin = {0.25f, 0.0f};
      },
      [&] {
        chain[2]->anchoredPosition = {3, 4};
      },
      [&] {
        chain[0]->SetLocalScale({2, 2, 1});
      },
      [&] { chain[1]->SetLocalRotation(math::Euler(0, 0, 30)); },
      [&] {
        chain[2]->SetLocalPosition({7, 8, 0});
      },
      [&] { rt.screen().SetResolution(720, 1280); },
  };
  int step = 0;
  for (const auto& write : writes) {
    SCOPED_TRACE(step++);
    (void)chain[2]->screenRect();  // looked at before: what is kept must not go stale
    write();
    Canvas::ForceUpdateCanvases();
    const RectTransform* fresh = copyOf();
    EXPECT_EQ(chain[2]->screenRect(), fresh->screenRect());
    EXPECT_EQ(chain[2]->rect(), fresh->rect());
    EXPECT_EQ(chain[2]->position(), fresh->position());
    EXPECT_EQ(chain[2]->worldToLocalMatrix(), fresh->worldToLocalMatrix());
  }
}

namespace {

// Looks at a rectangle in its update, after the input phase: what a behaviour reading the
// layout then sees.
struct RectProbe : Behaviour {
  const RectTransform* watched = nullptr;
  Rect seen;
  void Update() override { seen = watched->screenRect(); }
};

}  // namespace

// The frame's end lays every canvas out, and the next frame's input phase lays out again only
// when something may have changed since: whatever changed between two frames (the screen's
// size, an object switched, made or moved to another parent), a behaviour reading the layout
// in its update sees it laid out as it now stands.
TEST_F(UiLayoutTest, WhatChangesBetweenFramesIsLaidOutBeforeTheFrameReadsIt) {
  RectTransform* column = nullptr;
  RectTransform* first = nullptr;
  RectProbe* probe = nullptr;
  rt->screen().SetResolution(1080, 1920);
  Build([&] {
    column = &FittedColumn(first);
    probe = &canvas->AddComponent<RectProbe>();
    probe->watched = column;  // as tall as what it holds
  });
  RectTransform* later = nullptr;
  const struct {
    const char* what;
    std::function<void()> change;
  } changes[] = {
      {"the screen resized", [&] { rt->screen().SetResolution(720, 1280); }},
      {"a child switched off", [&] { first->gameObject().SetActive(false); }},
      {"and on", [&] { first->gameObject().SetActive(true); }},
      {"a child made", [&] { later = &Child(*column, 100, 300, -1, "Later"); }},
      {"a child moved out", [&] { later->SetParent(&canvas->transform(), false); }},
  };
  Frames(2);
  Frames(1);
  EXPECT_EQ(probe->seen, column->screenRect()) << "nothing changed";
  for (const auto& c : changes) {
    SCOPED_TRACE(c.what);
    const Rect before = column->screenRect();
    c.change();
    Frames(1);
    EXPECT_NE(column->screenRect(), before) << "the change resized the column";
    EXPECT_EQ(probe->seen, column->screenRect()) << "seen in the update as it now stands";
  }
}

namespace {

// Runs `change` once, in its update, on the frame it is armed for.
struct ChangeInUpdate : Behaviour {
  std::function<void()> change;
  void Update() override {
    if (!change) return;
    change();
    change = nullptr;
  }
};

}  // namespace

// The frame's end lays a canvas out again only when something the layout reads differs from what
// its last pass read; whatever a behaviour changes during the frame (sizes asked for, settings,
// texts, fields the layout writes, elements switched off), the frame ends laid out exactly as a
// full pass lays it out, and frames where nothing changed keep it so.
TEST_F(UiLayoutTest, WhatChangesDuringAFrameIsLaidOutByItsEnd) {
  RectTransform* column = nullptr;
  RectTransform* first = nullptr;
  RectTransform* row = nullptr;
  Text* label = nullptr;
  ChangeInUpdate* changer = nullptr;
  Transform* spare = nullptr;
  Build([&] {
    column = &FittedColumn(first);
    GameObject& r = CreateUIObject("Row", &column->transform());
    row = static_cast<RectTransform*>(&r.transform());
    r.AddComponent<HorizontalLayoutGroup>().childForceExpandWidth = false;
    GameObject& l = CreateUIObject("Label", &r.transform());
    label = &l.AddComponent<Text>();
    label->text = "Lv 1";
    changer = &canvas->AddComponent<ChangeInUpdate>();
    // A row of its own, on no canvas yet.
    GameObject& off = CreateUIObject("Spare", nullptr);
    spare = &off.transform();
    off.AddComponent<HorizontalLayoutGroup>();
    Child(*spare, 120, 90, -1, "Cell");
  });
  auto* group = column->GetComponent<VerticalLayoutGroup>();
  auto* element = first->GetComponent<LayoutElement>();
  const struct {
    const char* what;
    std::function<void()> change;
    bool putBack = false;  // a field the layout writes: the frame's end writes it back
  } changes[] = {
      {"a size asked for", [&] { element->m_preferredHeight = 260; }},
      {"a group's spacing", [&] { group->spacing = 12; }},
      {"a group's padding", [&] { group->padding.top = 30; }},
      {"a text in a row", [&] { label->text = "Lv 100"; }},
      {"a text's size", [&] { label->fontSize = 80; }},
      {"a placed field moved", [&] { first->anchoredPosition.y -= 40; }, true},
      {"a placed size", [&] { row->sizeDelta.y = 999; }, true},
      {"an element switched off", [&] { element->SetEnabled(false); }},
      {"and on", [&] { element->SetEnabled(true); }},
      {"the group switched off", [&] { group->SetEnabled(false); }},
      {"and on", [&] { group->SetEnabled(true); }},
      {"the row's group taken away",
       [&] { rt->Destroy(*row->GetComponent<HorizontalLayoutGroup>()); }},
      {"a group given to the row", [&] { row->gameObject().AddComponent<VerticalLayoutGroup>(); }},
      {"the row fitted to its contents",
       [&] {
         row->gameObject().AddComponent<ContentSizeFitter>().horizontalFit =
             ContentSizeFitter::FitMode::PreferredSize;
       }},
      {"a row made off the canvas moved in",
       [&] { spare->SetParent(&column->transform(), false); }},
      {"the row put first",
       [&] {
         Transform& middle = *column->Find("Middle");
         middle.SetAsLastSibling();
       }},
  };
  Frames(2);
  struct Seen {
    Rect column, first, row, label;
    bool operator==(const Seen& o) const {
      return column == o.column && first == o.first && row == o.row && label == o.label;
    }
  };
  auto look = [&] {
    return Seen{column->screenRect(), first->screenRect(), row->screenRect(),
                AsRect(&label->transform())->screenRect()};
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.what);
    const Seen before = look();
    changer->change = c.change;
    Frames(1);
    const Seen ended = look();
    EXPECT_EQ(ended == before, c.putBack)
        << (c.putBack ? "put back" : "the change moved something");
    Layout();
    EXPECT_TRUE(look() == ended) << "the frame ended laid out as a full pass lays it out";
    Frames(2);
    EXPECT_TRUE(look() == ended) << "frames without a change keep it";
  }
}
