// The desktop module's entry point: what game-desktop.so offers the program that loads it.

#include "engine/platform/desktop/desktop_module.h"

#include <malloc.h>

#include "engine/audio/openal_backend.h"

namespace engine {
namespace {

std::unique_ptr<Platform> CreatePlatform(const DesktopSettings& settings) {
  // The window's process allocates from one heap, whichever thread asks. The threads that start
  // beside the first frame (the driver's warm-up, the painting of the first frame's pictures)
  // would each be given a heap of their own, and what they free there (the compiler's scratch,
  // the painters' buffers) would be kept for them alone and never serve the first frame: some
  // 9 MB more at the peak. The frames themselves allocate nothing, so no thread waits for
  // another's. Set before any thread is started: the number of heaps is fixed at the first one.
  mallopt(M_ARENA_MAX, 1);
  auto platform = std::make_unique<DesktopPlatform>(settings);
  platform->StartDriverWarmUp();
  return platform;
}

std::unique_ptr<AudioBackend> CreateSound(std::string* error) { return CreateOpenALBackend(error); }

}  // namespace
}  // namespace engine

extern "C" __attribute__((visibility("default"))) const engine::DesktopModule*
game_desktop_module() {
  static const engine::DesktopModule module{engine::DesktopModule::kVersion,
                                            &engine::CreatePlatform, &engine::CreateSound};
  return &module;
}
