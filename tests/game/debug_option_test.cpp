// The debug page over the real main scene (six clusters, the fifth without an enemy, and the
// boss's slot): opening it with a finger, game input off while open and back as it was after, the
// slot controls by slot, Set then Regenerate changing the stage, values outside a slider's range
// written back clamped, the level against the level cap, the camera's amount in tenths, the
// transparent menu button, the reload, typing with keys, and a page short of its references.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/debug/debug_panel.h"
#include "content/models/player_param_asset.h"
#include "content/scenes.h"
#include "engine/core/culture.h"
#include "engine/engine.h"
#include "game/debug/debug_menu.h"
#include "game/debug/debug_option.h"
#include "game/flow/game_events.h"
#include "game/flow/game_main.h"
#include "game/opponents/enemy.h"
#include "game/opponents/last_boss.h"
#include "game/player/player.h"
#include "game/screens/camera_main.h"
#include "game/screens/title_ui.h"
#include "game/stage/stage.h"
#include "support/fixture.h"

using namespace engine;
using game::DebugButton;
using game::DebugFloatSlider;
using game::DebugIntSlider;
using game::DebugMenu;
using game::DebugOption;
using game::DebugToggle;
using game::GameMain;

namespace {

constexpr int kSlots = 7;    // six clusters and the boss
// Slots count from 0, so the fifth cluster is slot 4 and the boss, seventh in line, is slot 6.
constexpr int kNoEnemy = 4;  // the fifth cluster stands alone
constexpr int kBossSlot = 6;

// The fields of one "debug" event that the tests look at, copied out because the sink only sees
// the event during its call. A number the event does not carry is stored as -9, which keeps it
// apart from the -1 sent for a slot without dumbbells. A missing input field reads as false.
struct DebugEvent {
  std::string action;
  int slot, dumbbells, enemyLevel, level;
  bool input;
};

// Runs the page against the registered game scenes. A test calls Load first, then Play if it needs
// the game under way. It acts through Tap for the real pointer path or Click and Toggle for direct
// calls, and checks the game's objects and the recorded events. Widgets are looked up by title
// each time, so the helpers also work after a scene is loaded again.
class DebugPageTest : public testsupport::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    content::RegisterScenes(*rt);
    // The sink captures this fixture, so it must not outlive it. TearDown removes it by the number
    // kept here.
    sink = game::AddEventSink([this](const game::GameEvent& e) {
      if (e.name == "debug") {
        const game::EventField* input = e.Find("input");
        events.push_back({std::string(e.Str("action")), e.Int("slot", -9), e.Int("dumbbells", -9),
                          e.Int("enemy_level", -9), e.Int("level", -9),
                          input && std::get<bool>(input->value)});
      } else if (e.name == "state" && e.Str("machine") == "Enemy" && e.Str("to") == "Init") {
        // An enemy whose state machine enters Init has been reset. Its id is noted, so the size of
        // the list is the number of resets.
        enemyResets.emplace_back(e.Str("id"));
      }
    });
  }
  void TearDown() override {
    // Goes first, so that events sent while the runtime is torn down no longer reach this
    // fixture's lists.
    game::RemoveEventSink(sink);
    // The player's parameters are one asset for the whole run: put its design values back.
    content::PlayerParamAsset()->OnLoad();
    RuntimeTest::TearDown();
  }

  // The main scene after its first frame: the stage has its table and the page is built.
  void Load() {
    // Tests that loop over cases call this once per case to start from a fresh scene. References
    // taken from the scene before must not be used afterwards.
    rt->LoadSceneNow(content::kMainScene);
    Frames(1);
    // A fatal check inside a helper ends only the helper, so the calling test still runs on.
    ASSERT_NE(DebugMenu::Instance(), nullptr);
  }
  // Play under way: the title tapped away, input on.
  void Play() {
    GameMain::Instance()->m_title->SimpleFadeOut();
    // The wait ends as soon as the state is Game. The limit of 600 frames makes a flow that never
    // gets there end in a failed check instead of an endless loop.
    for (int i = 0; i < 600 && GameMain::Instance()->CurrentState() != GameMain::GameState::Game;
         ++i) {
      Frames(1);
    }
    ASSERT_TRUE(GameMain::Instance()->GetGameInput().IsActive());
  }
  // Looked up anew on each call and dereferenced at once, so a scene with the page must be loaded.
  DebugOption& Page() { return *rt->FindObjectOfType<DebugOption>(); }
  game::Stage& Stage() { return *GameMain::Instance()->Stage(); }
  game::GameInput& Input() { return GameMain::Instance()->GetGameInput(); }

  // Widgets by their title, shown or not.
  template <typename W>
  W* Find(const std::string& title) {
    std::vector<W*> all;
    // The true argument takes in inactive widgets too, so controls can be found while the panel is
    // closed.
    DebugMenu::Instance()->m_TopTransform->gameObject().GetComponentsInChildren<W>(all, true);
    for (W* w : all) {
      const std::string& text = w->m_Text->text;
      // A label is either the bare title or the title, a colon and a value. The colon matters:
      // "CharaLevel" matches "CharaLevel: 120" but not "CharaLevel Max: 70".
      if (text == title || text.rfind(title + ": ", 0) == 0) return w;
    }
    // Records the failure without stopping the test and returns null. Int and Click dereference
    // the result straight away, so they need a title that exists.
    ADD_FAILURE() << "no widget titled " << title;
    return nullptr;
  }
  DebugIntSlider& Int(const std::string& title) { return *Find<DebugIntSlider>(title); }
  // Fires the event directly, with no pointer or hit test, so it also works on a button that is
  // hidden or covered. Use Tap when that path is what is tested.
  void Click(const std::string& title) { Find<DebugButton>(title)->Button()->onClick.Invoke(); }
  // Shown needs the object and all its parents active, so it is false inside a closed panel.
  // ShownSelf looks only at the object's own switch.
  static bool Shown(const Component* c) { return c && c->gameObject().activeInHierarchy(); }
  static bool ShownSelf(const Component* c) { return c && c->gameObject().activeSelf(); }

  // A finger on the middle of a control, as the platform reports it.
  void Tap(const Component& c) {
    // Layout has to be current before the rectangle is read, or the tap could land where the
    // control used to be.
    Canvas::ForceUpdateCanvases();
    Rect r = static_cast<RectTransform&>(c.transform()).screenRect();
    float x = r.x + r.width * 0.5f, y = r.y + r.height * 0.5f;
    // Down and Up are queued in separate frames, so the press and the release are each handled in
    // a frame of their own.
    rt->input().QueuePointer({PointerPhase::Down, x, y});
    Frames(1);
    rt->input().QueuePointer({PointerPhase::Up, x, y});
    Frames(1);
  }
  // Calls the page's handler without the button, so it also works on a page built without one.
  void Toggle() { Page().OnClickDebugMenuButton(); }
  // Whether the scene's debug panel stands open.
  bool PanelOpen() {
    DebugMenu* menu = DebugMenu::Instance();
    if (!menu) ADD_FAILURE() << "the scene has no debug panel";
    return menu && menu->IsOpen();
  }

  // In order of arrival, so back() is the latest debug event.
  std::vector<DebugEvent> events;
  std::vector<std::string> enemyResets;
  int sink = 0;
};

