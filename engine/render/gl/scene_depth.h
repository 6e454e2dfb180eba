#pragma once
// A copy of the depth of what has been drawn so far into the bound framebuffer, as a texture, so
// that particles can fade where they meet the scene instead of ending in a hard line (soft
// particles). The copy is a blit of the depth buffer into a texture of the same format, made only
// on frames that draw particles.
//
// A multisampled framebuffer (the browser's canvas, drawn with antialiasing) gives no copy: its
// depth would have to be resolved, a pass over every sample of the screen each frame, and on a
// phone's tiled GPU also a write of the whole multisampled depth to memory, which is otherwise
// never stored. There the particles fade by their distance to the ground plane instead, measured
// the same way along the view, which is the line where effects meet the scene most (the renderer
// chooses; see GlRenderer).

#include "engine/render/gl/gl.h"

namespace engine {

class SceneDepth {
 public:
  SceneDepth() = default;
  ~SceneDepth();
  SceneDepth(const SceneDepth&) = delete;
  SceneDepth& operator=(const SceneDepth&) = delete;

  // Copies the bound draw framebuffer's depth (`width` x `height` pixels) into the texture and
  // returns it; 0 when this framebuffer gives no copy (multisampled, no depth, a depth format
  // that cannot be copied, or a copy the GL refused, which is not tried again). Leaves the
  // framebuffer bindings as they were.
  GLuint Capture(int width, int height);

 private:
  struct Format {
    GLenum internal = 0, format = 0, type = 0, attachment = 0;
  };
  // The depth format of the bound draw framebuffer `binding`, or none (internal 0).
  static Format FormatOf(GLint binding);

  GLuint fbo_ = 0;
  GLuint texture_ = 0;
  int width_ = 0, height_ = 0;
  Format format_;
  bool refused_ = false;
};

}  // namespace engine
