/*
 * Runs the game's frame loop in a GLFW window with an OpenGL ES 3 context or, for screenshots and
 * hidden runs that cannot get a window, in an offscreen context. Each pass of the window loop
 * polls events, whose callbacks queue input on the runtime through the window's user pointer, then
 * sets the screen, steps the runtime, draws and swaps. A separate thread may bring the GL driver
 * up beforehand. It shares windowUp_, warmDisplay_ and warmContext_ with the platform object, and
 * the two pointers are cleaned up after that thread is joined. The destructor ends a warm-up that
 * Run left going.
 */
#include "engine/platform/desktop/desktop.h"

#define GLFW_INCLUDE_NONE
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLFW/glfw3.h>

#include <chrono>
#include <cmath>
#include <cstdlib>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/render/gl/gl.h"
#include "engine/render/gl/gl_program.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/gl/offscreen_context.h"
#include "engine/render/gl/shaders.h"
#include "engine/render/png.h"

namespace engine {

namespace {

// Screenshot and offscreen runs step by this instead of the clock, so the machine's speed does not
// change what a frame shows.
constexpr double kFixedFrame = 1.0 / 60.0;

// What the GLFW callbacks need; one window at a time.
struct WindowState {
  Runtime* rt = nullptr;
  // True between a left press and its release. Moves and releases are queued only while it is set,
  // so each follows a Down.
  bool mouseHeld = false;
};

// Turns a cursor position (window units, y down from the top) into framebuffer pixels with y up
// from the bottom. With a 450 x 800 window and a 900 x 1600 framebuffer, (100, 200) becomes (200,
// 1600 - 400) = (200, 1200).
Vector2 PointerPixels(GLFWwindow* w, double x, double y) {
  int ww = 1, wh = 1, fw = 1, fh = 1;
  glfwGetWindowSize(w, &ww, &wh);
  glfwGetFramebufferSize(w, &fw, &fh);
  // A window may report a size of 0; the floor of 1 keeps the division finite.
  float sx = float(fw) / float(std::max(ww, 1)), sy = float(fh) / float(std::max(wh, 1));
  return {float(x) * sx, float(fh) - float(y) * sy};
}

void Queue(WindowState& s, PointerPhase phase, const Vector2& p) {
  s.rt->input().QueuePointer(PointerEvent{phase, p.x, p.y});
}

void OnMouseButton(GLFWwindow* w, int button, int action, int) {
  auto& s = *static_cast<WindowState*>(glfwGetWindowUserPointer(w));
  if (button != GLFW_MOUSE_BUTTON_LEFT) return;
  double x = 0, y = 0;
  glfwGetCursorPos(w, &x, &y);
  if (action == GLFW_PRESS) {
    s.mouseHeld = true;
    Queue(s, PointerPhase::Down, PointerPixels(w, x, y));
  } else if (action == GLFW_RELEASE && s.mouseHeld) {
    s.mouseHeld = false;
    Queue(s, PointerPhase::Up, PointerPixels(w, x, y));
  }
}

void OnCursor(GLFWwindow* w, double x, double y) {
  auto& s = *static_cast<WindowState*>(glfwGetWindowUserPointer(w));
  if (s.mouseHeld) Queue(s, PointerPhase::Move, PointerPixels(w, x, y));
}

void OnScroll(GLFWwindow* w, double dx, double dy) {
  auto& s = *static_cast<WindowState*>(glfwGetWindowUserPointer(w));
  double x = 0, y = 0;
  glfwGetCursorPos(w, &x, &y);
  Vector2 p = PointerPixels(w, x, y);
  // GLFW counts notches with y positive away from the user, as the input does.
  s.rt->input().QueueScroll(p.x, p.y, float(dx), float(dy));
}

// Returns false and leaves `out` unwritten for a key the game does not use.
bool MapKey(int glfwKey, Key* out) {
  switch (glfwKey) {
    case GLFW_KEY_P:
      *out = Key::P;
      return true;
    case GLFW_KEY_ESCAPE:
      *out = Key::Escape;
      return true;
    case GLFW_KEY_SPACE:
      *out = Key::Space;
      return true;
    case GLFW_KEY_ENTER:
    case GLFW_KEY_KP_ENTER:
      *out = Key::Enter;
      return true;
    case GLFW_KEY_BACKSPACE:
      *out = Key::Backspace;
      return true;
    case GLFW_KEY_LEFT:
      *out = Key::Left;
      return true;
    case GLFW_KEY_RIGHT:
      *out = Key::Right;
      return true;
    case GLFW_KEY_UP:
      *out = Key::Up;
      return true;
    case GLFW_KEY_DOWN:
      *out = Key::Down;
      return true;
    default:
      return false;
  }
}

void OnKey(GLFWwindow* w, int key, int, int action, int) {
  auto& s = *static_cast<WindowState*>(glfwGetWindowUserPointer(w));
  Key k;
  // Repeats are dropped, so a held key gives one press and one release. MapKey must succeed before
  // `k` is read, as it starts uninitialised.
  if (action == GLFW_REPEAT || !MapKey(key, &k)) return;
  s.rt->input().QueueKey(k, action == GLFW_PRESS);
}

// Typed text arrives here as Unicode code points with the keyboard layout applied, apart from the
// presses OnKey queues.
void OnChar(GLFWwindow* w, unsigned int codepoint) {
  auto& s = *static_cast<WindowState*>(glfwGetWindowUserPointer(w));
  s.rt->input().QueueChar(codepoint);
}

void OnError(int code, const char* text) {
  Log::Warning(Format("GLFW error {0}: {1}", code, text));
}

// Pixels per inch of the window's framebuffer, from the monitor's reported size.
float DensityOf(GLFWwindow* w) {
  int ww = 1, wh = 1, fw = 1, fh = 1;
  glfwGetWindowSize(w, &ww, &wh);
  glfwGetFramebufferSize(w, &fw, &fh);
  float pixelsPerUnit = float(fw) / float(std::max(ww, 1));
  GLFWmonitor* m = glfwGetPrimaryMonitor();
  float xscale = 1.0f, yscale = 1.0f;
  glfwGetWindowContentScale(w, &xscale, &yscale);
  if (m) {
    int mmW = 0, mmH = 0;
    glfwGetMonitorPhysicalSize(m, &mmW, &mmH);
    const GLFWvidmode* mode = glfwGetVideoMode(m);
    if (mode && mmW > 0) {
      // A mode 1920 pixels wide on a 508 mm monitor is 1920 / 20 inches = 96, then scaled by the
      // framebuffer pixels per window unit.
      float dpi = float(mode->width) / (float(mmW) / 25.4f) * pixelsPerUnit;
      // Some displays report nonsense sizes; keep to what monitors can be.
      if (dpi >= 50.0f && dpi <= 800.0f) return dpi;
    }
  }
  return 96.0f * xscale * pixelsPerUnit;
}

void SetScreen(Runtime& rt, int width, int height, float dpi) {
  Screen& s = rt.screen();
  s.SetResolution(width, height);
  s.SetDpi(dpi);
  s.ClearSafeArea();
  // A square screen counts as portrait.
  s.SetOrientation(height >= width ? DeviceOrientation::Portrait
                                   : DeviceOrientation::LandscapeLeft);
}

// A screenshot that was not written: said to the caller where it asked, else in the log.
void ScreenshotFailed(const RunOptions& options, const std::string& why) {
  if (options.screenshotError) {
    *options.screenshotError = why;
  } else {
    Log::Error("The screenshot " + options.screenshotPath + " could not be saved: " + why);
  }
}

// Reads the pixels back from the current context, so it has to run after Draw and before the
// buffers are swapped, which leaves the back buffer undefined.
bool SaveScreenshot(const RunOptions& options, int width, int height) {
  std::string error;
  const std::string& path = options.screenshotPath;
  if (!WritePng(path, width, height, GlRenderer::ReadPixels(width, height), &error)) {
    ScreenshotFailed(options, error);
    return false;
  }
  Log::Info(Format("Screenshot of {0} x {1} saved to {2}", width, height, path));
  return true;
}

// Brings the GL driver up without a window, on the calling thread: an EGL display of the
// surfaceless platform (the machine's own driver), a context of its own, and the renderer's
// programs compiled and each drawn once into a small target; the context then goes. Leaves the
// display in `display` (and `context`, where it stopped before the end), no longer current.
// Stops compiling and drawing once `windowUp` is set.
void WarmUpDriver(void*& display, void*& context, const std::atomic<bool>& windowUp) {
  // The function belongs to an EGL extension, so it is looked up at run time. Without it the
  // warm-up ends with nothing to clean up.
  auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) return;
  EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (d == EGL_NO_DISPLAY || !eglInitialize(d, nullptr, nullptr)) return;
  // Stored as soon as the display is initialised, so that EndDriverWarmUp can terminate it
  // whichever return below is taken.
  display = d;
  // A surface type of 0 asks for no kind of surface. Left out, EGL would demand window support,
  // which this context, made current without a surface, does not need.
  const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, 0,
                                  EGL_NONE};
  const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  if (!eglBindAPI(EGL_OPENGL_ES_API) || !eglChooseConfig(d, configAttribs, &config, 1, &count) ||
      count < 1) {
    return;
  }
  EGLContext c = eglCreateContext(d, config, EGL_NO_CONTEXT, contextAttribs);
  if (c == EGL_NO_CONTEXT) return;
  // Stored before it is made current: if that fails, EndDriverWarmUp destroys it.
  context = c;
  if (!eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, c)) return;
  {
    GLuint target[3] = {};  // framebuffer, colour, depth
    glGenFramebuffers(1, &target[0]);
    glBindFramebuffer(GL_FRAMEBUFFER, target[0]);
    glGenRenderbuffers(2, &target[1]);
    glBindRenderbuffer(GL_RENDERBUFFER, target[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 16, 16);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, target[1]);
    glBindRenderbuffer(GL_RENDERBUFFER, target[2]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, 16, 16);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, target[2]);
    // One program at a time, and none once the window's context is up: from then on the window
    // compiles its own, and a compile here would only take the processor from it.
    GlProgram programs[3];
    const char* sources[3][3] = {{"lit", shaders::kLitVertex, shaders::kLitFragment},
                                 {"sky", shaders::kSkyVertex, shaders::kSkyFragment},
                                 {"quad", shaders::kQuadVertex, shaders::kQuadFragment}};
    int compiled = 0;
    std::string error;
    // `compiled` ends as the number of programs built, which may be under 3 when the window comes
    // up early; the drawing loop below goes no further than that.
    for (; compiled < 3 && !windowUp.load(std::memory_order_relaxed); ++compiled) {
      programs[compiled].Start(sources[compiled][0], sources[compiled][1], sources[compiled][2]);
      programs[compiled].Finish(&error);
    }
    // One triangle, large enough to cover the whole viewport. Each vertex has 12 floats, of which
    // the attributes below read the first 10.
    const float vertices[3 * 12] = {-1, -1, 0, 0, 0, 1, 0, 0, 1, 1, 1, 1,  //
                                    3,  -1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1,  //
                                    -1, 3,  0, 0, 0, 1, 0, 1, 1, 1, 1, 1};
    GLuint vao = 0, buffer = 0, texture = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof vertices, vertices, GL_STATIC_DRAW);
    for (GLuint a = 0; a < 3; ++a) {
      glEnableVertexAttribArray(a);
      // Attributes 0, 1 and 2 take 3, 3 and 4 floats at byte offsets 0, 12 and 24, with a stride
      // of 48.
      glVertexAttribPointer(a, a == 2 ? 4 : 3, GL_FLOAT, GL_FALSE, 12 * sizeof(float),
                            reinterpret_cast<void*>(uintptr_t(a * 3 * sizeof(float))));
    }
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // A 1 x 1 image is its own full mip chain, so the texture is complete under GL's default
    // filter with no parameters set.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glEnable(GL_DEPTH_TEST);
    for (int i = 0; i < compiled && !windowUp.load(std::memory_order_relaxed); ++i) {
      programs[i].Use();
      glDrawArrays(GL_TRIANGLES, 0, 3);
      // The first program is drawn without blending and the later ones with it.
      glEnable(GL_BLEND);
    }
    // Waits for the draws to be carried out before their objects and the context are removed.
    glFinish();
    glDeleteTextures(1, &texture);
    glDeleteBuffers(1, &buffer);
    glDeleteVertexArrays(1, &vao);
    glDeleteRenderbuffers(2, &target[1]);
    glDeleteFramebuffers(1, &target[0]);
  }
  // The block above has closed, so the GlProgram destructors have run while the context was still
  // current.
  eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  // What the driver keeps per context (the compiled programs and their variants) is no help to
  // the window's context, which compiles its own: it goes now, before the first frame is built
  // beside it. What the process keeps (the driver loaded, its compiler started, its cache of
  // compiled shaders read) stays with the display until the first frame is shown.
  eglDestroyContext(d, c);
  // Cleared so that EndDriverWarmUp does not destroy the context a second time.
  context = nullptr;
  eglReleaseThread();
}

}  // namespace