// Follows one tap to open and one to close, through the controls, the game input and the events.
TEST_F(DebugPageTest, AFingerOnTheMenuButtonOpensThePageAndPlayWaitsUntilItCloses) {
  Load();
  Play();
  DebugButton* button = Find<DebugButton>("Debug Menu");
  ASSERT_NE(button, nullptr);
  // Found although hidden, because the lookup includes inactive widgets. Shown then tells that it
  // is not on screen.
  EXPECT_FALSE(Shown(Find<DebugButton>("Regenerate")));

  Tap(*button);
  EXPECT_TRUE(PanelOpen());
  EXPECT_TRUE(Shown(Find<DebugButton>("Regenerate")));
  EXPECT_TRUE(Shown(Find<DebugToggle>("Hide menu button")));
  EXPECT_FALSE(Input().IsActive());
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().action, "open");

  Tap(*button);
  EXPECT_FALSE(PanelOpen());
  EXPECT_FALSE(Shown(Find<DebugButton>("Regenerate")));
  EXPECT_FALSE(Shown(Find<DebugToggle>("Hide menu button")));
  // Play left the input on, so closing has to bring it back on.
  EXPECT_TRUE(Input().IsActive());
  EXPECT_EQ(events.back().action, "close");
  // The close event carries the input state after it was restored, not the off state of the open
  // page.
  EXPECT_TRUE(events.back().input);
}

