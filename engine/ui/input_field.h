#pragma once
// A one-line text field edited with the keyboard. A click selects it; typed characters insert at
// the caret, Backspace deletes before it, Left and Right move it. Enter, a press anywhere else,
// or hiding the field ends the edit and reports the text to onEndEdit; Escape first restores
// the text the edit began with, then ends the edit the same way.
//
// While it is edited the field publishes itself as the input's TextEdit (its rectangle on the
// screen after every frame's layout, its text and kind), so that a platform with a keyboard of
// its own (a browser on a phone) can lay a text input over it; the whole text that input hands
// back replaces the field's (through the same character checks as typing), and its end of
// editing ends the field's edit as Enter does.

#include <string>

#include "engine/ui/events.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"

namespace engine {

class InputField : public Selectable, public ISelectHandler {
 public:
  enum class ContentType { Standard, IntegerNumber, DecimalNumber };

  // The label that shows the text, and what shows while the text is empty (both optional).
  Ref<Text> textComponent;
  Ref<Graphic> placeholder;
  ContentType contentType = ContentType::Standard;
  int characterLimit = 0;  // 0: no limit (counted in characters, not bytes)

  Signal<const std::string&> onValueChanged;  // every edit
  Signal<const std::string&> onEndEdit;       // the end of an edit

  const std::string& text() const { return text_; }
  // Replaces the text (reported to onValueChanged when it differs); a running edit goes on with
  // the caret at the end.
  void SetText(const std::string& value);
  void SetTextWithoutNotify(const std::string& value);
  bool isFocused() const { return focused_; }
  int caretPosition() const { return caret_; }

  // Select the field as the pointer router does on a click; DeactivateInputField ends the edit.
  void ActivateInputField();
  void DeactivateInputField();

  void OnPointerDown(PointerEventData&) override;
  void OnPointerUp(PointerEventData&) override;
  void OnPointerClick(PointerEventData&) override;
  void OnSelect() override;
  void OnDeselect() override;
  bool OnUpdateSelected(const Input& in) override;
  void OnFrameEndSelected() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  bool Accepts(uint32_t c, const std::u32string& current, int at) const;
  void Apply(std::u32string s, bool notify);
  void EndEdit();
  void UpdateLabel();
  void TakePlatformText(const std::string& text, int caret);
  Rect screenRect() const;

  std::string text_;
  std::u32string chars_;
  std::string original_;
  int caret_ = 0;
  bool focused_ = false;
  int edit_ = 0;  // the input's TextEdit while focused
};

}  // namespace engine
