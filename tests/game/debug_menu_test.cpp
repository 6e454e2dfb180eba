// The debug panel: the factory lays widgets out by call order in nested groups, opening refreshes
// the bound widgets in the order they were added, the background shows and takes the pointer only
// while open, and missing templates or an unmatched end are said and survived.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/debug/debug_panel.h"
#include "engine/engine.h"
#include "game/debug/debug_menu.h"
#include "support/fixture.h"

using namespace engine;
using game::DebugMenu;
using game::DebugParam;

namespace {

// Each test builds its own small canvas through MakeMenu, which also fills bgGroup and top. The
// tests then drive the menu by its public calls and look at parents, logs and the background
// group.
class DebugMenuTest : public testsupport::RuntimeTest {
 protected:
  // A panel on a canvas with the game's own templates (or `param`).
  DebugMenu& MakeMenu(std::shared_ptr<DebugParam> param = content::DebugParamAsset()) {
    // Filled inside the Build callback and dereferenced after it, so the callback must have run by
    // the time Build returns.
    DebugMenu* out = nullptr;
    Build([&] {
      GameObject& canvas = CreateCanvas("Canvas");
      GameObject& bg = CreateUIObject("Background", &canvas.transform());
      // The background starts in its closed look, transparent and letting the pointer through, so
      // a later alpha of 1 or a blocked raycast can only come from the menu.
      bgGroup = &bg.AddComponent<CanvasGroup>();
      bgGroup->alpha = 0.0f;
      bgGroup->blocksRaycasts = false;
      top = &CreateUIObject("Top", &canvas.transform()).transform();
      out = &canvas.AddComponent<DebugMenu>();
      out->m_DebugParam = std::move(param);
      out->m_BgCanvasGroup = bgGroup;
      out->m_TopTransform = top;
    });
    return *out;
  }
  // Both pointers are null until MakeMenu runs, and they belong to the scene, not to the fixture.
  CanvasGroup* bgGroup = nullptr;
  Transform* top = nullptr;
};

// A begin makes its group the parent of what follows, and an end goes back to the parent before
// it. Here the path is top, row, column, button.
TEST_F(DebugMenuTest, GroupsBracketWhatIsMadeBetweenThemToAnyDepth) {
  LogCapture log;
  DebugMenu& menu = MakeMenu();
  auto* row = menu.BeginHorizontalLayoutGroup();
  auto* column = menu.BeginVerticalLayoutGroup();
  auto* button = menu.AddButton("Inside", nullptr);
  // The first end leaves the column for the row, the second leaves the row for the top.
  menu.EndLayoutGroup();
  menu.EndLayoutGroup();
  ASSERT_TRUE(row && column && button);
  EXPECT_EQ(button->transform().parent(), &column->transform());
  EXPECT_EQ(column->transform().parent(), &row->transform());
  EXPECT_EQ(row->transform().parent(), top);
  // The warning says that the hierarchy cannot be climbed any further. A count of zero shows that
  // two ends for two begins stay within bounds.
  EXPECT_EQ(log.Count(LogLevel::Warning, "これ以上階層を上がれません."), 0);

  menu.EndLayoutGroup();  // one too many: said, nothing moves
  EXPECT_EQ(log.Count(LogLevel::Warning, "これ以上階層を上がれません."), 1);
  // Made after the surplus end, the spacer still lands under the top transform, so the menu did
  // not climb on to the canvas.
  auto* space = menu.AddSpace();
  ASSERT_NE(space, nullptr);
  EXPECT_EQ(space->transform().parent(), top);
  // The surplus end leaves no debt behind: a new group opens and takes children as usual.
  auto* grid = menu.BeginGridLayoutGroup();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(menu.AddButton("In the grid", nullptr)->transform().parent(), &grid->transform());
}

TEST_F(DebugMenuTest, OpeningRefreshesTheBoundWidgetsInTheOrderTheyWereAdded) {
  DebugMenu& menu = MakeMenu();
  std::vector<std::string> reads;
  bool flag = false;
  int number = 2;
  float amount = 0.5f;
  // A plain button has no getter, so four widgets give three reads.
  menu.AddButton("Not bound", [] {});
  menu.AddToggle(
      "Flag",
      [&] {
        reads.push_back("toggle");
        return flag;
      },
      [&](bool v) { flag = v; });
  menu.AddIntSlider(
      "Number",
      [&] {
        reads.push_back("int");
        return number;
      },
      [&](int v) { number = v; }, 0, 10);
  menu.AddFloatSlider(
      "Amount",
      [&] {
        reads.push_back("float");
        return amount;
      },
      [&](float v) { amount = v; }, 0.0f, 1.0f);
  // Adding a slider already reads its getter for the first label. The list is emptied so that it
  // holds only the reads of the opening.
  reads.clear();

  // ToggleOpen returns the new state: true after opening, false after closing.
  EXPECT_TRUE(menu.ToggleOpen());
  EXPECT_EQ(reads, (std::vector<std::string>{"toggle", "int", "float"}));
  reads.clear();
  EXPECT_FALSE(menu.ToggleOpen());  // closing reads nothing
  EXPECT_TRUE(reads.empty());

  // A value changed by the game while closed shows when the panel opens again.
  number = 7;
  // The getter captured number by reference, so this opening reads 7 where the slider was built
  // with 2.
  menu.ToggleOpen();
  auto* slider = menu.m_TopTransform->gameObject().GetComponentInChildren<game::DebugIntSlider>();
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->Slider()->value(), 7.0f);
}