TEST_F(DebugPageTest, TheOpenPageFitsPortraitPhoneScreensInsideTheirSafeArea) {
  // Each safe area is x, y, width and height. For the second screen the height is 2532 - 102 - 141
  // = 2289, so it runs from y 102 to 2391.
  const struct {
    int width, height;
    Rect safe;
  } screens[] = {
      {1080, 1920, {0, 0, 1080, 1920}},
      {1170, 2532, {0, 102, 1170, 2532 - 102 - 141}},  // a notch above, a home bar below
      {780, 1688, {0, 0, 780, 1688}},
      {720, 1280, {0, 48, 720, 1280 - 48}},
  };
  for (const auto& s : screens) {
    // The screen is set before the scene loads, so the page is built at that size.
    rt->screen().SetResolution(s.width, s.height);
    rt->screen().SetSafeArea(s.safe);
    Load();
    Toggle();
    Frames(2);
    std::vector<RectTransform*> rects;
    // Without the true argument, hidden widgets are left out. Only what is on screen has to fit.
    DebugMenu::Instance()->m_TopTransform->gameObject().GetComponentsInChildren<RectTransform>(
        rects);
    // Guards the loop below: with few or no rectangles it would pass without having checked the
    // page.
    ASSERT_GT(rects.size(), 50u);
    for (RectTransform* r : rects) {
      const Rect on = r->screenRect();
      // Half a pixel of slack on each side absorbs rounding in the layout.
      const bool inside = on.xMin() >= s.safe.xMin() - 0.5f && on.xMax() <= s.safe.xMax() + 0.5f &&
                          on.yMin() >= s.safe.yMin() - 0.5f && on.yMax() <= s.safe.yMax() + 0.5f;
      EXPECT_TRUE(inside) << s.width << "x" << s.height << ": " << r->gameObject().name() << " at "
                          << on.x << "," << on.y << " " << on.width << "x" << on.height;
    }
  }
}

// On a wide, low window the page does not fit, so it must scroll. The test shares one pointer path
// between scrolling and pressing and checks that a drag counts only as scrolling.
TEST_F(DebugPageTest, OnALandscapeWindowThePageScrollsByDragAndWheelAndTheDragPressesNothing) {
  rt->screen().SetResolution(1920, 1080);
  rt->screen().SetSafeArea({0, 40, 1920, 1040});
  Load();
  Play();
  Toggle();
  Frames(2);
  // The scroll view sits above the top transform, so it is looked for among the parents.
  auto* view =
      DebugMenu::Instance()->m_TopTransform->gameObject().GetComponentInParent<ScrollRect>();
  ASSERT_NE(view, nullptr);
  // The drag check further down asks for more than 100 of scroll, so the page must have at least
  // that much to give.
  ASSERT_GT(view->maxScrollOffset(), 100.0f);  // the page is taller than the window
  const Rect shown = view->viewRect();
  EXPECT_GE(shown.yMin(), 40.0f - 0.5f);
  EXPECT_LE(shown.yMax(), 1080.0f + 0.5f);

  // A drag that starts on the Regenerate button scrolls the page and does not regenerate.
  Canvas::ForceUpdateCanvases();
  DebugButton* regenerate = Find<DebugButton>("Regenerate");
  ASSERT_NE(regenerate, nullptr);
  const Rect r = static_cast<RectTransform&>(regenerate->transform()).screenRect();
  // The start is held between 200 and 600, so the drag of 240 ends at 840 at most, still inside
  // the 1080 high window.
  const float x = r.x + r.width * 0.5f, y = std::clamp(r.y + r.height * 0.5f, 200.0f, 600.0f);
  // Counts taken just before the drag, so that events and resets from starting play are not blamed
  // on it.
  const size_t before = events.size();
  const int resetsBefore = static_cast<int>(enemyResets.size());
  rt->input().QueuePointer({PointerPhase::Down, x, y});
  Frames(1);
  // Six steps of 40 move the finger 240 in all, one step per frame, the way a real drag arrives.
  for (int i = 1; i <= 6; ++i) {
    rt->input().QueuePointer({PointerPhase::Move, x, y + 40.0f * i});
    Frames(1);
  }
  rt->input().QueuePointer({PointerPhase::Up, x, y + 240.0f});
  Frames(1);
  EXPECT_GT(view->scrollOffset(), 100.0f);
  // Other debug events may come in during the drag, but none may be a regenerate.
  for (size_t i = before; i < events.size(); ++i) EXPECT_NE(events[i].action, "regenerate");
  EXPECT_EQ(static_cast<int>(enemyResets.size()), resetsBefore);

  // The wheel scrolls back up, and the page stops at its top.
  for (int i = 0; i < 20; ++i) {
    // The wheel acts at the pointer's place, so it is queued at the middle of the view. Turning on
    // for 20 frames also shows that the offset stops at exactly 0 and does not go past it.
    rt->input().QueueScroll(shown.x + shown.width * 0.5f, shown.y + shown.height * 0.5f, 0.0f,
                            3.0f);
    Frames(1);
  }
  EXPECT_FLOAT_EQ(view->scrollOffset(), 0.0f);
}

