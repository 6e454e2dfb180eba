/*
 * Runs the edit of a text field from selection to onEndEdit. The text is held twice, as code
 * points for caret arithmetic and as UTF-8 for callers, and Apply is the one place that writes
 * both. Keys and platform text pass through Accepts on their way to Apply, while SetText goes
 * there directly. Every way of ending an edit comes down to EndEdit, usually by way of the pointer
 * router's deselection.
 */
#include "engine/ui/input_field.h"

#include "engine/core/runtime.h"
#include "engine/render/font.h"
#include "engine/ui/pointer_router.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {

std::u32string Decode(const std::string& s) {
  std::vector<uint32_t> cps = DecodeUtf8(s);
  return std::u32string(cps.begin(), cps.end());
}

// The lead byte tells the length and each further byte carries six bits: U+00E9 becomes 0xC3 (0xC0
// | 3) and 0xA9 (0x80 | 0x29).
void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

std::string Encode(const std::u32string& s) {
  std::string out;
  for (char32_t c : s) AppendUtf8(out, uint32_t(c));
  return out;
}

bool IsDigit(uint32_t c) { return c >= '0' && c <= '9'; }

TextEdit::Kind KindOf(InputField::ContentType t) {
  switch (t) {
    case InputField::ContentType::IntegerNumber:
      return TextEdit::Kind::Integer;
    case InputField::ContentType::DecimalNumber:
      return TextEdit::Kind::Decimal;
    default:
      return TextEdit::Kind::Text;
  }
}

}  // namespace

void InputField::SetTextWithoutNotify(const std::string& value) { Apply(Decode(value), false); }

void InputField::SetText(const std::string& value) { Apply(Decode(value), true); }

void InputField::Apply(std::u32string s, bool notify) {
  // Cuts whole code points, before encoding, so a multi-byte character is never split.
  if (characterLimit > 0 && int(s.size()) > characterLimit) s.resize(size_t(characterLimit));
  std::string encoded = Encode(s);
  bool changed = encoded != text_;
  chars_ = std::move(s);
  text_ = std::move(encoded);
  // UpdateLabel and later edits insert at the caret, so it must not lie past the end of a
  // shortened text.
  if (caret_ > int(chars_.size())) caret_ = int(chars_.size());
  UpdateLabel();
  // Comes last, so a listener that reads the field finds the new text, caret and label in place.
  if (changed && notify) onValueChanged.Invoke(text_);
}

// `current` is the text before the insertion and `at` the index where `c` would go. Each character
// is judged against what is already there, so callers must add the accepted ones one by one.
bool InputField::Accepts(uint32_t c, const std::u32string& current, int at) const {
  if (c < 0x20 || c == 0x7F) return false;  // control characters never go into a field
  if (characterLimit > 0 && int(current.size()) >= characterLimit) return false;
  switch (contentType) {
    case ContentType::Standard:
      return true;
    case ContentType::IntegerNumber:
      if (IsDigit(c)) return true;
      return c == '-' && at == 0 && current.find(U'-') == std::u32string::npos;
    case ContentType::DecimalNumber:
      if (IsDigit(c)) return true;
      if (c == '-') return at == 0 && current.find(U'-') == std::u32string::npos;
      if (c == '.' || c == ',') {
        // Either mark serves as the decimal separator, but only one in total: after "1.5" a comma
        // is refused too.
        return current.find(U'.') == std::u32string::npos &&
               current.find(U',') == std::u32string::npos;
      }
      return false;
  }
  return false;
}

void InputField::ActivateInputField() {
  if (!TakesPointer()) return;
  if (Runtime::HasCurrent()) {
    Runtime::Current().System<PointerRouter>().Select(this, &gameObject());
  }
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  if (Runtime::HasCurrent()) {
    if (auto* router = Runtime::Current().FindSystem<PointerRouter>()) {
      // Going through the router keeps its selection in step with the field; deselecting leads
      // back to EndEdit through OnDeselect. The direct call below is for a focused field the
      // router doesn't hold.
      if (router->selected() == this) {
        router->ClearSelection();
        return;
      }
    }
  }
  EndEdit();
}

Rect InputField::screenRect() const {
  auto* rt = dynamic_cast<const RectTransform*>(&transform());
  return rt ? rt->screenRect() : Rect{};
}

void InputField::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  // Arms the input for an edit that a click may open; a field already being edited has its
  // TextEdit open. The release disarms it.
  if (!focused_ && Runtime::HasCurrent()) {
    Runtime::Current().input().ArmTextEdit(screenRect(), KindOf(contentType));
  }
}

void InputField::OnPointerUp(PointerEventData& e) {
  Selectable::OnPointerUp(e);
  if (Runtime::HasCurrent()) Runtime::Current().input().DisarmTextEdit();
}