// The thread uses this object's members, and destroying a std::thread that is still joinable would
// terminate the process, so it is joined first.
DesktopPlatform::~DesktopPlatform() { EndDriverWarmUp(); }

void DesktopPlatform::StartDriverWarmUp() {
  // A second call does nothing while a thread or display is held. The joinable test comes first,
  // so warmDisplay_ is not read while the thread may be writing it.
  if (warmUp_.joinable() || warmDisplay_ || !DisplayAvailable()) return;
  windowUp_ = false;
  warmUp_ = std::thread([this] { WarmUpDriver(warmDisplay_, warmContext_, windowUp_); });
}

void DesktopPlatform::EndDriverWarmUp() {
  // Raising the flag first lets the thread skip its remaining programs, which shortens the join.
  // The join also makes the thread's writes to the two pointers visible here.
  windowUp_ = true;
  if (warmUp_.joinable()) warmUp_.join();
  if (warmDisplay_) {
    auto display = static_cast<EGLDisplay>(warmDisplay_);
    if (warmContext_) eglDestroyContext(display, static_cast<EGLContext>(warmContext_));
    eglTerminate(display);
  }
  // With both pointers null a repeated call finds nothing to release; Run may call this twice, and
  // the destructor calls it again.
  warmDisplay_ = warmContext_ = nullptr;
}