// The page holds input off while open and remembers what it should be afterwards, including a
// change made by the game in the meantime.
TEST_F(DebugPageTest, InputIsOffWhileOpenAndComesBackAsItWas) {
  const struct {
    const char* what;
    bool before;
    bool switchedOnWhileOpen;  // by the game flow
    bool after;
  } cases[] = {
      {"on before", true, false, true},
      {"off before", false, false, false},
      {"switched on by the game while open", false, true, true},
  };
  for (const auto& c : cases) {
    // A new scene for each case, so no remembered input state carries over from the one before.
    Load();
    Input().IsActive(c.before);
    Toggle();
    EXPECT_FALSE(Input().IsActive()) << c.what;
    // This request must not take effect now, but it must not be lost either: the third case starts
    // off and ends on.
    if (c.switchedOnWhileOpen) Input().IsActive(true);
    // The check waits some frames, so it shows what holds while the open page keeps running, not
    // just what the call left behind.
    Frames(3);
    EXPECT_FALSE(Input().IsActive()) << c.what << ": still off while open";
    Toggle();
    EXPECT_EQ(Input().IsActive(), c.after) << c.what;
  }
}

// Moving TargetID decides which controls are shown and refills their labels from the stage's data
// for that slot.
TEST_F(DebugPageTest, TheSlotControlsShowWhatTheSlotHas) {
  Load();
  DebugIntSlider& id = Int("TargetID");
  DebugIntSlider& count = Int("Dumbbell GenerateCount");
  DebugIntSlider& enemy = Int("EnemyLevel");
  // Built, the page already shows slot 0: a cluster of six and an enemy of level 3.
  EXPECT_EQ(count.m_Text->text, "Dumbbell GenerateCount: 6");
  EXPECT_EQ(enemy.m_Text->text, "EnemyLevel: 3");
  EXPECT_EQ(id.Slider()->maxValue(), 10.0f);  // until the first opening

  Toggle();
  // Opening fits the range to the stage: seven slots give a highest id of 6.
  EXPECT_EQ(id.Slider()->maxValue(), float(kSlots - 1));
  const struct {
    int slot;
    bool count, enemy;
  } cases[] = {{0, true, true}, {kNoEnemy, true, false}, {kBossSlot, false, true}, {1, true, true}};
  // The order matters. Slot 1 comes last, after a slot without an enemy and one without dumbbells,
  // to show that hidden controls come back.
  for (const auto& c : cases) {
    // SetValue notifies, as a drag does, so the page reacts to the new slot at once.
    id.Slider()->SetValue(float(c.slot));
    const game::Stage::GenerateData& data = *Stage().GetGenerateData(c.slot);
    EXPECT_EQ(ShownSelf(&count), c.count) << "slot " << c.slot;
    EXPECT_EQ(Shown(&enemy), c.enemy) << "slot " << c.slot;
    // The spacers stand in for what is missing, so the rows below keep their places.
    int spacersShown = 0;
    // The spacers are siblings of the count slider and are recognised by their name, "Space".
    for (Transform* child : count.transform().parent()->children()) {
      if (child->gameObject().activeSelf() && child->gameObject().name() == "Space") ++spacersShown;
    }
    // One spacer for each hidden control: slot 4 has no enemy, so 0 + 1 = 1, the boss has no
    // dumbbells, so 1 + 0 = 1, and slot 0 needs none.
    EXPECT_EQ(spacersShown, int(!c.count) + int(!c.enemy)) << "slot " << c.slot;
    if (c.count) {
      EXPECT_EQ(count.m_Text->text,
                "Dumbbell GenerateCount: " + std::to_string(data.dumbbellCount));
    }
    if (c.enemy) {
      EXPECT_EQ(enemy.m_Text->text, "EnemyLevel: " + std::to_string(data.enemyLevel));
    }
  }
  EXPECT_EQ(enemy.m_Text->text,
            "EnemyLevel: " + std::to_string(Stage().GetGenerateData(1)->enemyLevel));
}

