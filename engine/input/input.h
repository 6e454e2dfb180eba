#pragma once
// The primary pointer, keys and the screen, as one frame sees them.
//
// Platforms (and replays, and tests) queue raw events; at the start of each frame the runtime
// folds them into a snapshot that stays fixed for the whole frame. A press and a release queued
// for the same frame both show: went down and went up are set, and the pointer is not held.

#include <cstdint>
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

  // ---- what platforms, replays and tests feed ----
  void QueuePointer(const PointerEvent& e) { queue_.push_back(e); }
  void QueueKey(Key k, bool held) { keyQueue_.push_back({k, held}); }
  void QueueChar(uint32_t codepoint) { charQueue_.push_back(codepoint); }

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
};

}  // namespace engine
