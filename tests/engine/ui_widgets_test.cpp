// The canvas controls' reporting rules: sliders clamp, round and report only real changes;
// toggles report only changes; buttons report clicks released over them; text fields report the
// end of an edit made with the keyboard.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/ui.h"
#include "support/fixture.h"

using namespace engine;

namespace {

// Drives the canvas controls with queued pointer, character and key input and checks what they
// store, show and report. A typical test places a control under the fixture's canvas, attaches a
// listener that collects reports, then sends input or calls a setter and compares the collected
// list with the stored value. The input helpers queue an event and step the runtime, so a check
// placed after one sees the input already handled. Listeners are attached after the starting value
// is set, which keeps the set-up out of the list.
class UiWidgetsTest : public testsupport::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    canvas = &CreateCanvas("Canvas");
  }
  // A control with a raycast image, `size` canvas units, centred at `center` (screen pixels).
  template <typename T>
  T& MakeControl(const std::string& name, Vector2 center, Vector2 size = {200, 100}) {
    GameObject& go = CreateUIObject(name, &canvas->transform());
    auto& rt = static_cast<RectTransform&>(go.transform());
    // With both anchors on one point the rect does not stretch with its parent, so sizeDelta is
    // its whole size and anchoredPosition counts from that corner: {300, 300} with {400, 60}
    // covers x 100 to 500.
    rt.anchorMin = rt.anchorMax = {0, 0};
    rt.anchoredPosition = center;
    rt.sizeDelta = size;
    go.AddComponent<Image>();
    return go.AddComponent<T>();
  }
  // Each pointer helper steps one frame, so Press followed by Release spans two frames. A test
  // that needs both in one frame has to queue them itself.
  void Press(Vector2 p) {
    rt->input().QueuePointer({PointerPhase::Down, p.x, p.y});
    Frames(1);
  }
  void MoveTo(Vector2 p) {
    rt->input().QueuePointer({PointerPhase::Move, p.x, p.y});
    Frames(1);
  }
  void Release(Vector2 p) {
    rt->input().QueuePointer({PointerPhase::Up, p.x, p.y});
    Frames(1);
  }
  void Tap(Vector2 p) {
    Press(p);
    Release(p);
  }
  // All characters arrive within a single frame. The plain cast from char suits ASCII only; where
  // char is signed, a byte above 127 would become a huge code.
  void Type(const std::string& ascii) {
    for (char c : ascii) rt->input().QueueChar(uint32_t(c));
    Frames(1);
  }
  // The key goes down and up in separate frames. Inside the class this method's name hides the
  // enum, hence the qualified engine::Key.
  void Key(engine::Key k) {
    rt->input().QueueKey(k, true);
    Frames(1);
    rt->input().QueueKey(k, false);
    Frames(1);
  }
  GameObject* canvas = nullptr;
};

// ---------------------------------------------------------------- slider

struct SliderCase {
  const char* what;
  float min, max;
  bool whole;
  float start;  // set without a report first
  float set;
  // Both the value expected afterwards and, when `reported` is set, the value the listener must
  // receive.
  float stored;
  bool reported;
};

TEST_F(UiWidgetsTest, SliderStoresClampedRoundedValuesAndReportsOnlyChanges) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const SliderCase cases[] = {
      {"inside the range", 0, 10, false, 2, 3.5f, 3.5f, true},
      {"above the maximum", 0, 10, false, 2, 12, 10, true},
      {"below the minimum", 0, 10, false, 2, -4, 0, true},
      {"clamps to the stored value", 0, 10, false, 10, 99, 10, false},
      {"the same value", 0, 10, false, 4, 4, 4, false},
      {"whole numbers round", 0, 10, true, 2, 3.6f, 4, true},
      {"whole numbers round to the stored value", 0, 10, true, 4, 4.4f, 4, false},
      {"whole numbers, ties to even", 0, 10, true, 0, 2.5f, 2, true},
      {"negative range", -5, -1, true, -2, -3.2f, -3, true},
      {"not a number is ignored", 0, 10, false, 2, nan, 2, false},
      {"infinity clamps", 0, 10, false, 2, inf, 10, true},
      {"an inverted range holds the minimum", 5, 1, false, 5, 3, 5, false},
  };
  for (const SliderCase& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject& go = CreateUIObject("Slider", &canvas->transform());
    auto& s = go.AddComponent<Slider>();
    s.SetMinValue(c.min);
    s.SetMaxValue(c.max);
    s.SetWholeNumbers(c.whole);
    // Set after the limits and the mode, so the start is judged by this row's range and not by the
    // one a new slider has.
    s.SetValueWithoutNotify(c.start);
    std::vector<float> reports;
    // Attached only now because changing limits or mode can itself report, as the next test shows.
    s.onValueChanged.AddListener([&](float v) { reports.push_back(v); });
    s.SetValue(c.set);
    EXPECT_EQ(s.value(), c.stored);
    if (c.reported) {
      // Exactly one report, carrying the stored value and not the requested one: setting 12 on
      // 0..10 must report 10.
      EXPECT_EQ(reports, std::vector<float>{c.stored});
    } else {
      EXPECT_TRUE(reports.empty());
    }
  }
}