TEST_F(DebugPageTest, ASlotPickedBeyondTheStageHidesTheSlotControlsUntilTheRangeFollowsTheStage) {
  Load();
  DebugIntSlider& id = Int("TargetID");
  // Slot 9 lies within the slider's first range but beyond the stage's last slot, 6.
  id.Slider()->SetValue(9);  // the range still runs to 10 before the first opening
  Transform* group = Int("EnemyLevel").transform().parent();
  EXPECT_FALSE(group->gameObject().activeSelf());
  Click("Set");  // no slot: nothing written
  Toggle();      // the range now ends at the boss's slot, which is picked
  // Shrinking the range to 6 pulls the picked 9 down with it, and the controls return because slot
  // 6 exists.
  EXPECT_EQ(id.Slider()->value(), float(kBossSlot));
  EXPECT_TRUE(group->gameObject().activeSelf());
  // The press on Set while slot 9 was picked must leave no event, as nothing was written.
  EXPECT_TRUE(std::none_of(events.begin(), events.end(),
                           [](const DebugEvent& e) { return e.action == "set"; }));
}

// Set changes only the stage's table. Regenerate then rebuilds clusters and enemies from the
// table, so each button is checked on its own.
TEST_F(DebugPageTest, SetWritesTheSlotAndRegenerateRebuildsTheStageFromIt) {
  Load();
  Toggle();
  // The generator and the enemy stay the same objects through Regenerate, so these references
  // hold. Only the dumbbells are replaced.
  game::DumbbellGenerator& cluster = *Stage().m_generatorData[0];
  game::Enemy& enemy0 = *Stage().m_enemy[0];
  ASSERT_EQ(cluster.Dumbbells().size(), 6u);
  // Copied as a string, because the dumbbell itself is replaced by Regenerate and must not be
  // touched afterwards.
  const std::string firstDumbbell = cluster.Dumbbells()[0]->gameObject().name();

  InputField* field = Int("Dumbbell GenerateCount").InputField();
  // Activate, set the text, deactivate: leaving the field ends the edit, and that is what moves
  // the slider and its label.
  field->ActivateInputField();
  field->SetText("2");
  field->DeactivateInputField();
  Int("EnemyLevel").Slider()->SetValue(7);
  EXPECT_EQ(Int("Dumbbell GenerateCount").m_Text->text, "Dumbbell GenerateCount: 2");

  Click("Set");
  EXPECT_EQ(Stage().GetGenerateData(0)->dumbbellCount, 2);
  EXPECT_EQ(Stage().GetGenerateData(0)->enemyLevel, 7);
  // Six still stand although the table already says 2.
  EXPECT_EQ(cluster.Dumbbells().size(), 6u) << "the stage waits for Regenerate";
  EXPECT_EQ(enemy0.GetLevel(), 3);

  // Emptied so that only the resets caused by Regenerate are counted.
  enemyResets.clear();
  Click("Regenerate");
  Frames(1);
  EXPECT_EQ(cluster.Dumbbells().size(), 2u);
  // A different name shows that the cluster was made anew and not just cut down from six to two.
  EXPECT_NE(cluster.Dumbbells()[0]->gameObject().name(), firstDumbbell);
  EXPECT_EQ(enemy0.GetLevel(), 7);
  // Clusters whose data was not edited are rebuilt with the count they had.
  EXPECT_EQ(Stage().m_generatorData[1]->Dumbbells().size(),
            size_t(Stage().GetGenerateData(1)->dumbbellCount));
  // Six clusters less the fifth, which has no enemy, gives five.
  EXPECT_EQ(enemyResets.size(), 5u);  // every enemy stands again
  ASSERT_GE(events.size(), 2u);
  // Set and Regenerate each sent one event, so they are the last two in the list.
  const DebugEvent& set = events[events.size() - 2];
  const DebugEvent& regen = events.back();
  EXPECT_EQ(set.action, "set");
  EXPECT_EQ(set.slot, 0);
  // -9 means that the set event has no dumbbell field. The regenerate event does carry the data of
  // the picked slot.
  EXPECT_EQ(set.dumbbells, -9);
  EXPECT_EQ(regen.action, "regenerate");
  EXPECT_EQ(regen.dumbbells, 2);
  EXPECT_EQ(regen.enemyLevel, 7);

  // The boss's slot carries the boss's level.
  Int("TargetID").Slider()->SetValue(float(kBossSlot));
  Int("EnemyLevel").Slider()->SetValue(42);
  Click("Set");
  Click("Regenerate");
  EXPECT_EQ(Stage().m_lastBoss->GetLevel(), 42);
  // -1 is a value really sent, for a slot that has no dumbbells, unlike the -9 of a missing field.
  EXPECT_EQ(events.back().dumbbells, -1);
  EXPECT_EQ(events.back().enemyLevel, 42);
}