void InputField::OnPointerClick(PointerEventData&) { ActivateInputField(); }

void InputField::OnSelect() {
  // A second select during an edit must not overwrite original_, which Escape restores.
  if (focused_) return;
  focused_ = true;
  original_ = text_;
  caret_ = int(chars_.size());
  if (Runtime::HasCurrent()) {
    Input& in = Runtime::Current().input();
    edit_ = in.OpenTextEdit(KindOf(contentType), characterLimit);
    in.UpdateTextEdit(edit_, screenRect(), text_);
  }
  UpdateLabel();
}

void InputField::OnDeselect() { EndEdit(); }

void InputField::OnFrameEndSelected() {
  if (focused_ && Runtime::HasCurrent()) {
    Runtime::Current().input().UpdateTextEdit(edit_, screenRect(), text_);
  }
}

void InputField::EndEdit() {
  if (!focused_) return;
  // Cleared before anything is called, so a nested call returns at the check above and onEndEdit
  // fires once per edit. It also makes UpdateLabel drop the caret mark.
  focused_ = false;
  if (Runtime::HasCurrent()) Runtime::Current().input().CloseTextEdit(edit_);
  edit_ = 0;
  UpdateLabel();
  onEndEdit.Invoke(text_);
}

void InputField::TakePlatformText(const std::string& text, int caret) {
  // The platform's input knows nothing of this field's rules: its text goes through the same
  // checks as typed characters, and the caret stays after the same characters it followed.
  std::u32string typed = Decode(text), s;
  int kept = 0;
  for (size_t i = 0; i < typed.size(); ++i) {
    if (!Accepts(uint32_t(typed[i]), s, int(s.size()))) continue;
    s.push_back(typed[i]);
    // Counts the kept characters that stood before the platform's caret. In an integer field "1a2"
    // with the caret at 2 becomes "12" with the caret at 1.
    if (int(i) < caret) ++kept;
  }
  // Set before Apply, which draws the label with it; it can't exceed the length of `s`.
  caret_ = kept;
  Apply(std::move(s), true);
}

bool InputField::OnUpdateSelected(const Input& in) {
  if (!focused_) return false;
  // A field that stops taking the pointer during an edit is deselected, which ends the edit.
  if (!TakesPointer()) return false;
  // Read before the check for the end, so text that arrives together with the end of editing isn't
  // lost.
  if (const std::string* platformText = in.editedText(edit_)) {
    TakePlatformText(*platformText, in.editedCaret());
  }
  if (in.editEnded(edit_)) return false;
  if (in.GetKeyDown(Key::Escape)) {
    Apply(Decode(original_), true);
    return false;
  }
  // The frame's keys work on copies and are applied once, so listeners hear at most one change
  // from them. Typing "a" and pressing Backspace in the same frame leaves the text equal and
  // reports nothing.
  std::u32string s = chars_;
  int caret = caret_;
  bool edited = false;
  for (uint32_t c : in.typed()) {
    if (!Accepts(c, s, caret)) continue;
    s.insert(s.begin() + caret, char32_t(c));
    ++caret;
    edited = true;
  }
  if (in.GetKeyDown(Key::Backspace) && caret > 0) {
    s.erase(s.begin() + (caret - 1));
    --caret;
    edited = true;
  }
  if (in.GetKeyDown(Key::Left) && caret > 0) --caret;
  if (in.GetKeyDown(Key::Right) && caret < int(s.size())) ++caret;
  bool caretMoved = caret != caret_;
  caret_ = caret;
  if (edited) {
    Apply(std::move(s), true);
  } else if (caretMoved) {
    UpdateLabel();
  }
  // Checked after the edits, so characters typed in the same frame as Enter are part of the
  // reported text.
  return !in.GetKeyDown(Key::Enter);
}

void InputField::UpdateLabel() {
  if (Text* label = textComponent.get()) {
    if (focused_) {
      // The caret shows where typing goes.
      std::u32string shown = chars_;
      // The mark goes into a copy for the label only: "abc" with the caret at 1 shows as "a|bc"
      // while text() stays "abc".
      shown.insert(shown.begin() + caret_, U'|');
      label->text = Encode(shown);
    } else {
      label->text = text_;
    }
  }
  // Hidden as soon as the field is focused, even when empty, so it doesn't show together with the
  // caret.
  if (Graphic* p = placeholder.get()) p->SetEnabled(chars_.empty() && !focused_);
}

void InputField::OnEnable() {
  Selectable::OnEnable();
  UpdateLabel();
}

void InputField::OnDisable() {
  Selectable::OnDisable();
  // Hiding the field in the middle of an edit keeps what was typed and still reports it to
  // onEndEdit.
  DeactivateInputField();
}

}  // namespace engine