TEST_F(UiWidgetsTest, SliderLimitsAndModeMoveTheStoredValueIntoThem) {
  GameObject& go = CreateUIObject("Slider", &canvas->transform());
  auto& s = go.AddComponent<Slider>();
  // The maximum is raised first, so that 42.7 is not clamped to the limit a new slider starts
  // with.
  s.SetMaxValue(100);
  s.SetValue(42.7f);
  std::vector<float> reports;
  s.onValueChanged.AddListener([&](float v) { reports.push_back(v); });

  s.SetWholeNumbers(true);  // 42.7 -> 43
  s.SetMaxValue(20);        // 43 -> 20
  s.SetMinValue(5);         // 20 stays
  s.SetMaxValue(20);        // unchanged limit: nothing
  s.SetMinValue(30);        // an inverted range holds the minimum: 30
  EXPECT_EQ(reports, (std::vector<float>{43, 20, 30}));
  EXPECT_EQ(s.value(), 30);
}

// Before rounding, the value is (x - 100) / 400 * 10. At x 200 that is 2.5, a tie that goes to the
// even 2; at x 900 it is 20, which clamps to 10.
TEST_F(UiWidgetsTest, DraggingASliderSetsTheValueFromThePointerAndReportsEachChange) {
  // 0..10 over a bar 400 wide from x 100 to 500.
  auto& s = MakeControl<Slider>("Slider", {300, 300}, {400, 60});
  s.SetMaxValue(10);
  s.SetWholeNumbers(true);
  GameObject& fill = CreateUIObject("Fill", &s.transform());
  s.fillRect = static_cast<RectTransform*>(&fill.transform());
  std::vector<float> reports;
  s.onValueChanged.AddListener([&](float v) { reports.push_back(v); });

  Press({200, 300});   // a quarter: 2.5 -> 2
  MoveTo({210, 300});  // 2.75 -> 3
  MoveTo({212, 300});  // 2.8 -> 3: no change, no report
  MoveTo({900, 300});  // past the end: 10
  Release({900, 300});
  EXPECT_EQ(reports, (std::vector<float>{2, 3, 10}));
  EXPECT_EQ(s.value(), 10);
  // The fill's right anchor is the value's share of the range: 10 of 10 gives 1, and 5 of 10 below
  // gives 0.5.
  EXPECT_FLOAT_EQ(s.fillRect->anchorMax.x, 1.0f);

  s.SetValue(5);
  EXPECT_FLOAT_EQ(s.fillRect->anchorMax.x, 0.5f);
  // Not interactable: a press does nothing.
  s.SetInteractable(false);
  // x 100 is the bar's left end, so an accepted press would have stored 0; the 5 left in place
  // shows it was ignored.
  Press({100, 300});
  Release({100, 300});
  EXPECT_EQ(s.value(), 5);
}

// ---------------------------------------------------------------- toggle and button

TEST_F(UiWidgetsTest, ToggleReportsOnlyChangesWhetherClickedOrSetByCode) {
  auto& t = MakeControl<Toggle>("Toggle", {300, 300});
  GameObject& check = CreateUIObject("Check", &t.transform());
  auto& checkImage = check.AddComponent<Image>();
  t.graphic = &checkImage;
  std::vector<bool> reports;
  t.onValueChanged.AddListener([&](bool v) { reports.push_back(v); });

  t.SetIsOn(false);  // already off
  t.SetIsOn(true);
  t.SetIsOn(true);  // already on
  EXPECT_TRUE(checkImage.enabled());
  Tap({300, 300});  // click: off
  EXPECT_FALSE(checkImage.enabled());
  // Turns it on silently, so the next tap switches it off again and the list gains a single false.
  t.SetIsOnWithoutNotify(true);
  Tap({300, 300});  // click: off
  // The true comes from the first real change by code, and the two falses from the two taps.
  EXPECT_EQ(reports, (std::vector<bool>{true, false, false}));
  EXPECT_FALSE(t.isOn());
}

TEST_F(UiWidgetsTest, AButtonClicksOnlyWhenReleasedOverItAndWhileInteractable) {
  auto& b = MakeControl<Button>("Button", {300, 300});
  int clicks = 0;
  b.onClick.AddListener([&] { ++clicks; });

  Tap({300, 300});
  EXPECT_EQ(clicks, 1);
  // Press on it, slide off, release elsewhere: no click.
  Press({300, 300});
  // The button covers x 200 to 400 and y 250 to 350, so this point is well outside it.
  MoveTo({800, 1000});
  Release({800, 1000});
  EXPECT_EQ(clicks, 1);
  // Press elsewhere, release on it: no click either.
  Press({800, 1000});
  Release({300, 300});
  EXPECT_EQ(clicks, 1);
  // A press and release queued for the same frame (a quick tap) is a click.
  rt->input().QueuePointer({PointerPhase::Down, 300, 300});
  // No frame runs between the two events, so code that looked only at the pointer's state at the
  // end of the frame would miss the tap.
  rt->input().QueuePointer({PointerPhase::Up, 300, 300});
  Frames(1);
  EXPECT_EQ(clicks, 2);
  b.interactable = false;
  Tap({300, 300});
  EXPECT_EQ(clicks, 2);
}