// Building and opening the page write nothing the tester did not move: a value beyond its
// slider leaves the slider at its end and the label telling the true value.
TEST_F(DebugPageTest, GameValuesOutsideTheirSlidersStayAsTheyAreWhenThePageIsBuiltAndOpened) {
  // The last two columns are where the sliders should stand. A cap of 150 stands at 100 and a cap
  // of 0 at 1, while the asset and the label keep 150 and 0.
  const struct {
    const char* what;
    int addLevel, levelMax;
    float addLevelSlider, levelMaxSlider;
  } cases[] = {
      {"levels per dumbbell above 5", 8, 70, 5, 70},
      {"a level cap above 100", 1, 150, 1, 100},
      {"a level cap below 1", 1, 0, 1, 1},
      {"values in range", 3, 40, 3, 40},
  };
  for (const auto& c : cases) {
    auto param = content::PlayerParamAsset();
    // Written to the shared asset before the scene loads, so the page is built around these
    // values.
    param->DumbbellAddLevel(c.addLevel);
    param->LevelMax(c.levelMax);
    Load();
    // The three passes see the page as built, then opened, then closed again, because each pass
    // ends with a toggle. The page is open when the loop is done.
    for (int open = 0; open < 3; ++open) {
      SCOPED_TRACE(std::string(c.what) + (open ? ", opened or closed" : ", built"));
      EXPECT_EQ(param->DumbbellAddLevel(), c.addLevel);
      EXPECT_EQ(param->LevelMax(), c.levelMax);
      EXPECT_EQ(Int("Dumbbell AddLevel").Slider()->value(), c.addLevelSlider);
      EXPECT_EQ(Int("CharaLevel Max").Slider()->value(), c.levelMaxSlider);
      EXPECT_EQ(Int("Dumbbell AddLevel").m_Text->text,
                "Dumbbell AddLevel: " + std::to_string(c.addLevel));
      EXPECT_EQ(Int("CharaLevel Max").m_Text->text,
                "CharaLevel Max: " + std::to_string(c.levelMax));
      Toggle();
    }
    // The tester's own move is written, within the slider's range.
    Int("CharaLevel Max").InputField()->onEndEdit.Invoke("100");
    // In the case of the cap of 150 the slider already stood at 100. Typing 100 must still count
    // as the tester's choice and bring 150 down to 100.
    EXPECT_EQ(param->LevelMax(), 100) << c.what;
    // Puts the design values back before the next case sets its own.
    param->OnLoad();
  }
}

TEST_F(DebugPageTest, ChangeWithoutMovingTheSliderKeepsTheCharactersLevel) {
  // The raised cap makes room for level 120 further down, which a lower cap would cut.
  content::PlayerParamAsset()->LevelMax(150);
  Load();
  game::Player& player = *GameMain::Instance()->Player();
  Toggle();
  Click("Change");
  EXPECT_EQ(player.GetLevel(), 1);
  Toggle();
  // Set while the page is closed, so the next opening has to pick it up from the player.
  player.SetLevel(120);  // beyond the slider's 100
  Toggle();
  EXPECT_EQ(Int("CharaLevel").m_Text->text, "CharaLevel: 120");
  Click("Change");
  // Change must give the true 120 shown by the label, not the 100 where the slider is stuck.
  EXPECT_EQ(player.GetLevel(), 120);
  content::PlayerParamAsset()->OnLoad();
}

TEST_F(DebugPageTest, ChangeGivesThePlayerTheChosenLevelWithinTheLevelCap) {
  Load();
  Toggle();
  game::Player& player = *GameMain::Instance()->Player();
  // The result is the smaller of chosen and cap: 100 with a cap of 50 gives 50, 30 with a cap of
  // 100 gives 30.
  const struct { int chosen, cap, level; } cases[] = {{100, 50, 50}, {30, 100, 30}, {12, 70, 12}};
  for (const auto& c : cases) {
    // The cap slider writes to the asset at once, whereas the level slider only holds a choice
    // until Change is pressed.
    Int("CharaLevel Max").Slider()->SetValue(float(c.cap));
    Int("CharaLevel").Slider()->SetValue(float(c.chosen));
    EXPECT_EQ(content::PlayerParamAsset()->LevelMax(), c.cap);
    // The levels 50, 30 and 12 differ from case to case, so a level left by the case before cannot
    // pass for the new one.
    EXPECT_NE(player.GetLevel(), c.level) << "the level waits for Change";
    Click("Change");
    EXPECT_EQ(player.GetLevel(), c.level);
    EXPECT_EQ(events.back().action, "change_level");
    EXPECT_EQ(events.back().level, c.level);
  }
}

