#pragma once
// The browser driver (Emscripten, WebGL2): the page's frame loop, the canvas at the device pixel
// ratio (as the page allows: web/page.js), the first touch or the left mouse button as the primary
// pointer, the mouse wheel, density from the pixel ratio, safe-area insets from the page, and a
// pause while the page is hidden.
//
// Text fields are typed into through a real input of the page (web/page.js): while a field is
// edited (the input's TextEdit) the page lays an input over it, focused so that a phone shows its
// keyboard, moves it with the field, hands its text to the field before every frame and ends the
// edit on Enter or when the input loses the focus; the input goes away when the edit ends. A
// field held down is announced to the page as well, so that the page can focus its input within
// the release's own touch event, which some phones require before they show their keyboard.
//
// Run() hands the loop to the browser and does not return while the game runs: everything it
// uses (the runtime, the options' hooks and what they capture) must outlive main's stack frame.

#include <span>
#include <string>
#include <vector>

#include "engine/platform/platform.h"

namespace engine {

class WebPlatform : public Platform {
 public:
  int Run(Runtime& rt, const RunOptions& options) override;

  // Hands one trace line (a JSON object) to the page, which keeps them parsed in
  // `window.gameTrace`.
  static void PublishTraceLine(const std::string& jsonLine);
  // Hands one line of the recording (a replay line) to the page, which keeps them in
  // `window.gameRecording` and offers them for download.
  static void PublishRecordingLine(const std::string& jsonLine);
  // Asks the page for a vibration of `pattern` (milliseconds on, off, on, ...). The page asks the
  // browser only where it offers vibration, while the page is shown, once the player has touched
  // it (before that, browsers refuse) and unless its address says ?haptics=0. Returns whether it
  // asked.
  static bool Vibrate(std::span<const int> pattern);
};

}  // namespace engine
