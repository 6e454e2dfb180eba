// Scroll views and the pointer: a drag scrolls the content and presses nothing, a tap still
// presses, the wheel scrolls the view under the cursor, the content stops at its ends, what is
// scrolled out of the view cannot be touched, and a slider keeps the drags along its axis.
// Also the hand-over of a text field being edited to a platform's own text input.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/ui.h"
#include "support/fixture.h"

using namespace engine;

namespace {

RectTransform& RectOf(GameObject& go) { return static_cast<RectTransform&>(go.transform()); }

// The default screen: 1080 x 1920 at 420 dpi, so the canvas is in screen pixels and a drag
// begins beyond 42 pixels.
class UiScrollTest : public testsupport::RuntimeTest {
 protected:
  static constexpr float kThreshold = 42.0f;

  void SetUp() override {
    RuntimeTest::SetUp();
    canvas = &CreateCanvas("Canvas");
    // Behind the view, a full-screen button catches what the view lets through.
    GameObject& back = CreateUIObject("Behind", &canvas->transform());
    RectOf(back).Stretch();
    back.AddComponent<Image>();
    behind = &back.AddComponent<Button>();
    behind->onClick.AddListener([this] { ++behindClicks; });

    // The view: 600 x 400 centred on the screen (x 240..840, y 760..1160), with a background
    // that takes the finger where the content has nothing.
    GameObject& v = CreateUIObject("View", &canvas->transform());
    RectOf(v).anchoredPosition = {540, 960};
    RectOf(v).anchorMin = RectOf(v).anchorMax = {0, 0};
    RectOf(v).sizeDelta = {600, 400};
    v.AddComponent<Image>();
    view = &v.AddComponent<ScrollRect>();

    // Content 1000 high, its top at the view's top: it scrolls 600.
    GameObject& c = CreateUIObject("Content", &v.transform());
    content = &RectOf(c);
    content->SetAnchors({0, 1}, {1, 1});
    content->pivot = {0.5f, 1.0f};
    content->sizeDelta = {0, 1000};
    view->content = content;

    // A button filling the content's top 300 (y 860..1160 before any scroll).
    button = &Child<Button>("Button", c, 0, 300);
    button->targetGraphic = button->GetComponent<Image>();
    button->onClick.AddListener([this] { ++clicks; });
  }

  // A control with an image under `parent`, `height` high, `top` below the parent's top.
  template <typename T>
  T& Child(const std::string& name, GameObject& parent, float top, float height) {
    GameObject& go = CreateUIObject(name, &parent.transform());
    RectOf(go).SetAnchors({0, 1}, {1, 1});
    RectOf(go).pivot = {0.5f, 1.0f};
    RectOf(go).sizeDelta = {0, height};
    RectOf(go).anchoredPosition = {0, -top};
    go.AddComponent<Image>();
    return go.AddComponent<T>();
  }

  void Pointer(PointerPhase phase, Vector2 p) {
    rt->input().QueuePointer({phase, p.x, p.y});
    Frames(1);
  }
  void Drag(Vector2 from, std::initializer_list<Vector2> through) {
    Pointer(PointerPhase::Down, from);
    for (Vector2 p : through) Pointer(PointerPhase::Move, p);
    Pointer(PointerPhase::Up, *(through.end() - 1));
  }