TEST_F(DebugPageTest, TheCameraDistanceIsShownInTenthsAndOnlyStored) {
  Load();
  game::CameraMain& camera = *GameMain::Instance()->CameraMain();
  auto* add = Find<DebugFloatSlider>("Camera Distance Add");
  ASSERT_NE(add, nullptr);
  Toggle();
  add->Slider()->SetValue(0.5f);
  // The slider shows ten times the stored amount: 0.5 on the page is 0.05 in the camera.
  EXPECT_FLOAT_EQ(camera.ArmLengthMag(), 0.05f);
  Find<DebugToggle>("Camera Distance Enable")->Toggle()->SetIsOn(true);
  EXPECT_TRUE(camera.IsArmLengthMag());

  Toggle();
  // Changed behind the closed page. On reopening, 0.025 times ten is shown as 0.25.
  camera.ArmLengthMag(0.025f);
  Toggle();
  EXPECT_EQ(add->m_Text->text, "Camera Distance Add: 0.25");
  {
    // Holds to the end of this block, so the comma as decimal mark does not leak into the rest of
    // the test.
    ScopedCulture comma(',');
    add->InputField()->onEndEdit.Invoke("0,8");
    EXPECT_EQ(add->m_Text->text, "Camera Distance Add: 0,8");
  }
  // The typed "0,8" was read as 0.8 and stored as a tenth of that, 0.08.
  EXPECT_FLOAT_EQ(camera.ArmLengthMag(), 0.08f);
}

// Hiding works through the group's alpha, not by switching the button off, so the button keeps its
// place and its taps.
TEST_F(DebugPageTest, TheHiddenMenuButtonIsInvisibleButStillTakesTaps) {
  Load();
  DebugButton* button = Find<DebugButton>("Debug Menu");
  Tap(*button);
  ASSERT_TRUE(PanelOpen());
  Find<DebugToggle>("Hide menu button")->Toggle()->SetIsOn(true);
  // The effective alpha takes in the groups above the button, so this is what is really drawn.
  EXPECT_EQ(EffectiveGroupAlpha(button->gameObject()), 0.0f);
  Tap(*button);
  EXPECT_FALSE(PanelOpen());
  Tap(*button);
  EXPECT_TRUE(PanelOpen());
  Find<DebugToggle>("Hide menu button")->Toggle()->SetIsOn(false);
  EXPECT_EQ(EffectiveGroupAlpha(button->gameObject()), 1.0f);
}

TEST_F(DebugPageTest, APageWithoutItsMenuButtonLeavesTheCornerToTheGame) {
  Load();
  Canvas::ForceUpdateCanvases();
  // Measured on a page that has the button, because the page tested below has nothing to measure.
  // The rectangle is a copy and outlives this scene.
  const Rect corner =
      static_cast<RectTransform&>(Find<DebugButton>("Debug Menu")->transform()).screenRect();

  // Load cannot be used here: it runs a frame, and the page must be told to leave out its button
  // before that first frame builds it.
  rt->LoadSceneNow(content::kMainScene);
  Page().HasMenuButton(false);
  Frames(1);
  std::vector<DebugButton*> buttons;
  std::vector<DebugToggle*> toggles;
  DebugMenu::Instance()->m_TopTransform->gameObject().GetComponentsInChildren(buttons, true);
  DebugMenu::Instance()->m_TopTransform->gameObject().GetComponentsInChildren(toggles, true);
  // Both the button and the toggle that hides it must be absent, even among inactive widgets.
  for (DebugButton* b : buttons) EXPECT_NE(b->m_Text->text, "Debug Menu");
  for (DebugToggle* t : toggles) EXPECT_NE(t->m_Text->text, "Hide menu button");

  // A tap where the button stood reaches the title, which starts play.
  const float x = corner.x + corner.width * 0.5f, y = corner.y + corner.height * 0.5f;
  Frames(120);  // the opening fade
  rt->input().QueuePointer({PointerPhase::Down, x, y});
  Frames(1);
  rt->input().QueuePointer({PointerPhase::Up, x, y});
  // Same bounded wait as in Play, but here the tap itself has to start the game.
  for (int i = 0; i < 600 && GameMain::Instance()->CurrentState() != GameMain::GameState::Game;
       ++i) {
    Frames(1);
  }
  EXPECT_EQ(GameMain::Instance()->CurrentState(), GameMain::GameState::Game);
  EXPECT_FALSE(PanelOpen());
  // No debug event at all, so the tap was not taken by the page.
  EXPECT_TRUE(events.empty());

  // The controls are there all the same, for code to open.
  Toggle();
  EXPECT_TRUE(PanelOpen());
  EXPECT_TRUE(Shown(Find<DebugButton>("Regenerate")));
}