// Looks at the environment alone, and a variable set to nothing counts as absent. No connection is
// tried, so glfwInit can still fail after this returns true.
bool DesktopPlatform::DisplayAvailable() {
  const char* x = std::getenv("DISPLAY");
  const char* wl = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wl && *wl);
}

int DesktopPlatform::Run(Runtime& rt, const RunOptions& options) {
  const bool screenshot = !options.screenshotPath.empty();
  // Refused before anything is opened, with status 2 rather than the 1 used for failures while
  // running.
  if (screenshot && options.screenshotFrame < 0) {
    Log::Error("A screenshot needs the frame to take it at (--at-frame N)");
    return 2;
  }
  if (!DisplayAvailable()) {
    if (screenshot || settings_.hidden) return RunOffscreen(rt, options);
    Log::Error("There is no display to open a window on");
    return 1;
  }
  // GLFW accepts this before glfwInit, so errors from starting up are logged too.
  glfwSetErrorCallback(OnError);
  if (!glfwInit()) {
    if (screenshot || settings_.hidden) return RunOffscreen(rt, options);
    Log::Error("The window system could not be started");
    return 1;
  }
  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
  glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
  glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
  glfwWindowHint(GLFW_DEPTH_BITS, 24);
  glfwWindowHint(GLFW_ALPHA_BITS, 0);
  glfwWindowHint(GLFW_VISIBLE, settings_.hidden ? GLFW_FALSE : GLFW_TRUE);
  GLFWwindow* window = glfwCreateWindow(settings_.width, settings_.height, settings_.title.c_str(),
                                        nullptr, nullptr);
  windowUp_ = true;  // from here on the window compiles its own programs
  if (!window) {
    glfwTerminate();
    if (screenshot || settings_.hidden) return RunOffscreen(rt, options);
    Log::Error("The window could not be opened (no OpenGL ES 3 here?)");
    return 1;
  }
  glfwSetWindowSizeLimits(window, 120, 160, GLFW_DONT_CARE, GLFW_DONT_CARE);
  glfwMakeContextCurrent(window);
  // Screenshot runs do not follow the clock, so waiting for the display would just slow them.
  glfwSwapInterval(settings_.vsync && !screenshot ? 1 : 0);

  // Lives on this stack frame, which outlasts the window. The pointer is set before the callbacks
  // are installed because they use it unchecked.
  WindowState state{&rt, false};
  glfwSetWindowUserPointer(window, &state);
  glfwSetMouseButtonCallback(window, OnMouseButton);
  glfwSetCursorPosCallback(window, OnCursor);
  glfwSetScrollCallback(window, OnScroll);
  glfwSetKeyCallback(window, OnKey);
  glfwSetCharCallback(window, OnChar);

  int status = 0;
  {
    // The enclosing block ends the renderer's life before glfwDestroyWindow takes away its
    // context.
    GlRenderer renderer;
    std::string error;
    if (!renderer.Init(&error)) {
      Log::Error("The renderer could not start: " + error);
      status = 1;
    } else {
      Log::Info("Drawing with OpenGL ES " + GlRenderer::Describe());
      auto last = std::chrono::steady_clock::now();
      bool shot = false;
      for (int frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
        glfwPollEvents();
        if (glfwWindowShouldClose(window) || rt.quitRequested() || options.Stopped()) break;
        int fw = 0, fh = 0;
        glfwGetFramebufferSize(window, &fw, &fh);
        if (fw <= 0 || fh <= 0) {  // minimised: wait without stepping the game
          glfwWaitEventsTimeout(0.1);
          // Restarting the clock keeps the time spent minimised out of the next frame's step.
          last = std::chrono::steady_clock::now();
          // Cancels the loop's increment, so a minimised pass uses up no frame number: 10 goes to
          // 9 and back to 10.
          --frame;
          continue;
        }
        SetScreen(rt, fw, fh, DensityOf(window));
        if (options.beforeFrame) options.beforeFrame(rt, frame);
        auto now = std::chrono::steady_clock::now();
        double dt = screenshot ? kFixedFrame : std::chrono::duration<double>(now - last).count();
        last = now;
        rt.Frame(dt);
        renderer.Draw(rt, fw, fh);
        if (screenshot && frame == options.screenshotFrame) {
          status = SaveScreenshot(options, fw, fh) ? 0 : 1;
          shot = true;
          break;
        }
        // Stopping here leaves this frame drawn but not swapped to the screen.
        if (options.afterFrame && !options.afterFrame(rt, frame)) break;
        glfwSwapBuffers(window);
        if (frame == 0) EndDriverWarmUp();  // the first frame is shown: its help is over
      }
      // Ended before the frame (--frames, the window closed, a signal): no picture is a failure.
      if (screenshot && !shot) {
        ScreenshotFailed(options,
                         Format("the run ended before frame {0}", options.screenshotFrame));
        status = 1;
      }
    }
  }
  // Covers runs that ended before the first swap or whose renderer did not start; otherwise it has
  // nothing left to do.
  EndDriverWarmUp();
  glfwDestroyWindow(window);
  glfwTerminate();
  return status;
}

