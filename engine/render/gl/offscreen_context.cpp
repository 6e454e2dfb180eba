/*
 * Gets an OpenGL ES 3 context from EGL with no surface behind it and gives it a framebuffer object
 * to draw into. Create goes from display to configuration to context, makes the context current
 * and lets Resize build the colour and depth target, then checks that target. Each failure returns
 * early, and the destructor undoes whatever had been made by then. Resize needs this object's
 * context to be current, as its GL calls go to whichever context is.
 */
#include "engine/render/gl/offscreen_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "engine/render/gl/gl.h"

namespace engine {

struct OffscreenContext::Egl {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
};

namespace {
#ifndef EGL_PLATFORM_SURFACELESS_MESA
#define EGL_PLATFORM_SURFACELESS_MESA 0x31DD
#endif
}  // namespace

std::unique_ptr<OffscreenContext> OffscreenContext::Create(int width, int height,
                                                           std::string* error) {
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return nullptr;
  };
  std::unique_ptr<OffscreenContext> c(new OffscreenContext());
  c->egl_ = std::make_unique<Egl>();
  Egl& e = *c->egl_;
  // An extension's entry point has to be looked up at run time; without it the display stays
  // EGL_NO_DISPLAY and the check below reports both cases.
  auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (getPlatformDisplay)
    e.display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (e.display == EGL_NO_DISPLAY) return fail("EGL has no surfaceless platform here");
  if (!eglInitialize(e.display, nullptr, nullptr)) {
    e.display = EGL_NO_DISPLAY;
    return fail("EGL could not be initialised");
  }
  if (!eglBindAPI(EGL_OPENGL_ES_API)) return fail("EGL has no OpenGL ES");
  // The default surface type asks for windows, which a surfaceless display has none of.
  EGLConfig config = nullptr;
  EGLint count = 0;
  // Asks for a pbuffer-capable configuration first, then with an empty surface mask, which any
  // configuration meets. eglChooseConfig can succeed with no match, so the count is tested too.
  for (EGLint surfaceType : {EGL_PBUFFER_BIT, 0}) {
    const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE,
                                    surfaceType, EGL_NONE};
    if (eglChooseConfig(e.display, configAttribs, &config, 1, &count) && count > 0) break;
  }
  if (count == 0) return fail("EGL offers no OpenGL ES 3 configuration");
  const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0,
                                   EGL_NONE};
  e.context = eglCreateContext(e.display, config, EGL_NO_CONTEXT, contextAttribs);
  if (e.context == EGL_NO_CONTEXT) return fail("EGL could not make an OpenGL ES 3 context");
  if (!eglMakeCurrent(e.display, EGL_NO_SURFACE, EGL_NO_SURFACE, e.context))
    return fail("EGL could not make the surfaceless context current");
  c->Resize(width, height);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    return fail("the offscreen framebuffer is incomplete");
  return c;
}

// The three GL names are made once and only their storage is replaced later. Sizes below 1 become
// 1, so Resize(0, 600) gives a 1 x 600 target.
void OffscreenContext::Resize(int width, int height) {
  width_ = width > 0 ? width : 1;
  height_ = height > 0 ? height : 1;
  if (!fbo_) {
    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(1, &color_);
    glGenRenderbuffers(1, &depth_);
  }
  glBindRenderbuffer(GL_RENDERBUFFER, color_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width_, height_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
}

OffscreenContext::~OffscreenContext() {
  if (!egl_) return;
  if (egl_->context != EGL_NO_CONTEXT) {
    if (fbo_) {
      glDeleteFramebuffers(1, &fbo_);
      glDeleteRenderbuffers(1, &color_);
      glDeleteRenderbuffers(1, &depth_);
    }
    // EGL puts off destroying a context that is still current, so it is released first. This
    // thread then has no current context, and another OffscreenContext needs MakeCurrent before it
    // draws.
    eglMakeCurrent(egl_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(egl_->display, egl_->context);
  }
  // The display stays initialised: EGL hands the same one to every context of this process, and
  // terminating it would take the others' contexts with it.
}

bool OffscreenContext::MakeCurrent() {
  if (!egl_ || egl_->context == EGL_NO_CONTEXT) return false;
  if (!eglMakeCurrent(egl_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, egl_->context)) return false;
  // Framebuffer bindings belong to the context, and this one may have been left on another
  // framebuffer.
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  return true;
}

}  // namespace engine