TEST_F(UiWidgetsTest, APressedButtonTintsItsGraphicAndSqueezesThenComesBack) {
  auto& b = MakeControl<Button>("Button", {300, 300});
  b.targetGraphic = b.GetComponent<Image>();
  b.pressedScale = 0.9f;
  Press({300, 300});
  // Checked one frame after the press, so the colour and the squeeze must both be complete by
  // then; a gradual fade would fail here.
  EXPECT_EQ(b.GetComponent<Image>()->tint, b.colors.pressedColor);
  EXPECT_FLOAT_EQ(b.transform().localScale().x, 0.9f);
  Release({300, 300});
  EXPECT_EQ(b.GetComponent<Image>()->tint, b.colors.normalColor);
  EXPECT_FLOAT_EQ(b.transform().localScale().x, 1.0f);
  // Hidden while held: it comes back unsqueezed.
  Press({300, 300});
  // No release is sent and no frame runs before the check, so hiding or showing the button must
  // itself restore the scale.
  b.gameObject().SetActive(false);
  b.gameObject().SetActive(true);
  EXPECT_FLOAT_EQ(b.transform().localScale().x, 1.0f);
}

// ---------------------------------------------------------------- text field

TEST_F(UiWidgetsTest, ATextFieldIsEditedWithTheKeyboardAndReportsTheEndOfTheEdit) {
  auto& f = MakeControl<InputField>("Field", {300, 300});
  GameObject& label = CreateUIObject("Label", &f.transform());
  auto& text = label.AddComponent<Text>();
  f.textComponent = &text;
  f.SetText("7");
  std::vector<std::string> ends;
  f.onEndEdit.AddListener([&](const std::string& s) { ends.push_back(s); });

  Type("12");  // not selected: ignored
  EXPECT_EQ(f.text(), "7");
  Tap({300, 300});
  ASSERT_TRUE(f.isFocused());
  Type("42");
  EXPECT_EQ(f.text(), "742");
  // The caret exists only in the label; f.text() stays without it.
  EXPECT_EQ(text.text, "742|");  // the caret shows while editing
  // The caret moves from 742| to 74|2, Backspace leaves 7|2, and the 9 goes in at the caret to
  // make 792.
  Key(engine::Key::Left);
  Key(engine::Key::Backspace);  // deletes the 4
  Type("9");
  EXPECT_EQ(f.text(), "792");
  EXPECT_TRUE(ends.empty());
  Key(engine::Key::Enter);
  EXPECT_FALSE(f.isFocused());
  EXPECT_EQ(text.text, "792");
  EXPECT_EQ(ends, std::vector<std::string>{"792"});

  // A press anywhere else ends the edit too; Escape restores the text first.
  Tap({300, 300});
  // Typing after the tap appends, so 792 becomes 7925, and the tap outside the field reports it.
  Type("5");
  Tap({900, 1500});
  Tap({300, 300});
  Type("6");
  Key(engine::Key::Escape);
  // The 6 made 79256, but Escape went back to the text this edit began with, so the last entry
  // repeats 7925.
  EXPECT_EQ(ends, (std::vector<std::string>{"792", "7925", "7925"}));
}

// Characters are filtered one at a time, so a bad one is dropped and the rest kept. The integer
// field loses the letter, the second minus and the point; the decimal field keeps its first point
// and loses the second.
TEST_F(UiWidgetsTest, NumberFieldsAcceptOnlyWhatCanBeANumber) {
  struct Case {
    InputField::ContentType type;
    const char* typed;
    const char* kept;
  };
  const Case cases[] = {
      {InputField::ContentType::IntegerNumber, "-1a2-.3", "-123"},
      {InputField::ContentType::DecimalNumber, "-1.5.2x", "-1.52"},
      {InputField::ContentType::Standard, "a b\t", "a b"},  // no control characters
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    auto& f = MakeControl<InputField>("Field", {300, 300});
    f.contentType = c.type;
    f.ActivateInputField();
    Type(c.typed);
    EXPECT_EQ(f.text(), c.kept);
    f.DeactivateInputField();
    // Each row puts its field at the same spot, so the old one is removed and a frame run before
    // the next is made.
    Runtime::Current().Destroy(f.gameObject());
    Frames(1);
  }
}

TEST_F(UiWidgetsTest, HidingAFieldThatIsBeingEditedEndsTheEdit) {
  auto& f = MakeControl<InputField>("Field", {300, 300});
  f.characterLimit = 3;
  std::vector<std::string> ends;
  f.onEndEdit.AddListener([&](const std::string& s) { ends.push_back(s); });
  Tap({300, 300});
  Type("abcdef");
  // No frame runs before the check, so the edit must end, and be reported, within this call. The
  // limit of 3 has already cut the typed text to abc.
  f.gameObject().SetActive(false);
  EXPECT_EQ(ends, std::vector<std::string>{"abc"});
  Type("x");  // nothing is selected any more
  EXPECT_EQ(f.text(), "abc");
}

}  // namespace