  GameObject* canvas = nullptr;
  ScrollRect* view = nullptr;
  RectTransform* content = nullptr;
  Button* button = nullptr;
  Button* behind = nullptr;
  int clicks = 0;
  int behindClicks = 0;
};

TEST_F(UiScrollTest, ADragScrollsTheContentAndPressesNothing) {
  Pointer(PointerPhase::Down, {540, 900});
  EXPECT_TRUE(button->isPressed());
  Pointer(PointerPhase::Move, {540, 900 + kThreshold - 2});  // not yet a drag
  EXPECT_TRUE(button->isPressed());
  EXPECT_FLOAT_EQ(view->scrollOffset(), 0.0f);
  Pointer(PointerPhase::Move, {540, 960});  // a drag: the button lets go, untinted
  EXPECT_FALSE(button->isPressed());
  EXPECT_TRUE(view->isDragging());
  EXPECT_EQ(button->GetComponent<Image>()->tint, button->colors.normalColor);
  EXPECT_TRUE(rt->System<PointerRouter>().pointerOverControl());
  // The content follows the finger from where the drag began, without a jump.
  EXPECT_FLOAT_EQ(view->scrollOffset(), 0.0f);
  Pointer(PointerPhase::Move, {540, 1000});
  EXPECT_FLOAT_EQ(view->scrollOffset(), 40.0f);
  // Released over the button, which moved up with the content: still no click.
  ASSERT_TRUE(RectOf(button->gameObject()).screenRect().Contains({540, 1000}));
  Pointer(PointerPhase::Up, {540, 1000});
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(behindClicks, 0);
  EXPECT_FALSE(view->isDragging());
  EXPECT_FLOAT_EQ(view->scrollOffset(), 40.0f);
  // Moving the finger down brings the content back toward its top.
  Drag({540, 1000}, {{540, 950}, {540, 930}});
  EXPECT_FLOAT_EQ(view->scrollOffset(), 20.0f);
  EXPECT_EQ(clicks, 0);
}

TEST_F(UiScrollTest, ATapInsideTheViewStillPressesItsControl) {
  // A tap, and a press that wobbles less than the threshold, are clicks.
  Drag({540, 900}, {{540, 900}});
  Drag({540, 900}, {{560, 900 + kThreshold - 10}, {530, 905}});
  EXPECT_EQ(clicks, 2);
  EXPECT_FLOAT_EQ(view->scrollOffset(), 0.0f);
  // A drag that starts outside the view is nothing to it: what it pressed there still clicks.
  Drag({540, 500}, {{540, 600}, {540, 700}});
  EXPECT_FLOAT_EQ(view->scrollOffset(), 0.0f);
  EXPECT_EQ(behindClicks, 1);
  // A drag on the view's own background scrolls it too.
  Drag({540, 780}, {{540, 830}, {540, 880}});
  EXPECT_FLOAT_EQ(view->scrollOffset(), 50.0f);
  EXPECT_EQ(clicks, 2);
}

TEST_F(UiScrollTest, TheWheelScrollsTheViewUnderTheCursor) {
  view->wheelStep = 100.0f;
  // Turned toward the user: further down the content.
  rt->input().QueueScroll(540, 960, 0, -2);
  Frames(1);
  EXPECT_FLOAT_EQ(view->scrollOffset(), 200.0f);
  rt->input().QueueScroll(540, 960, 0, 0.5f);
  Frames(1);
  EXPECT_FLOAT_EQ(view->scrollOffset(), 150.0f);
  // Elsewhere the wheel scrolls nothing, and one frame's turn is not felt again the next.
  rt->input().QueueScroll(100, 100, 0, -3);
  Frames(2);
  EXPECT_FLOAT_EQ(view->scrollOffset(), 150.0f);
  EXPECT_EQ(clicks + behindClicks, 0);
}

TEST_F(UiScrollTest, TheContentStopsAtItsEnds) {
  struct Case {
    const char* what;
    float contentHeight;
    float wheel;  // notches, from the top
    float dragUp;
    float offset;
  };
  const Case cases[] = {
      {"dragged far up: the bottom of the content meets the bottom of the view", 1000, 0, 2000,
       600},
      {"wheeled past the top", 1000, 3, 0, 0},
      {"wheeled past the bottom", 1000, -100, 0, 600},
      {"content shorter than the view stays at the top", 300, -5, 300, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    view->SetScrollOffset(0.0f);
    content->sizeDelta.y = c.contentHeight;
    Frames(1);
    if (c.wheel != 0.0f) {
      rt->input().QueueScroll(540, 960, 0, c.wheel);
      Frames(1);
    }
    if (c.dragUp != 0.0f) {
      Drag({540, 800}, {{540, 800 + kThreshold + 1}, {540, 800 + kThreshold + 1 + c.dragUp}});
    }
    EXPECT_FLOAT_EQ(view->scrollOffset(), c.offset);
    EXPECT_FLOAT_EQ(view->maxScrollOffset(), std::max(0.0f, c.contentHeight - 400.0f));
  }
  // Content that shrinks while scrolled is brought back within its ends by the frame's end.
  content->sizeDelta.y = 1000;
  view->SetScrollOffset(550.0f);
  content->sizeDelta.y = 700;
  Frames(1);
  EXPECT_FLOAT_EQ(view->scrollOffset(), 300.0f);
  view->SetScrollOffset(-10.0f);
  EXPECT_FLOAT_EQ(view->scrollOffset(), 0.0f);
}

// The frame's end holds the content within its ends whatever changed since frames that found it
// there: the view itself, or the canvas it lies on.
TEST_F(UiScrollTest, ContentAtRestIsHeldWithinItsEndsWhenTheViewOrTheScreenChanges) {
  view->SetScrollOffset(600.0f);
  Frames(3);
  EXPECT_FLOAT_EQ(view->scrollOffset(), 600.0f);
  RectOf(view->gameObject()).sizeDelta.y = 800;  // the content now scrolls only 200
  Frames(1);
  EXPECT_FLOAT_EQ(view->scrollOffset(), 200.0f);
  Frames(2);
  EXPECT_FLOAT_EQ(view->scrollOffset(), 200.0f);
  // Half the screen: the canvas halves its scale, and the offset in canvas units stays.
  rt->screen().SetResolution(540, 960);
  Frames(1);
  EXPECT_FLOAT_EQ(view->scrollOffset(), 200.0f);
  RectOf(view->gameObject()).sizeDelta.y = 1000;  // as tall as the content: nothing to scroll
  Frames(1);
  EXPECT_FLOAT_EQ(view->scrollOffset(), 0.0f);
}

TEST_F(UiScrollTest, WhatIsScrolledOutOfTheViewCannotBeTouched) {
  view->SetScrollOffset(200.0f);  // the button is now at y 1060..1360; the view ends at 1160
  // Above the view, where the button has gone, the press reaches what lies beneath.
  Drag({540, 1250}, {{540, 1250}});
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(behindClicks, 1);
  // Inside the view the button still takes it.
  Drag({540, 1100}, {{540, 1100}});
  EXPECT_EQ(clicks, 1);
  // A view hidden away clips everything under it to nothing.
  RectOf(view->gameObject()).sizeDelta = {600, 0};
  Drag({540, 960}, {{540, 960}});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(behindClicks, 2);
}

TEST_F(UiScrollTest, ASliderKeepsDragsAlongItsAxisAndGivesTheOthersToTheView) {
  GameObject& c = content->gameObject();
  auto& slider = Child<Slider>("Slider", c, 300, 100);  // y 760..860, x 240..840
  std::vector<float> values;
  slider.onValueChanged.AddListener([&](float v) { values.push_back(v); });
  slider.SetValueWithoutNotify(0.5f);
  // Along the slider: the value follows, the view stays.
  Drag({540, 810}, {{600, 815}, {690, 815}});
  EXPECT_FLOAT_EQ(slider.value(), 0.75f);
  EXPECT_FLOAT_EQ(view->scrollOffset(), 0.0f);
  // Across it: the view scrolls, and the value goes back to where it was before the press.
  values.clear();
  Drag({390, 810}, {{392, 860}, {392, 900}});
  EXPECT_FLOAT_EQ(view->scrollOffset(), 40.0f);
  EXPECT_FLOAT_EQ(slider.value(), 0.75f);
  ASSERT_FALSE(values.empty());
  EXPECT_FLOAT_EQ(values.back(), 0.75f);
  EXPECT_FALSE(slider.isPressed());
}

// ---------------------------------------------------------------- text fields and the platform

TEST_F(UiScrollTest, AFieldBeingEditedTellsThePlatformWhereItIsAndTakesItsText) {
  auto& field = Child<InputField>("Field", content->gameObject(), 320, 80);  // y 760..840
  field.contentType = InputField::ContentType::DecimalNumber;
  std::vector<std::string> changes, ends;
  field.onValueChanged.AddListener([&](const std::string& s) { changes.push_back(s); });
  field.onEndEdit.AddListener([&](const std::string& s) { ends.push_back(s); });
  const TextEdit& edit = rt->input().textEdit();

  Pointer(PointerPhase::Down, {540, 800});
  EXPECT_TRUE(edit.armed);  // a release over it will begin an edit
  EXPECT_EQ(edit.armedKind, TextEdit::Kind::Decimal);
  EXPECT_EQ(edit.armedRect, RectOf(field.gameObject()).screenRect());
  EXPECT_EQ(edit.id, 0);
  Pointer(PointerPhase::Up, {540, 800});
  EXPECT_FALSE(edit.armed);
  ASSERT_TRUE(field.isFocused());
  ASSERT_NE(edit.id, 0);
  EXPECT_EQ(edit.kind, TextEdit::Kind::Decimal);
  EXPECT_EQ(edit.rect, (Rect{240, 760, 600, 80}));
  const int id = edit.id;

  // The platform's input hands over its whole text; it goes through the field's checks, and the
  // caret stays after the characters it followed.
  rt->input().QueueEditText(id, "1a2.5.", 3);
  Frames(1);
  EXPECT_EQ(field.text(), "12.5");
  EXPECT_EQ(field.caretPosition(), 2);
  EXPECT_EQ(edit.text, "12.5");
  EXPECT_EQ(changes, std::vector<std::string>{"12.5"});
  // Typed keys still work alongside.
  rt->input().QueueChar('0');
  Frames(1);
  EXPECT_EQ(edit.text, "120.5");

  // The field scrolls up by 30: the platform hears where it went after the frame.
  rt->input().QueueScroll(540, 960, 0, -0.25f);
  Frames(1);
  EXPECT_FLOAT_EQ(edit.rect.y, 760.0f + 30.0f);

  // Word from an edit that is over changes nothing; the end of this one ends the field's edit.
  rt->input().QueueEditText(id + 7, "999", 3);
  rt->input().QueueEditEnd(id + 7);
  Frames(1);
  EXPECT_TRUE(field.isFocused());
  EXPECT_EQ(field.text(), "120.5");
  rt->input().QueueEditEnd(id);
  Frames(1);
  EXPECT_FALSE(field.isFocused());
  EXPECT_EQ(ends, std::vector<std::string>{"120.5"});
  EXPECT_EQ(edit.id, 0);

  // The next edit has another number, and a press elsewhere ends it as before.
  Drag({540, 800}, {{540, 800}});
  ASSERT_TRUE(field.isFocused());
  EXPECT_NE(edit.id, id);
  EXPECT_NE(edit.id, 0);
  Drag({100, 100}, {{100, 100}});
  EXPECT_FALSE(field.isFocused());
  EXPECT_EQ(edit.id, 0);
  EXPECT_EQ(ends.size(), 2u);
}

TEST_F(UiScrollTest, AFieldPressedToScrollIsNotEdited) {
  auto& field = Child<InputField>("Field", content->gameObject(), 320, 80);  // y 760..840
  Drag({540, 800}, {{540, 860}, {540, 900}});
  EXPECT_FALSE(field.isFocused());
  EXPECT_FALSE(rt->input().textEdit().armed);
  EXPECT_EQ(rt->input().textEdit().id, 0);
  EXPECT_FLOAT_EQ(view->scrollOffset(), 40.0f);
}

}  // namespace
