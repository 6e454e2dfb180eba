#pragma once
// The primary pointer, keys and the screen, as one frame sees them.
//
// Platforms (and replays, and tests) queue raw events; at the start of each frame the runtime
// folds them into a snapshot that stays fixed for the whole frame. A press and a release queued
// for the same frame both show: went down and went up are set, and the pointer is not held.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/math.h"

namespace engine {

enum class PointerPhase { Down, Move, Up };

struct PointerEvent {
  PointerPhase phase;
  float x;  // screen pixels from the left
  float y;  // screen pixels from the bottom
};

enum class Key : int { P = 0, Escape, Space, Enter, Backspace, Left, Right, Up, Down, Count };

// Device orientation, numbered as the platform reports it; 0 means unknown.
enum class DeviceOrientation : int {
  Unknown = 0,
  Portrait = 1,
  PortraitUpsideDown = 2,
  LandscapeLeft = 3,
  LandscapeRight = 4,
  FaceUp = 5,
  FaceDown = 6,
};

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  float xMin() const { return x; }
  float yMin() const { return y; }
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  bool Contains(const Vector2& p) const {
    return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

class Screen {
 public:
  // The density that stands in when the platform reports none (0): a typical phone's.
  static constexpr float kFallbackDpi = 160.0f;

  int width() const { return width_; }
  int height() const { return height_; }
  // Pixels per inch; never 0 (falls back to kFallbackDpi).
  float dpi() const { return reportedDpi_ > 0.0f ? reportedDpi_ : kFallbackDpi; }
  float reportedDpi() const { return reportedDpi_; }
  // The part of the screen not covered by notches or bars, in pixels, origin bottom-left.
  Rect safeArea() const {
    return hasSafeArea_ ? safeArea_ : Rect{0, 0, float(width_), float(height_)};
  }
  DeviceOrientation orientation() const { return orientation_; }

  void SetResolution(int w, int h) {
    width_ = w;
    height_ = h;
  }
  void SetDpi(float dpi) { reportedDpi_ = dpi; }
  void SetSafeArea(const Rect& r) {
    safeArea_ = r;
    hasSafeArea_ = true;
  }
  void ClearSafeArea() { hasSafeArea_ = false; }
  void SetOrientation(DeviceOrientation o) { orientation_ = o; }

  // The static accessors read the current runtime's screen.
  static Screen& Current();

 private:
  int width_ = 1080;
  int height_ = 1920;
  float reportedDpi_ = 420.0f;
  Rect safeArea_;
  bool hasSafeArea_ = false;
  DeviceOrientation orientation_ = DeviceOrientation::Portrait;
};

// The text field being edited, as the UI toolkit shows it to the platform. A browser lays a page
// input over it so that a phone's keyboard opens, and hands what is typed there back through
// Input::QueueEditText and Input::QueueEditEnd; other platforms type through keys and characters
// and need none of it.
struct TextEdit {
  enum class Kind { Text, Integer, Decimal };
  int id = 0;  // 0 while no field is edited; every edit has a new number
  Rect rect;   // the field on the screen, pixels, y up; follows it as it moves
  Kind kind = Kind::Text;
  std::string text;        // the field's text
  int characterLimit = 0;  // 0: none
  // A field is held down and a release over it will begin an edit (its rectangle and kind): a
  // browser may then focus its page input inside the release's own event, which some phones
  // require before they show their keyboard.
  bool armed = false;
  Rect armedRect;
  Kind armedKind = Kind::Text;
};

class Input {
 public:
  // ---- what the frame reads ----
  bool pointerHeld() const { return held_; }
  bool pointerDown() const { return wentDown_; }
  bool pointerUp() const { return wentUp_; }
  // Position in screen pixels, y up; the last known one when not held.
  Vector2 pointerPosition() const { return position_; }
  bool GetKey(Key k) const { return keys_[static_cast<int>(k)]; }
  bool GetKeyDown(Key k) const { return keysDown_[static_cast<int>(k)]; }
  // Text typed this frame (UTF-8), for text fields.
  const std::vector<uint32_t>& typed() const { return typed_; }
  // The mouse wheel this frame, in notches (fractions from smooth wheels and touchpads): y is
  // positive when it turns away from the user. scrollPosition() is where the cursor was.
  Vector2 scrollDelta() const { return scroll_; }
  Vector2 scrollPosition() const { return scrollAt_; }
  // For edit `id`: the whole text the platform's own text input holds now (nullptr when it
  // handed none this frame), where its caret is (in characters), and whether it ended the edit.
  const std::string* editedText(int id) const {
    return id != 0 && editTextId_ == id ? &editText_ : nullptr;
  }
  int editedCaret() const { return editCaret_; }
  bool editEnded(int id) const { return id != 0 && editEndId_ == id; }

  // ---- the text field being edited: the UI toolkit writes, platforms read ----
  const TextEdit& textEdit() const { return edit_; }
  // A new edit (its number); UpdateTextEdit follows the field; CloseTextEdit ends it. Calls for
  // an edit that is no longer the current one change nothing.
  int OpenTextEdit(TextEdit::Kind kind, int characterLimit);
  void UpdateTextEdit(int id, const Rect& rect, const std::string& text);
  void CloseTextEdit(int id);
  void ArmTextEdit(const Rect& rect, TextEdit::Kind kind);
  void DisarmTextEdit() { edit_.armed = false; }

  // ---- what platforms, replays and tests feed ----
  void QueuePointer(const PointerEvent& e) { queue_.push_back(e); }
  void QueueKey(Key k, bool held) { keyQueue_.push_back({k, held}); }
  void QueueChar(uint32_t codepoint) { charQueue_.push_back(codepoint); }
  // A turn of the wheel (notches, y away from the user) with the cursor at x, y (screen pixels).
  void QueueScroll(float x, float y, float dx, float dy);
  // What the platform's text input did for edit `id`: its whole text and caret now, or the end
  // of the edit (Enter, or the input let go). The latest text of a frame wins.
  void QueueEditText(int id, const std::string& text, int caret);
  void QueueEditEnd(int id) { queuedEditEnd_ = id; }

  // Folds the queued events into this frame's snapshot. Called by the runtime.
  void BeginFrame();

  static Input& Current();

 private:
  struct KeyEvent {
    Key key;
    bool held;
  };
  bool held_ = false;
  bool wentDown_ = false;
  bool wentUp_ = false;
  Vector2 position_{0.0f};
  bool keys_[static_cast<int>(Key::Count)] = {};
  bool keysDown_[static_cast<int>(Key::Count)] = {};
  std::vector<PointerEvent> queue_;
  std::vector<KeyEvent> keyQueue_;
  std::vector<uint32_t> charQueue_;
  std::vector<uint32_t> typed_;
  Vector2 scroll_{0.0f}, scrollAt_{0.0f}, queuedScroll_{0.0f}, queuedScrollAt_{0.0f};
  TextEdit edit_;
  int nextEdit_ = 1;
  std::string editText_, queuedEditText_;
  int editTextId_ = 0, queuedEditTextId_ = 0;
  int editCaret_ = 0, queuedEditCaret_ = 0;
  int editEndId_ = 0, queuedEditEnd_ = 0;
};

}  // namespace engine
