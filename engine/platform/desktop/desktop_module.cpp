// The desktop module's entry point: what game-desktop.so offers the program that loads it.

#include "engine/platform/desktop/desktop_module.h"

#include "engine/audio/openal_backend.h"

namespace engine {
namespace {

std::unique_ptr<Platform> CreatePlatform(const DesktopSettings& settings) {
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
