// The debug panel's widget templates: flat, high-contrast controls sized for a finger on a phone
// in portrait (rows of 80 to 88 canvas units, labels of 38 to 40 units), laid out by the panel's
// groups. Buttons are orange, number fields cream, sliders blue on a dark track.

#include <memory>

#include "content/debug/debug_panel.h"
#include "content/screens/screen_art.h"
#include "game/debug/debug_param.h"
#include "game/debug/debug_widgets.h"

namespace content {

using namespace engine;
using UIType = game::DebugParam::UIType;

namespace {

constexpr float kRowHeight = 80.0f;
constexpr float kButtonHeight = 88.0f;
constexpr float kButtonWidth = 330.0f;  // in a row; a column stretches buttons across
constexpr float kSpaceHeight = 20.0f;
constexpr float kLabelHeight = 46.0f;
constexpr float kFieldWidth = 180.0f;
constexpr float kHandleSize = 64.0f;
constexpr float kBoxSize = 60.0f;
constexpr float kFontSize = 40.0f;

const Color kLabel(1.0f, 1.0f, 1.0f, 1.0f);
const Color kButtonFace(0.96f, 0.55f, 0.2f, 1.0f);
const Color kButtonLip(0.72f, 0.36f, 0.1f, 1.0f);
const Color kButtonInk(0.36f, 0.16f, 0.03f, 1.0f);
const Color kTrack(0.3f, 0.33f, 0.45f, 1.0f);
const Color kFill(0.35f, 0.7f, 1.0f, 1.0f);
const Color kField(1.0f, 0.96f, 0.82f, 1.0f);
const Color kFieldInk(0.12f, 0.1f, 0.2f, 1.0f);
const Color kHint(0.55f, 0.52f, 0.5f, 1.0f);
const Color kToggleOff(0.42f, 0.44f, 0.52f, 1.0f);
const Color kToggleOn(0.3f, 0.8f, 0.45f, 1.0f);
const Color kCard(0.14f, 0.17f, 0.3f, 0.55f);

// The cast is unchecked, so the object's transform must really be a RectTransform, as it is for
// what CreateUIObject makes here; a plain Transform would be undefined behaviour.
RectTransform& Rect(GameObject& go) { return static_cast<RectTransform&>(go.transform()); }

// A see-through rectangle over the whole object, so a finger anywhere on the row hits it.
Image& HitArea(GameObject& go) {
  auto& img = go.AddComponent<Image>();
  img.color = Color(1, 1, 1, 0);
  return img;
}

// For parts that are only seen: with raycastTarget off they leave the pointer to the hit area or
// face beneath. A caller that wants hits must turn it on again, as the column card does.
Image& Plain(GameObject& go, const Color& color) {
  auto& img = go.AddComponent<Image>();
  img.color = color;
  img.raycastTarget = false;
  return img;
}

Text& Label(GameObject& go, const Color& color, TextAnchor alignment, float size = kFontSize) {
  auto& t = go.AddComponent<Text>();
  t.color = color;
  t.alignment = alignment;
  t.fontSize = size;
  return t;
}

// Equal minimum and preferred heights keep a layout group from squeezing the element below its
// finger size. No minimum width is set; flexibleWidth 0 keeps an element at its preferred width,
// while 1 lets it take a share of what is left over.
LayoutElement& Sizes(GameObject& go, float preferredWidth, float height, float flexibleWidth) {
  auto& e = go.AddComponent<LayoutElement>();
  e.m_preferredWidth = preferredWidth;
  e.m_minHeight = e.m_preferredHeight = height;
  e.m_flexibleWidth = flexibleWidth;
  return e;
}

// Painted when first drawn: a run that never opens the panel never paints them.
const std::shared_ptr<Sprite>& HandleSprite() {
  // The static sprite is painted on the first call and shared by later handles. Corner radius 46
  // on a 92-unit square gives a full circle; the translucent dark disc is drawn first, offset by
  // 4, so the white one leaves a thin crescent of it showing as a shadow.
  static const auto s = PaintedSprite(96, 96, [](Picture& p) {
    p.FillRoundedRect({2, 0, 92, 92}, 46, Color(0.1f, 0.12f, 0.2f, 0.35f),
                      Color(0.1f, 0.12f, 0.2f, 0.35f));
    p.FillRoundedRect({2, 4, 92, 92}, 46, Color(1, 1, 1), Color(0.86f, 0.88f, 0.94f));
  });
  return s;
}

const std::shared_ptr<Sprite>& CheckSprite() {
  static const auto s = PaintedSprite(64, 64, [](Picture& p) {
    p.FillRoundedRect({0, 0, 64, 64}, 14, Color(1, 1, 1), Color(0.92f, 0.95f, 0.92f));
  });
  return s;
}

GameObject& SpaceElement(Transform* parent) {
  GameObject& go = CreateUIObject("Space", parent);
  Rect(go).sizeDelta = {0.0f, kSpaceHeight};
  // Upright in a column, it fills what a row leaves over.
  Sizes(go, 0.0f, kSpaceHeight, 1.0f);
  return go;
}

GameObject& ButtonElement(Transform* parent) {
  GameObject& go = CreateUIObject("DebugButton", parent);
  Rect(go).sizeDelta = {kButtonWidth, kButtonHeight};
  Sizes(go, kButtonWidth, kButtonHeight, 0.0f);
  auto& face = go.AddComponent<Image>();
  face.color = kButtonFace;
  auto& button = go.AddComponent<Button>();
  button.targetGraphic = &face;
  GameObject& lip = CreateUIObject("Lip", &go.transform());
  // Anchored along the bottom edge with its pivot there too, the lip spans whatever width the
  // layout gives the button and rises 8 units into the face.
  Rect(lip).SetAnchors({0, 0}, {1, 0});
  Rect(lip).pivot = {0.5f, 0.0f};
  Rect(lip).sizeDelta = {0.0f, 8.0f};
  Plain(lip, kButtonLip);
  GameObject& text = CreateUIObject("Label", &go.transform());
  Rect(text).Stretch();
  // Raised 3 units, close to half the 8-unit lip, so the text looks centred on the face that
  // remains above it.
  Rect(text).anchoredPosition = {0.0f, 3.0f};
  Text& label = Label(text, kLabel, TextAnchor::MiddleCenter);
  label.outlineColor = kButtonInk;
  label.outlineWidth = 3.0f;
  auto& widget = go.AddComponent<game::DebugButton>();
  widget.m_Text = &label;
  widget.m_Button = &button;
  return go;
}

GameObject& ToggleElement(Transform* parent) {
  GameObject& go = CreateUIObject("DebugToggle", parent);
  Rect(go).sizeDelta = {420.0f, kRowHeight};
  Sizes(go, 420.0f, kRowHeight, 1.0f);
  HitArea(go);
  auto& toggle = go.AddComponent<Toggle>();
  GameObject& box = CreateUIObject("Box", &go.transform());
  Rect(box).SetAnchors({0, 0.5f}, {0, 0.5f});
  Rect(box).pivot = {0.0f, 0.5f};
  Rect(box).sizeDelta = {kBoxSize, kBoxSize};
  // One image serves twice: as the Toggle's target graphic, and as the image the widget is given
  // along with the off and on colours. It starts in the off colour.
  Image& boxImage = Plain(box, kToggleOff);
  toggle.targetGraphic = &boxImage;
  GameObject& check = CreateUIObject("Check", &box.transform());
  Rect(check).sizeDelta = {kBoxSize * 0.5f, kBoxSize * 0.5f};
  Image& checkImage = Plain(check, Color::White());
  checkImage.sprite = CheckSprite();
  toggle.graphic = &checkImage;
  GameObject& text = CreateUIObject("Label", &go.transform());
  Rect(text).Stretch();
  // Leaves room for the 60-unit box plus a 24-unit gap. The width shrinks by 84 and the centre
  // moves right by half of that, 42, so the whole cut falls on the left: in a 420-unit row the
  // text runs from 84 to 420.
  Rect(text).sizeDelta = {-(kBoxSize + 24.0f), 0.0f};
  Rect(text).anchoredPosition = {(kBoxSize + 24.0f) * 0.5f, 0.0f};
  Text& label = Label(text, kLabel, TextAnchor::MiddleLeft);
  auto& widget = go.AddComponent<game::DebugToggle>();
  widget.m_Text = &label;
  widget.m_Toggle = &toggle;
  widget.m_Image = &boxImage;
  widget.m_OffColor = kToggleOff;
  widget.m_OnColor = kToggleOn;
  return go;
}

// The label "<title>: <value>" over a row of the slider and its number field.
template <typename Widget>
GameObject& SliderElement(Transform* parent, const char* name, InputField::ContentType content) {
  // Widget needs m_Text, m_Slider and m_InputField members of matching types, since they are set
  // by name at the end; the int and float sliders differ here only in widget, name and content
  // type.
  GameObject& go = CreateUIObject(name, parent);
  const float height = kLabelHeight + kRowHeight;
  Rect(go).sizeDelta = {560.0f, height};
  Sizes(go, 560.0f, height, 1.0f);

  GameObject& text = CreateUIObject("Label", &go.transform());
  // The label hangs from the top edge and the row stands on the bottom one. With 46 + 80 = 126
  // units of height they meet without overlapping; a taller element would open a gap between them.
  Rect(text).SetAnchors({0, 1}, {1, 1});
  Rect(text).pivot = {0.5f, 1.0f};
  Rect(text).sizeDelta = {0.0f, kLabelHeight};
  Text& label = Label(text, kLabel, TextAnchor::MiddleLeft, kFontSize - 2.0f);

  GameObject& row = CreateUIObject("Row", &go.transform());
  Rect(row).SetAnchors({0, 0}, {1, 0});
  Rect(row).pivot = {0.5f, 0.0f};
  Rect(row).sizeDelta = {0.0f, kRowHeight};

  constexpr float kGap = 20.0f;
  GameObject& sliderObject = CreateUIObject("Slider", &row.transform());
  Rect(sliderObject).Stretch();
  // Gives up 180 + 20 = 200 units on the right to the field and the gap, moving the centre left by
  // 100 to keep the left edge in place. At a width of 560 the slider covers 0 to 360 and the field
  // 380 to 560.
  Rect(sliderObject).sizeDelta = {-(kFieldWidth + kGap), 0.0f};
  Rect(sliderObject).anchoredPosition = {-(kFieldWidth + kGap) * 0.5f, 0.0f};
  HitArea(sliderObject);
  auto& slider = sliderObject.AddComponent<Slider>();
  // The track, the fill and the handle's travel are inset by half a handle, so the handle stays
  // on the control at both ends and sits where the finger is.
  GameObject& track = CreateUIObject("Track", &sliderObject.transform());
  Rect(track).SetAnchors({0, 0.5f}, {1, 0.5f});
  // For a 360-unit slider the track is 296 wide, from 32 to 328, so a 64-unit handle centred at
  // either end reaches exactly 0 or 360.
  Rect(track).sizeDelta = {-kHandleSize, 16.0f};
  Plain(track, kTrack);
  GameObject& fillArea = CreateUIObject("Fill Area", &sliderObject.transform());
  Rect(fillArea).SetAnchors({0, 0.5f}, {1, 0.5f});
  Rect(fillArea).sizeDelta = {-kHandleSize, 16.0f};
  GameObject& fill = CreateUIObject("Fill", &fillArea.transform());
  Rect(fill).Stretch();
  Plain(fill, kFill);
  slider.fillRect = &Rect(fill);
  GameObject& handleArea = CreateUIObject("Handle Slide Area", &sliderObject.transform());
  Rect(handleArea).Stretch();
  Rect(handleArea).sizeDelta = {-kHandleSize, 0.0f};
  GameObject& handle = CreateUIObject("Handle", &handleArea.transform());
  Rect(handle).sizeDelta = {kHandleSize, 0.0f};
  Image& handleImage = Plain(handle, Color::White());
  handleImage.sprite = HandleSprite();
  // Keeps the square sprite round whatever height the handle's rect ends up with.
  handleImage.preserveAspect = true;
  slider.handleRect = &Rect(handle);
  slider.targetGraphic = &handleImage;

  GameObject& fieldObject = CreateUIObject("InputField", &row.transform());
  Rect(fieldObject).SetAnchors({1, 0}, {1, 1});
  Rect(fieldObject).pivot = {1.0f, 0.5f};
  // Stretched between the row's top and bottom, then cut by 8: a field 72 units tall, with 4 units
  // free above and below.
  Rect(fieldObject).sizeDelta = {kFieldWidth, -8.0f};
  auto& fieldImage = fieldObject.AddComponent<Image>();
  fieldImage.color = kField;
  auto& field = fieldObject.AddComponent<InputField>();
  field.targetGraphic = &fieldImage;
  field.contentType = content;
  field.characterLimit = 10;
  GameObject& fieldText = CreateUIObject("Text", &fieldObject.transform());
  Rect(fieldText).Stretch();
  Rect(fieldText).sizeDelta = {-20.0f, 0.0f};
  field.textComponent = &Label(fieldText, kFieldInk, TextAnchor::MiddleCenter, kFontSize - 2.0f);
  GameObject& hint = CreateUIObject("Placeholder", &fieldObject.transform());
  Rect(hint).Stretch();
  Text& hintText = Label(hint, kHint, TextAnchor::MiddleCenter, kFontSize - 6.0f);
  hintText.text = "type";
  field.placeholder = &hintText;

  auto& widget = go.AddComponent<Widget>();
  widget.m_Text = &label;
  widget.m_Slider = &slider;
  widget.m_InputField = &field;
  return go;
}

template <typename Group>
Group& GroupElement(Transform* parent, const char* name) {
  // The group starts at zero size with default settings; each caller sets its own spacing on the
  // returned reference, then hands back the group's object.
  GameObject& go = CreateUIObject(name, parent);
  Rect(go).sizeDelta = {0.0f, 0.0f};
  auto& group = go.AddComponent<Group>();
  return group;
}

game::DebugParam MakeDebugParam() {
  game::DebugParam param;
  // Captures param by reference, which works because add is called only before this function
  // returns. The stored builders capture nothing, so they can run long after it. No element is
  // built here: an entry holds just a key, a name and a function.
  auto add = [&param](UIType key, const char* name, std::function<GameObject&(Transform*)> build) {
    param.m_UIDatas.push_back({key, Template{name, std::move(build)}});
  };
  // The explicit return type matters: without it the lambda would deduce GameObject by value,
  // which does not fit a function that returns GameObject&.
  add(UIType::Space, "DebugSpace", [](Transform* p) -> GameObject& { return SpaceElement(p); });
  add(UIType::Button, "DebugButton", [](Transform* p) -> GameObject& { return ButtonElement(p); });
  add(UIType::Toggle, "DebugToggle", [](Transform* p) -> GameObject& { return ToggleElement(p); });
  add(UIType::IntSlider, "DebugIntSlider", [](Transform* p) -> GameObject& {
    return SliderElement<game::DebugIntSlider>(p, "DebugIntSlider",
                                               InputField::ContentType::IntegerNumber);
  });
  add(UIType::FloatSlider, "DebugFloatSlider", [](Transform* p) -> GameObject& {
    return SliderElement<game::DebugFloatSlider>(p, "DebugFloatSlider",
                                                 InputField::ContentType::DecimalNumber);
  });
  // A row: each part at its own width, what is flexible sharing the rest.
  add(UIType::HorizontalLayoutGroup, "DebugRow", [](Transform* p) -> GameObject& {
    auto& g = GroupElement<HorizontalLayoutGroup>(p, "Row");
    g.spacing = 16.0f;
    g.childAlignment = TextAnchor::MiddleLeft;
    g.childForceExpandWidth = false;
    g.childForceExpandHeight = false;
    return g.gameObject();
  });
  // A column on a faint card: everything in it as wide as the column.
  add(UIType::VerticalLayoutGroup, "DebugColumn", [](Transform* p) -> GameObject& {
    auto& g = GroupElement<VerticalLayoutGroup>(p, "Column");
    g.padding = {18.0f, 18.0f, 18.0f, 18.0f};
    g.spacing = 12.0f;
    g.childForceExpandHeight = false;
    // The card takes the pointer: a drag that starts between the controls belongs to the page
    // (and so to the scroll view that holds it), not to the background.
    Plain(g.gameObject(), kCard).raycastTarget = true;
    return g.gameObject();
  });
  add(UIType::GridLayoutGroup, "DebugGrid", [](Transform* p) -> GameObject& {
    auto& g = GroupElement<GridLayoutGroup>(p, "Grid");
    g.cellSize = {kButtonWidth, kButtonHeight};
    g.spacing = {16.0f, 12.0f};
    return g.gameObject();
  });
  return param;
}

}  // namespace

std::shared_ptr<game::DebugParam> DebugParamAsset() {
  // Built on the first call, with later callers sharing the same object, so a change made through
  // one pointer is seen through the others.
  static const auto asset = std::make_shared<game::DebugParam>(MakeDebugParam());
  return asset;
}

}  // namespace content
