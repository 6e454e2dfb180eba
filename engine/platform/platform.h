#pragma once
// Platform drivers run the frame loop: they feed input and the screen into the runtime, call
// Runtime::Frame, and (with a window) draw. The app picks one.

#include <csignal>
#include <functional>
#include <string>

#include "engine/core/runtime.h"

namespace engine {

struct RunOptions {
  // Frames to run; -1 runs until the runtime asks to quit (or the window closes).
  int frames = -1;
  // Called before each frame with the frame's number (from 0): replays and the autoplay bot
  // queue their input here.
  std::function<void(Runtime&, int frame)> beforeFrame;
  // Headless: the length of frame `frame` in seconds (a replay of a run in a window gives each
  // frame the length it had there); unset, every frame lasts 1/60 s. Drivers with a clock of
  // their own ignore it.
  std::function<double(int frame)> frameLength;
  // Called after each frame (after drawing, where there is drawing). Return false to stop.
  std::function<bool(Runtime&, int frame)> afterFrame;
  // Where a driver with pictures writes a PNG of frame `screenshotFrame`, then stops.
  std::string screenshotPath;
  int screenshotFrame = -1;
  // Where set, why the screenshot was not written goes here (for the caller to report) rather
  // than to the log; the run's status is 1 either way.
  std::string* screenshotError = nullptr;
  // When set and non-zero (a signal handler sets it), the run ends before the next frame as if
  // the frame count had been reached; Run returns as usual.
  const volatile std::sig_atomic_t* stop = nullptr;
  bool Stopped() const { return stop && *stop != 0; }
};

class Platform {
 public:
  virtual ~Platform() = default;
  // Returns the process exit status: 0 for a run that went as asked.
  virtual int Run(Runtime& rt, const RunOptions& options) = 0;
};

}  // namespace engine
