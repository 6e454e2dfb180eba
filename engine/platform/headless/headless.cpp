/*
 * Runs the frame loop with no window or drawing: it sets a fixed screen once, then steps the
 * runtime between the caller's hooks until the frame count, a quit or a stop ends it.
 */
#include "engine/platform/headless/headless.h"

#include "engine/core/log.h"

namespace engine {

void HeadlessPlatform::SetUpScreen(Runtime& rt) {
  Screen& s = rt.screen();
  s.SetResolution(kWidth, kHeight);
  s.SetDpi(kDpi);
  s.ClearSafeArea();
  s.SetOrientation(DeviceOrientation::Portrait);
}

int HeadlessPlatform::Run(Runtime& rt, const RunOptions& options) {
  SetUpScreen(rt);
  if (!options.screenshotPath.empty()) {
    Log::Error("A screenshot needs a picture: the headless run draws nothing");
    return 2;
  }
  for (int frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
    if (rt.quitRequested() || options.Stopped()) break;
    if (options.beforeFrame) options.beforeFrame(rt, frame);
    // A given frameLength replaces the fixed step, so replayed frames may differ in length.
    rt.Frame(options.frameLength ? options.frameLength(frame) : kFrameTime);
    if (options.afterFrame && !options.afterFrame(rt, frame)) break;
  }
  return 0;
}

}  // namespace engine