int DesktopPlatform::RunOffscreen(Runtime& rt, const RunOptions& options) {
  // Without a window the picture is the window's default size in pixels at 2x density.
  const int width = settings_.width * 2, height = settings_.height * 2;
  std::string error;
  // Declared before the renderer and so destroyed after it, on the early return as well.
  auto ctx = OffscreenContext::Create(width, height, &error);
  if (!ctx) {
    Log::Error("No display and no offscreen OpenGL ES 3: " + error);
    return 1;
  }
  int status = 0;
  GlRenderer renderer;
  if (!renderer.Init(&error)) {
    Log::Error("The renderer could not start: " + error);
    return 1;
  }
  Log::Info("Drawing offscreen with OpenGL ES " + GlRenderer::Describe());
  const bool screenshot = !options.screenshotPath.empty();
  bool shot = false;
  for (int frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
    if (rt.quitRequested() || options.Stopped()) break;
    // Twice 96, matching the doubled size: the default 450 x 800 is drawn as 900 x 1600.
    SetScreen(rt, width, height, 192.0f);
    if (options.beforeFrame) options.beforeFrame(rt, frame);
    rt.Frame(kFixedFrame);
    renderer.Draw(rt, width, height);
    if (screenshot && frame == options.screenshotFrame) {
      status = SaveScreenshot(options, width, height) ? 0 : 1;
      shot = true;
      break;
    }
    if (options.afterFrame && !options.afterFrame(rt, frame)) break;
  }
  // A run of 10 frames covers 0 to 9, so asking for frame 10 ends here with status 1.
  if (screenshot && !shot) {
    ScreenshotFailed(options, Format("the run ended before frame {0}", options.screenshotFrame));
    status = 1;
  }
  return status;
}

}  // namespace engine
