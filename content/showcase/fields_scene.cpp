// "ShowcaseFields": a scroll view of number fields and a button, for trying the canvas's text
// fields and scrolling by hand and in the browser tests. See showcase.h.

#include <string>
#include <vector>

#include "content/showcase/showcase.h"
#include "engine/engine.h"

namespace content {

using engine::Color;
using engine::GameObject;
using engine::RectTransform;

namespace {

constexpr int kFieldCount = 12;
constexpr float kRowHeight = 170.0f;

RectTransform& RectOf(GameObject& go) { return static_cast<RectTransform&>(go.transform()); }

engine::Text& AddLabel(GameObject& go, const std::string& text, float size, const Color& color) {
  auto& t = go.AddComponent<engine::Text>();
  t.text = text;
  t.fontSize = size;
  t.color = color;
  return t;
}

// Logs where every field lies on the screen once the layout has placed them (its first frame),
// so that tests can find them whatever the screen.
class FieldPlaces : public engine::Behaviour {
 public:
  std::vector<engine::Ref<engine::InputField>> fields;
  void Start() override {
    for (const auto& ref : fields) {
      const engine::InputField* f = ref.get();
      if (!f) continue;
      auto* rt = dynamic_cast<const RectTransform*>(&f->transform());
      if (!rt) continue;
      engine::Rect r = rt->screenRect();
      engine::Log::Info(engine::Format("Field {0} at {1} {2} {3} {4}", f->gameObject().name(),
                                       int(r.x), int(r.y), int(r.width), int(r.height)));
    }
  }
};

engine::InputField& MakeField(GameObject& row, const std::string& name) {
  GameObject& go = engine::CreateUIObject(name, &row.transform());
  RectOf(go).SetAnchors({0.45f, 0.1f}, {0.97f, 0.9f});
  RectOf(go).sizeDelta = {0, 0};
  auto& back = go.AddComponent<engine::Image>();
  back.color = Color(0.96f, 0.97f, 1.0f);
  auto& field = go.AddComponent<engine::InputField>();
  field.targetGraphic = &back;
  field.contentType = engine::InputField::ContentType::DecimalNumber;
  GameObject& text = engine::CreateUIObject("Text", &go.transform());
  RectOf(text).Stretch();
  auto& label = AddLabel(text, "", 70.0f, Color(0.1f, 0.12f, 0.2f));
  field.textComponent = &label;
  field.SetTextWithoutNotify("0");
  // What the field reports, for the trace.
  field.onValueChanged.AddListener(
      [name](const std::string& s) { engine::Log::Info("Field " + name + " changed to " + s); });
  field.onEndEdit.AddListener(
      [name](const std::string& s) { engine::Log::Info("Field " + name + " ended at " + s); });
  return field;
}

}  // namespace

void BuildShowcaseFieldsScene(engine::Runtime&) {
  GameObject& canvas = engine::CreateCanvas("Canvas");
  auto& places = canvas.AddComponent<FieldPlaces>();

  GameObject& title = engine::CreateUIObject("Title", &canvas.transform());
  RectOf(title).SetAnchors({0, 1}, {1, 1});
  RectOf(title).pivot = {0.5f, 1.0f};
  RectOf(title).sizeDelta = {0, 200};
  AddLabel(title, "Fields", 100.0f, Color(1, 1, 1));

  // The view: most of the screen below the title; its content is taller, so it scrolls.
  GameObject& view = engine::CreateUIObject("View", &canvas.transform());
  RectOf(view).SetAnchors({0.05f, 0.05f}, {0.95f, 0.88f});
  RectOf(view).sizeDelta = {0, 0};
  view.AddComponent<engine::Image>().color = Color(0.16f, 0.2f, 0.32f);
  auto& scroll = view.AddComponent<engine::ScrollRect>();

  GameObject& content = engine::CreateUIObject("Content", &view.transform());
  RectOf(content).SetAnchors({0, 1}, {1, 1});
  RectOf(content).pivot = {0.5f, 1.0f};
  RectOf(content).sizeDelta = {0, 0};
  auto& column = content.AddComponent<engine::VerticalLayoutGroup>();
  column.childForceExpandHeight = false;
  column.spacing = 10.0f;
  column.padding = {20, 20, 20, 20};
  content.AddComponent<engine::ContentSizeFitter>().verticalFit =
      engine::ContentSizeFitter::FitMode::PreferredSize;
  scroll.content = &RectOf(content);

  auto row = [&](const std::string& name) -> GameObject& {
    GameObject& go = engine::CreateUIObject(name, &content.transform());
    go.AddComponent<engine::LayoutElement>().m_preferredHeight = kRowHeight;
    return go;
  };

  // A button among the fields: a drag that begins on it scrolls and presses nothing.
  GameObject& buttonRow = row("ButtonRow");
  GameObject& button = engine::CreateUIObject("Button", &buttonRow.transform());
  RectOf(button).SetAnchors({0.03f, 0.1f}, {0.97f, 0.9f});
  RectOf(button).sizeDelta = {0, 0};
  auto& face = button.AddComponent<engine::Image>();
  face.color = Color(1.0f, 0.62f, 0.2f);
  auto& b = button.AddComponent<engine::Button>();
  b.targetGraphic = &face;
  b.onClick.AddListener([] { engine::Log::Info("Button pressed"); });
  GameObject& caption = engine::CreateUIObject("Text", &button.transform());
  RectOf(caption).Stretch();
  AddLabel(caption, "Press", 70.0f, Color(1, 1, 1));

  for (int i = 0; i < kFieldCount; ++i) {
    GameObject& r = row(engine::Format("Row{0}", i));
    GameObject& label = engine::CreateUIObject("Label", &r.transform());
    RectOf(label).SetAnchors({0.03f, 0}, {0.43f, 1});
    RectOf(label).sizeDelta = {0, 0};
    AddLabel(label, engine::Format("Value {0}", i), 64.0f, Color(1, 1, 1)).alignment =
        engine::TextAnchor::MiddleLeft;
    places.fields.emplace_back(&MakeField(r, engine::Format("F{0}", i)));
  }
}

}  // namespace content
