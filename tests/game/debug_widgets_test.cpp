// The debug panel's widgets: how a bound value travels between the game and the control (only
// the tester's moves reach the setter; a refresh shows the game's value, the slider as far as its
// range goes and the label the true value), forced and plain refreshes, typed numbers in both
// decimal marks, and buttons.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/culture.h"
#include "engine/engine.h"
#include "game/debug/debug_widgets.h"
#include "support/fixture.h"

using namespace engine;
using game::DebugButton;
using game::DebugFloatSlider;
using game::DebugIntSlider;
using game::DebugToggle;

namespace {

// Builds each widget by hand on one object, with its label and control beside it. A test calls
// Init with a getter and a setter and then compares the slider or toggle, the label and the list
// of written values.
class DebugWidgetsTest : public testsupport::RuntimeTest {
 protected:
  // A slider widget whose template control stands at `rest` (in a range wide enough for it).
  template <typename W>
  W& MakeSlider(float rest) {
    // All parts sit on the same object, which lets Label find the text from any widget.
    GameObject& go = GameObject::Create("Slider");
    auto& label = go.AddComponent<Text>();
    label.text = "Label";
    auto& slider = go.AddComponent<Slider>();
    // The range is widened before the value is set, otherwise the resting value would be clamped
    // to the narrower one.
    slider.SetMinValue(-1000.0f);
    slider.SetMaxValue(1000.0f);
    slider.SetValueWithoutNotify(rest);
    auto& field = go.AddComponent<InputField>();
    auto& w = go.AddComponent<W>();
    // Init uses these references, so they have to be set before a test calls it.
    w.m_Text = &label;
    w.m_Slider = &slider;
    w.m_InputField = &field;
    return w;
  }
  DebugToggle& MakeToggle(bool rest) {
    GameObject& go = GameObject::Create("Toggle");
    auto& label = go.AddComponent<Text>();
    auto& image = go.AddComponent<Image>();
    auto& toggle = go.AddComponent<Toggle>();
    // Set without notifying, so the resting state is not mistaken for a click.
    toggle.SetIsOnWithoutNotify(rest);
    auto& w = go.AddComponent<DebugToggle>();
    w.m_Text = &label;
    w.m_Toggle = &toggle;
    w.m_Image = &image;
    w.m_OffColor = Color(1, 0, 0, 1);
    w.m_OnColor = Color(0, 1, 0, 1);
    return w;
  }
  static std::string Label(const Component& w) { return w.GetComponent<Text>()->text; }
};

// Init applies the range, reads the getter and moves the slider, and none of these steps may reach
// the setter. Then a typed number shows what does reach it.
TEST_F(DebugWidgetsTest, AnIntSliderShowsItsGettersValueAndWritesNothing) {
  const struct {
    const char* what;
    float rest;  // where the template's slider stands
    int min, max, game;
    int position;
  } cases[] = {
      {"above the range", 0, 0, 10, 15, 10},
      {"below the range", 5, 1, 100, -4, 1},
      {"in the range", 0, 0, 10, 7, 7},
      {"where the slider stands", 3, 0, 10, 3, 3},
      // The template's value is no value of the game: applying the range does not write it.
      {"a template below the new minimum", 0, 1, 100, 70, 70},
      {"clamping to where the slider stands", 5, 0, 5, 8, 5},
  };
  for (const auto& c : cases) {
    auto& w = MakeSlider<DebugIntSlider>(c.rest);
    int game = c.game;
    std::vector<int> written;
    w.Init(
        "Count", [&] { return game; },
        [&](int v) {
          written.push_back(v);
          game = v;
        },
        c.min, c.max);
    EXPECT_EQ(w.Slider()->value(), float(c.position)) << c.what;
    EXPECT_TRUE(w.Slider()->wholeNumbers()) << c.what;
    EXPECT_EQ(Label(w), "Count: " + std::to_string(c.game)) << c.what;
    // Clamping 15 to 10 moves the slider but must not change the game's 15.
    EXPECT_TRUE(written.empty()) << c.what;
    EXPECT_EQ(game, c.game) << c.what;
    // Typing where the slider stands at its end is the tester asking for that value.
    w.InputField()->onEndEdit.Invoke(std::to_string(c.position));
    // With the game at 15 and the slider at 10, typing 10 writes 10 although the slider does not
    // move. With both at 7, typing 7 changes nothing and writes nothing.
    EXPECT_EQ(written, c.position == c.game ? std::vector<int>{} : std::vector<int>{c.position})
        << c.what;
    EXPECT_EQ(Label(w), "Count: " + std::to_string(c.position)) << c.what;
  }
}

TEST_F(DebugWidgetsTest, APlainRefreshMovesTheSliderOnlyWhenTheGameValueReallyMoves) {
  auto& w = MakeSlider<DebugIntSlider>(0);
  int game = 4;
  std::vector<int> written;
  w.Init(
      "Level", [&] { return game; }, [&](int v) { written.push_back(v); }, 0, 10);
  written.clear();

  w.UpdateValue(false);  // unchanged: nothing at all
  EXPECT_TRUE(written.empty());
  EXPECT_EQ(Label(w), "Level: 4");

  game = 6;
  w.UpdateValue(false);
  EXPECT_TRUE(written.empty());
  EXPECT_EQ(w.Slider()->value(), 6.0f);
  EXPECT_EQ(Label(w), "Level: 6");

  // Out of range, the slider at its end already: the label tells the game's value.
  game = 10;
  // Brings the slider to its end first, so that the step from 10 to 25 gives the slider nowhere to
  // go and only the label can show it.
  w.UpdateValue(false);
  game = 25;
  w.UpdateValue(false);
  EXPECT_TRUE(written.empty());
  EXPECT_EQ(Label(w), "Level: 25");
  EXPECT_EQ(w.Slider()->value(), 10.0f);

  // The tester's drag is written.
  w.Slider()->SetValue(3);
  EXPECT_EQ(written, std::vector<int>{3});
  // The setter here only records, so the getter would still say 25. The label follows the tester's
  // move and shows 3.
  EXPECT_EQ(Label(w), "Level: 3");
}

// Each text is typed into a slider standing at 5 with a range of 0 to 10.
TEST_F(DebugWidgetsTest, TypedWholeNumbersMoveTheIntSliderWithinItsRange) {
  // Spaces around a number and a plus sign are accepted, and -3 and 12 are clamped to 0 and 10. A
  // fraction, letters, an empty text or a number too large for an int are ignored, not clamped, so
  // the slider stays at 5.
  const struct {
    const char* text;
    int slider;
    std::vector<int> written;
  } cases[] = {
      {"7", 7, {7}}, {" 4 ", 4, {4}}, {"+2", 2, {2}}, {"-3", 0, {0}}, {"12", 10, {10}},
      {"5", 5, {}},  {"7.5", 5, {}},  {"abc", 5, {}}, {"", 5, {}},    {"99999999999", 5, {}},
  };
  for (const auto& c : cases) {
    auto& w = MakeSlider<DebugIntSlider>(0);
    std::vector<int> written;
    w.Init(
        "N", [] { return 5; }, [&](int v) { written.push_back(v); }, 0, 10);
    written.clear();
    // Puts the text in the field silently, so the end of the edit below is the only notice the
    // widget gets.
    w.InputField()->SetTextWithoutNotify(c.text);
    w.InputField()->onEndEdit.Invoke(c.text);
    EXPECT_EQ(w.Slider()->value(), float(c.slider)) << '"' << c.text << '"';
    EXPECT_EQ(written, c.written) << '"' << c.text << '"';
    EXPECT_EQ(w.InputField()->text(), c.text) << "the field keeps what was typed";
  }
}

// The culture decides only how a number is shown. Both decimal marks are understood when typing,
// whichever one is in force.
TEST_F(DebugWidgetsTest, AFloatSliderReadsAndWritesNumbersInTheDevicesCulture) {
  for (char mark : {'.', ','}) {
    ScopedCulture culture(mark);
    auto& w = MakeSlider<DebugFloatSlider>(0.0f);
    float game = 0.25f;
    std::vector<float> written;
    w.Init(
        "Add", [&] { return game; },
        [&](float v) {
          written.push_back(v);
          game = v;
        },
        0.0f, 1.0f);
    EXPECT_FALSE(w.Slider()->wholeNumbers());
    EXPECT_EQ(Label(w), mark == ',' ? "Add: 0,25" : "Add: 0.25");
    EXPECT_TRUE(written.empty());

    // The 2 is cut to 1 before it is written, so the game never holds a value outside the range.
    w.InputField()->onEndEdit.Invoke("2");  // clamped to the top of the range
    EXPECT_EQ(Label(w), "Add: 1");
    EXPECT_EQ(game, 1.0f);
    w.InputField()->onEndEdit.Invoke("0,5");
    EXPECT_EQ(Label(w), mark == ',' ? "Add: 0,5" : "Add: 0.5");
    w.InputField()->onEndEdit.Invoke("0.75");
    EXPECT_EQ(game, 0.75f);
    written.clear();
    // None of these may reach the setter: two marks in one number are refused, and so are "nan"
    // and "inf", which common number parsers would accept.
    for (const char* junk : {"abc", "", "1,2,3", "nan", "inf"})
      w.InputField()->onEndEdit.Invoke(junk);
    EXPECT_TRUE(written.empty());
    EXPECT_EQ(w.Slider()->value(), 0.75f);
  }
}

// A getter may return NaN, which has no place on a slider. The widget then keeps its position and
// labels that instead.
TEST_F(DebugWidgetsTest, AFloatGetterThatIsNotANumberLeavesTheSliderWhereItIs) {
  auto& w = MakeSlider<DebugFloatSlider>(0.5f);
  std::vector<float> written;
  w.Init(
      "F", [] { return std::nanf(""); }, [&](float v) { written.push_back(v); }, 0.0f, 1.0f);
  EXPECT_EQ(w.Slider()->value(), 0.5f);
  EXPECT_TRUE(written.empty());
  EXPECT_EQ(Label(w), "F: 0.5");  // where the slider stands
}

// Both functions may be null. The slider is then its own source, so the label follows it and a
// refresh leaves the 8 alone.
TEST_F(DebugWidgetsTest, ASliderWithoutGetterOrSetterOnlyShowsItsOwnValue) {
  auto& w = MakeSlider<DebugIntSlider>(3);
  w.Init("Free", nullptr, nullptr, 0, 10);
  EXPECT_EQ(Label(w), "Free: 3");
  w.Slider()->SetValue(8);
  EXPECT_EQ(Label(w), "Free: 8");
  w.UpdateValue(false);
  EXPECT_EQ(w.Slider()->value(), 8.0f);
}

TEST_F(DebugWidgetsTest, AToggleFollowsItsGetterAndTintsByState) {
  // rest is where the toggle stands before the refresh and game is what the getter says. A tint is
  // expected when the two differ or when the refresh is forced.
  const struct {
    bool rest, game, force;
    bool on, tinted;
  } cases[] = {
      {false, true, false, true, true},  // switched on by the refresh: tinted, nothing written
      {true, false, false, false, true},
      {true, true, false, true, false},  // equal and not forced: nothing
      {true, true, true, true, true},    // forced: tinted once more
  };
  for (const auto& c : cases) {
    auto& w = MakeToggle(c.rest);
    bool game = c.game;
    std::vector<bool> written;
    w.Init(
        "Show", [&] { return game; }, [&](bool v) { written.push_back(v); });
    written.clear();
    // Init has already tinted the image. Clearing the colour makes a new tint visible, since
    // neither state colour is clear.
    w.GetComponent<Image>()->color = Color::Clear();
    // Init has moved the toggle to the game's value, so it is put back silently to give the
    // refresh something to do.
    if (c.rest != c.game) w.Toggle()->SetIsOnWithoutNotify(c.rest);  // as it stood before
    w.UpdateValue(c.force);
    EXPECT_EQ(w.Toggle()->isOn(), c.on);
    EXPECT_TRUE(written.empty());
    Color expected = !c.tinted ? Color::Clear() : (c.on ? w.m_OnColor : w.m_OffColor);
    EXPECT_EQ(w.GetComponent<Image>()->color, expected);
  }
}

// A click, unlike a refresh, is the player's own move, so it writes to the game and tints the
// image.
TEST_F(DebugWidgetsTest, AToggleClickedByThePlayerReachesTheSetter) {
  auto& w = MakeToggle(false);
  bool game = false;
  w.Init(
      "Show", [&] { return game; }, [&](bool v) { game = v; });
  EXPECT_EQ(Label(w), "Show");
  PointerEventData e;
  w.Toggle()->OnPointerClick(e);
  EXPECT_TRUE(game);
  EXPECT_EQ(w.GetComponent<Image>()->color, w.m_OnColor);
}

TEST_F(DebugWidgetsTest, AButtonRunsItsActionAndForgetsItWhenTakenAway) {
  GameObject& go = GameObject::Create("Button");
  auto& label = go.AddComponent<Text>();
  auto& button = go.AddComponent<Button>();
  auto& w = go.AddComponent<DebugButton>();
  w.m_Text = &label;
  w.m_Button = &button;
  int first = 0, second = 0;
  w.Init("Go", [&] { ++first; });
  // If the second Init only added a listener, the click would run both actions and first would be
  // 1.
  w.Init("Go again", [&] { ++second; });  // replaces the action, listens once
  button.onClick.Invoke();
  EXPECT_EQ(label.text, "Go again");
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(button.onClick.listenerCount(), 1u);
  // Destroys only the widget, not its object, so the button lives on and can still be pressed.
  rt->Destroy(w);
  Frames(1);
  EXPECT_EQ(button.onClick.listenerCount(), 0u);
  button.onClick.Invoke();
  // The press after the removal reaches nobody, so the count stays at 1.
  EXPECT_EQ(second, 1);
}

// Init and both refreshes meet the missing slider, but only one error is logged, with the widget's
// title in it.
TEST_F(DebugWidgetsTest, AWidgetWithoutItsControlSaysSoOnceAndStaysQuiet) {
  LogCapture log;
  GameObject& go = GameObject::Create("Bare");
  auto& w = go.AddComponent<DebugIntSlider>();
  int calls = 0;
  w.Init(
      "Bare", [] { return 1; }, [&](int) { ++calls; }, 0, 10);
  w.UpdateValue(true);
  w.UpdateValue(false);
  EXPECT_EQ(log.Count(LogLevel::Error, "DebugIntSlider 'Bare': the slider (m_Slider) is not set"),
            1);
  // With no control to move there is nothing to write, even on a forced refresh.
  EXPECT_EQ(calls, 0);
}

}  // namespace
