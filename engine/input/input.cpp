/*
 * Events gather in queues until BeginFrame folds them, in arrival order, into the state the
 * getters read. Held state and pointer position carry over between frames, while presses,
 * releases, typed text and scroll deltas last one frame. The text edit functions bypass the queues
 * and change edit_ at once.
 */
#include "engine/input/input.h"

namespace engine {

void Input::BeginFrame() {
  wentDown_ = false;
  wentUp_ = false;
  for (const PointerEvent& e : queue_) {
    position_ = Vector2(e.x, e.y);
    switch (e.phase) {
      case PointerPhase::Down:
        // A Down while already held is no new press. If held, Up then Down in one frame sets both
        // flags and ends held.
        if (!held_) wentDown_ = true;
        held_ = true;
        break;
      case PointerPhase::Move:
        break;
      case PointerPhase::Up:
        if (held_) wentUp_ = true;
        held_ = false;
        break;
    }
  }
  queue_.clear();

  for (bool& d : keysDown_) d = false;
  for (const KeyEvent& k : keyQueue_) {
    int i = static_cast<int>(k.key);
    // keys_ still has the previous event's state here, so repeated held events count as one press.
    if (k.held && !keys_[i]) keysDown_[i] = true;
    keys_[i] = k.held;
  }
  keyQueue_.clear();

  typed_.swap(charQueue_);
  charQueue_.clear();

  scroll_ = queuedScroll_;
  scrollAt_ = queuedScrollAt_;
  queuedScroll_ = Vector2(0.0f);

  // Swapped, not copied: the strings keep their storage from frame to frame.
  editText_.swap(queuedEditText_);
  editTextId_ = queuedEditTextId_;
  editCaret_ = queuedEditCaret_;
  // With id 0, the stale string swapped into the queue is not reported next frame.
  queuedEditTextId_ = 0;
  editEndId_ = queuedEditEnd_;
  queuedEditEnd_ = 0;
}

void Input::QueueScroll(float x, float y, float dx, float dy) {
  // Deltas add up, so dy 1 then 2 gives 3; the position is the latest.
  queuedScroll_ += Vector2(dx, dy);
  queuedScrollAt_ = Vector2(x, y);
}

void Input::QueueEditText(int id, const std::string& text, int caret) {
  queuedEditText_.assign(text);
  queuedEditTextId_ = id;
  queuedEditCaret_ = caret;
}

int Input::OpenTextEdit(TextEdit::Kind kind, int characterLimit) {
  edit_.id = nextEdit_++;
  if (nextEdit_ <= 0) nextEdit_ = 1;  // 0 means no edit
  edit_.kind = kind;
  edit_.characterLimit = characterLimit;
  edit_.text.clear();
  edit_.rect = {};
  edit_.armed = false;
  return edit_.id;
}

void Input::UpdateTextEdit(int id, const Rect& rect, const std::string& text) {
  if (id == 0 || id != edit_.id) return;
  edit_.rect = rect;
  if (edit_.text != text) edit_.text.assign(text);
}

void Input::CloseTextEdit(int id) {
  if (id == 0 || id != edit_.id) return;
  edit_.id = 0;
  edit_.text.clear();
}

void Input::ArmTextEdit(const Rect& rect, TextEdit::Kind kind) {
  edit_.armed = true;
  edit_.armedRect = rect;
  edit_.armedKind = kind;
}

}  // namespace engine
