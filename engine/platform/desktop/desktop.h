#pragma once
// The desktop driver: a resizable portrait window (GLFW, OpenGL ES 3 through EGL), the left
// mouse button as the primary pointer, the mouse wheel, the keyboard (text fields are typed into
// with it), the monitor's density, and the renderer drawing every frame. Closing the window ends
// the run with status 0.
//
// Screenshots (RunOptions::screenshotPath) step frames of exactly 1/60 s so that frame N is the
// same picture every time; without any display they are drawn in an offscreen EGL context.

#include <atomic>
#include <string>
#include <thread>

#include "engine/platform/platform.h"

namespace engine {

struct DesktopSettings {
  int width = 450;  // window size in screen units (scaled on high-density monitors)
  int height = 800;
  std::string title = "Dumbbell Dash";
  bool vsync = true;
  // No window on screen: draws into a hidden window, or offscreen without a display.
  bool hidden = false;
};

class DesktopPlatform : public Platform {
 public:
  DesktopPlatform() = default;
  explicit DesktopPlatform(DesktopSettings settings) : settings_(std::move(settings)) {}
  ~DesktopPlatform() override;
  int Run(Runtime& rt, const RunOptions& options) override;

  // Starts the GL driver on a thread of its own, where there is a display, while the program
  // goes on starting and the window system starts: what a process does once (loading the
  // driver's libraries, starting its shader compiler and its code generator, reading its cache of
  // compiled shaders) is then done by the time the window's context needs it. The warm-up draws
  // in a context of its own, released as soon as it has drawn, so nothing that is drawn changes;
  // it compiles and draws no more once the window's context is up.
  void StartDriverWarmUp();

  // Whether GLFW can open a window here (a display is reachable).
  static bool DisplayAvailable();

 private:
  int RunOffscreen(Runtime& rt, const RunOptions& options);
  void EndDriverWarmUp();
  DesktopSettings settings_;
  std::thread warmUp_;
  // The warm-up's EGL display, kept until the first frame is shown, and its context where the
  // warm-up stopped before releasing it.
  void* warmDisplay_ = nullptr;
  void* warmContext_ = nullptr;
  // Set once the window's own context is up (or the warm-up is ended): the warm-up stops there.
  std::atomic<bool> windowUp_{false};
};

}  // namespace engine
