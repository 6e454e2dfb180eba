/*
 * Copies the depth of the framebuffer being drawn into a texture that shaders can sample. Capture
 * finds the target's exact depth format with FormatOf, keeps a matching texture and framebuffer
 * between calls, and blits into them. A result of 0 means there is no copy, and the caller must do
 * without. The texture stays owned by this object, and a later Capture with another size or format
 * replaces it.
 */
#include "engine/render/gl/scene_depth.h"

#include "engine/core/log.h"

namespace engine {

SceneDepth::~SceneDepth() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (texture_) glDeleteTextures(1, &texture_);
}

SceneDepth::Format SceneDepth::FormatOf(GLint binding) {
  // The window's own framebuffer names its buffers differently from a framebuffer object's.
  const GLenum depthAt = binding == 0 ? GL_DEPTH : GL_DEPTH_ATTACHMENT;
  const GLenum stencilAt = binding == 0 ? GL_STENCIL : GL_STENCIL_ATTACHMENT;
  auto param = [](GLenum at, GLenum what) {
    GLint v = 0;
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, at, what, &v);
    return v;
  };
  // The type is asked first because GL raises an error for the size or component type of an
  // attachment that is not there. An empty Format tells Capture to give up.
  if (param(depthAt, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE) == GL_NONE) return {};
  const GLint depth = param(depthAt, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE);
  const bool floating = param(depthAt, GL_FRAMEBUFFER_ATTACHMENT_COMPONENT_TYPE) == GL_FLOAT;
  GLint stencil = 0;
  if (param(stencilAt, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE) != GL_NONE)
    stencil = param(stencilAt, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE);
  // A blit copies depth only between buffers of the very same format, stencil included.
  if (floating && depth == 32) {
    return stencil == 8 ? Format{GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL,
                                 GL_FLOAT_32_UNSIGNED_INT_24_8_REV, GL_DEPTH_STENCIL_ATTACHMENT}
           : stencil == 0
               ? Format{GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, GL_DEPTH_ATTACHMENT}
               : Format{};
  }
  if (floating) return {};
  if (depth == 24 && stencil == 8)
    return {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8,
            GL_DEPTH_STENCIL_ATTACHMENT};
  if (depth == 24 && stencil == 0)
    return {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, GL_DEPTH_ATTACHMENT};
  if (depth == 16 && stencil == 0)
    return {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, GL_DEPTH_ATTACHMENT};
  return {};
}

GLuint SceneDepth::Capture(int width, int height) {
#ifdef __EMSCRIPTEN__
  // The browser's canvas is drawn with antialiasing: a copy is never made there, and the build
  // leaves out the GL calls that would make one.
  (void)width;
  (void)height;
  return 0;
#endif
  // A refusal lasts for this object's life, whereas the other early returns are judged anew at
  // each call.
  if (refused_ || width <= 0 || height <= 0) return 0;
  GLint samples = 0;
  glGetIntegerv(GL_SAMPLE_BUFFERS, &samples);
  if (samples > 0) return 0;
  GLint draw = 0, read = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
  const Format f = FormatOf(draw);
  if (!f.internal) return 0;

  // The internal format alone settles the other Format fields, so comparing it and the size is
  // enough to reuse the texture.
  const bool fresh =
      !texture_ || f.internal != format_.internal || width != width_ || height != height_;
  if (fresh) {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (texture_) glDeleteTextures(1, &texture_);
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(f.internal), width, height, 0, f.format, f.type, nullptr);
    // ES 3 treats a depth texture read without comparison as incomplete under linear filtering, so
    // nearest is required.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, f.attachment, GL_TEXTURE_2D, texture_, 0);
    format_ = f;
    width_ = width;
    height_ = height;
    // What went wrong before is not this copy's: only its own errors are looked at.
    for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
    }
  }
  // A blit goes from the read to the draw framebuffer, so the scene's target, bound for drawing
  // until now, becomes the source.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(draw));
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
  bool ok = true;
  // Completeness and GL errors are checked only for a newly made copy; later calls repeat the same
  // blit with the same format and size.
  if (fresh) ok = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (ok)
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
  if (fresh && ok) ok = glGetError() == GL_NO_ERROR;
  // Both bindings are put back before the result is looked at, so the caller goes on drawing into
  // its own target even after a failure.
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(draw));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read));
  if (!ok) {
    refused_ = true;
    Log::Info("The scene's depth cannot be copied here: particles fade over the ground instead");
    return 0;
  }
  return texture_;
}

}  // namespace engine
