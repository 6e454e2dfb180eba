// Loading the desktop module (see desktop_module.h). Part of the program, not of the module.

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "engine/platform/desktop/desktop_module.h"

#ifndef GAME_DESKTOP_MODULE_FILE
#error "the build names the module's file (GAME_DESKTOP_MODULE_FILE)"
#endif

namespace engine {

namespace {

// The module is looked for only beside the running program: never in a folder the environment
// or the current directory could choose.
std::string ModulePath(std::string* error) {
  char self[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) {
    *error = "the program's own folder cannot be told";
    return "";
  }
  std::string path(self, static_cast<size_t>(n));
  path.erase(path.find_last_of('/') + 1);
  return path + GAME_DESKTOP_MODULE_FILE;
}

const DesktopModule* LoadOnce(std::string* error) {
  const std::string path = ModulePath(error);
  if (path.empty()) return nullptr;
  // Every symbol is bound now, so a module that does not fit says so here, not in mid-frame.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = ::dlerror();
    *error = why ? why : path + " cannot be loaded";
    return nullptr;
  }
  // The module stays loaded to the end of the process: its code runs until the last frame and
  // in what the window and the device leave behind.
  using Entry = const DesktopModule* (*)();
  auto entry = reinterpret_cast<Entry>(::dlsym(handle, "game_desktop_module"));
  const DesktopModule* module = entry ? entry() : nullptr;
  if (!module || module->version != DesktopModule::kVersion || !module->createPlatform ||
      !module->createSound) {
    *error = path + " is not this build's desktop module";
    return nullptr;
  }
  return module;
}

}  // namespace

const DesktopModule* DesktopModule::Load(std::string* error) {
  static std::string why;
  static const DesktopModule* module = LoadOnce(&why);
  if (!module && error) *error = why;
  return module;
}

}  // namespace engine
