#pragma once
// The browser driver (Emscripten, WebGL2): the page's frame loop, the canvas at the device pixel
// ratio (capped at 2), the first touch or the left mouse button as the primary pointer, density
// from the pixel ratio, safe-area insets from the page, and a pause while the page is hidden.
//
// Run() hands the loop to the browser and does not return while the game runs: everything it
// uses (the runtime, the options' hooks and what they capture) must outlive main's stack frame.

#include <string>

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
};

}  // namespace engine