// The toggle reaches through to the stage, which keeps one label per slot, the boss's included.
TEST_F(DebugPageTest, ShowTargetIdShowsTheStagesLabels) {
  Load();
  Toggle();
  Find<DebugToggle>("Show TargetID")->Toggle()->SetIsOn(true);
  EXPECT_TRUE(Stage().IsShowDebug());
  ASSERT_EQ(Stage().DebugIds().size(), size_t(kSlots));
  EXPECT_TRUE(Stage().DebugIds().back()->gameObject().activeSelf());
  // The last label belongs to the last slot, numbered 6 because ids start at 0.
  EXPECT_EQ(Stage().DebugIds().back()->m_text->text, "ID:6");
}

TEST_F(DebugPageTest, ReloadBuildsTheSceneAgain) {
  Load();
  const uint64_t before = GameMain::Instance()->serial();  // an address may be used again
  std::vector<std::string> loaded;
  // Added after the first load, so the list holds only what the reload brings in.
  rt->AddSceneLoadedListener([&](const std::string& name) { loaded.push_back(name); });
  Toggle();
  Click("Reload scene (Experimental)");
  // The reload is carried out over the following frames, not inside the click.
  Frames(2);
  EXPECT_EQ(loaded, std::vector<std::string>{content::kMainScene});
  ASSERT_NE(GameMain::Instance(), nullptr);
  EXPECT_NE(GameMain::Instance()->serial(), before);
  // The panel was open when the reload was pressed. The new scene brings a new panel that starts
  // closed.
  EXPECT_FALSE(PanelOpen());
  EXPECT_EQ(events.back().action, "reload");
}

// Uses the whole input path: a tap opens the page, a tap focuses the field, characters fill it and
// Enter ends the edit.
TEST_F(DebugPageTest, ANumberTypedWithTheKeysReachesTheSlider) {
  Load();
  Tap(*Find<DebugButton>("Debug Menu"));
  InputField& field = *Int("Dumbbell GenerateCount").InputField();
  Tap(field);
  // Characters go to the focused field, so without focus the rest would test nothing.
  ASSERT_TRUE(field.isFocused());
  for (char c : std::string("11")) rt->input().QueueChar(uint32_t(c));
  Frames(1);
  // Enter ends the edit and gives up the focus, and only then does the number reach the slider.
  rt->input().QueueKey(Key::Enter, true);
  Frames(1);
  rt->input().QueueKey(Key::Enter, false);
  Frames(1);
  EXPECT_FALSE(field.isFocused());
  EXPECT_EQ(Int("Dumbbell GenerateCount").Slider()->value(), 11.0f);
  Click("Set");
  EXPECT_EQ(Stage().GetGenerateData(0)->dumbbellCount, 11);
}

// Builds the panel alone, without the main scene, so every reference to the game is empty while
// each control is used.
TEST_F(DebugPageTest, APageWithoutItsGameSaysWhatIsMissingOnceAndKeepsWorking) {
  LogCapture log;
  Build([] { content::BuildDebugPanel(content::Course{}, 0); });
  Frames(1);
  DebugOption& page = Page();
  // Three toggles open, close and open again, which is why the panel is expected open at the end.
  for (int i = 0; i < 3; ++i) page.OnClickDebugMenuButton();
  Click("Set");
  Click("Regenerate");
  Click("Change");
  Find<DebugFloatSlider>("Camera Distance Add")->Slider()->SetValue(0.7f);
  Frames(2);
  // Several calls run into the same missing reference, yet each one is reported a single time.
  EXPECT_EQ(log.Count(LogLevel::Error, "DebugOption: the stage (m_stage) is not set"), 1);
  EXPECT_EQ(log.Count(LogLevel::Error, "DebugOption: the player (m_player) is not set"), 1);
  EXPECT_EQ(log.Count(LogLevel::Error, "DebugOption: the camera (m_cameraMain) is not set"), 1);
  EXPECT_TRUE(log.Contains("DebugOption: the game flow (GameMain)"));
  EXPECT_TRUE(PanelOpen());
  // Without a stage there is no slot to describe, so the group of slot controls stays hidden.
  EXPECT_FALSE(Int("EnemyLevel").transform().parent()->gameObject().activeSelf());
}

}  // namespace
