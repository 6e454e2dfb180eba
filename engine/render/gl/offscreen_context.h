#pragma once
// A GLES 3 context without any window or display (EGL, Mesa's surfaceless platform) drawing into
// a framebuffer object: screenshots, render tests and benchmarks on machines with no display at
// all. Desktop builds only.

#include <memory>
#include <string>

namespace engine {

class OffscreenContext {
 public:
  // Makes the context current with a `width` x `height` colour and depth target bound.
  // nullptr, with the reason in `error`, when the machine cannot provide one.
  static std::unique_ptr<OffscreenContext> Create(int width, int height, std::string* error);
  ~OffscreenContext();
  OffscreenContext(const OffscreenContext&) = delete;
  OffscreenContext& operator=(const OffscreenContext&) = delete;

  // Makes this context current again (after another context was) with its target bound.
  bool MakeCurrent();
  // Re-creates the target at a new size (and keeps it bound).
  void Resize(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  OffscreenContext() = default;
  struct Egl;
  std::unique_ptr<Egl> egl_;
  unsigned fbo_ = 0, color_ = 0, depth_ = 0;
  int width_ = 0, height_ = 0;
};

}  // namespace engine