// ToggleOpen drives alpha and blocksRaycasts together, then calls the action for the new state if
// one is set.
TEST_F(DebugMenuTest, TheBackgroundCoversTheGameOnlyWhileOpenAndTheActionsFollow) {
  DebugMenu& menu = MakeMenu();
  std::vector<std::string> calls;
  EXPECT_FALSE(menu.IsOpen());
  EXPECT_TRUE(menu.ToggleOpen());  // no actions set: nothing to call
  EXPECT_EQ(bgGroup->alpha, 1.0f);
  EXPECT_TRUE(bgGroup->blocksRaycasts);
  // Both actions are set while the panel is open, so the next toggle is a close and "close" comes
  // first in the list.
  menu.OnOpenAction([&] { calls.push_back("open"); });
  menu.OnCloseAction([&] { calls.push_back("close"); });
  EXPECT_FALSE(menu.ToggleOpen());
  EXPECT_EQ(bgGroup->alpha, 0.0f);
  EXPECT_FALSE(bgGroup->blocksRaycasts);
  EXPECT_TRUE(menu.ToggleOpen());
  // Two entries for three toggles: the first opening came before any action was set.
  EXPECT_EQ(calls, (std::vector<std::string>{"close", "open"}));
}

TEST_F(DebugMenuTest, AMissingTemplateIsSaidByNameAndItsBracketStillCloses) {
  LogCapture log;
  // The parameters are copied before the erase, so the shared asset keeps its grid and toggle
  // templates for other tests.
  auto param = std::make_shared<DebugParam>(*content::DebugParamAsset());
  std::erase_if(param->m_UIDatas, [](const DebugParam::UIData& d) {
    return d.Key() == DebugParam::UIType::GridLayoutGroup || d.Key() == DebugParam::UIType::Toggle;
  });
  DebugMenu& menu = MakeMenu(param);
  auto* column = menu.BeginVerticalLayoutGroup();
  // The begin returns null but still counts as a level, which the matching end below uses up.
  EXPECT_EQ(menu.BeginGridLayoutGroup(), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Error, "UI[GridLayoutGroup]が登録されていません。"), 1);
  // With no grid to hold it, the button goes to the nearest group that exists, the column.
  auto* inGrid = menu.AddButton("Where the grid would be", nullptr);
  menu.EndLayoutGroup();  // the grid's: nothing to leave
  // If the end above had closed the column instead of the missing grid, this button would land
  // under the top transform.
  auto* after = menu.AddButton("After the grid", nullptr);
  EXPECT_EQ(menu.AddToggle(
                "No toggles", [] { return true; }, nullptr),
            nullptr);
  EXPECT_EQ(log.Count(LogLevel::Error, "UI[Toggle]が登録されていません。"), 1);
  // Closes the column. Two begins, one of them failed, and two ends balance, so no warning about
  // climbing too far may appear.
  menu.EndLayoutGroup();
  ASSERT_TRUE(column && inGrid && after);
  EXPECT_EQ(inGrid->transform().parent(), &column->transform());
  EXPECT_EQ(after->transform().parent(), &column->transform());
  EXPECT_EQ(log.Count(LogLevel::Warning, "これ以上階層を上がれません."), 0);
  menu.ToggleOpen();  // the missing toggle is not in the refresh list
}

// Both the templates and the background may be absent. Calls then return null or only flip the
// open state, and each missing piece is logged a single time.
TEST_F(DebugMenuTest, APanelWithoutItsPiecesSaysSoOnceAndMakesNothing) {
  LogCapture log;
  DebugMenu& menu = MakeMenu(nullptr);
  EXPECT_EQ(menu.AddButton("A", nullptr), nullptr);
  EXPECT_EQ(menu.BeginVerticalLayoutGroup(), nullptr);
  // Two failed calls, one for a button and one for a group, share this single message.
  EXPECT_EQ(
      log.Count(LogLevel::Error, "DebugMenu: the widget templates (m_DebugParam) are not set"), 1);
  // Taken away after building, so that only the opening and closing below meet the missing
  // background.
  menu.m_BgCanvasGroup = nullptr;
  EXPECT_TRUE(menu.ToggleOpen());
  EXPECT_FALSE(menu.ToggleOpen());
  EXPECT_EQ(log.Count(LogLevel::Error, "DebugMenu: the background (m_BgCanvasGroup) is not set"),
            1);
}

// The menu must drop a destroyed widget from its refresh, or opening would call the getter of
// something that is gone.
TEST_F(DebugMenuTest, AWidgetTakenAwayIsLeftOutOfTheRefresh) {
  DebugMenu& menu = MakeMenu();
  int reads = 0;
  auto* toggle = menu.AddToggle(
      "Gone",
      [&] {
        ++reads;
        return false;
      },
      nullptr);
  ASSERT_NE(toggle, nullptr);
  rt->Destroy(toggle->gameObject());
  // The frame lets the destruction take effect before the panel opens.
  Frames(1);
  // Reads made while the toggle was added do not count. Only the opening is measured.
  reads = 0;
  menu.ToggleOpen();
  EXPECT_EQ(reads, 0);
}

}  // namespace
