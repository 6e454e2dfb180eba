#pragma once
// The desktop's window, renderer and sound device as a module the program loads when it first
// needs one of them (game-desktop.so, beside the program). A headless run never loads it, so it
// neither maps GL, EGL, GLFW, X11 and OpenAL nor runs their start-up code.
//
// The module holds the desktop driver, the GL renderer and the OpenAL back end and nothing else:
// everything else of the runtime (objects, input, the log, models, the font) it takes from the
// program that loads it, which exports the runtime's symbols for it. So there is one runtime in
// the process, whichever side calls it. The program and the module come from one build (the
// program's target depends on the module's); a module of another build is refused.

#include <memory>
#include <string>

#include "engine/audio/audio_backend.h"
#include "engine/platform/desktop/desktop.h"

namespace engine {

struct DesktopModule {
  // Changes whenever this table or the runtime's classes change shape.
  static constexpr int kVersion = 1;
  int version = kVersion;
  // The desktop driver: a window, or offscreen GL without a display.
  std::unique_ptr<Platform> (*createPlatform)(const DesktopSettings& settings) = nullptr;
  // Sound on the default device; nullptr, with the reason in `error`, where there is none.
  std::unique_ptr<AudioBackend> (*createSound)(std::string* error) = nullptr;

  // Loads the module once (later calls give the same answer). nullptr, with the reason in
  // `error`, when it is missing or cannot be loaded (a library it needs is not installed).
  static const DesktopModule* Load(std::string* error);
};

}  // namespace engine

// The module's one entry point.
extern "C" const engine::DesktopModule* game_desktop_module();
