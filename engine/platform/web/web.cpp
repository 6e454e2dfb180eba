#include "engine/platform/web/web.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/render/gl/gl_renderer.h"

namespace engine {

namespace {

constexpr const char* kCanvas = "#canvas";

// The page's side: its script (web/game.js) defines these on `window.game`.
EM_JS(double, js_safe_inset, (int side),
      { return (window.game && window.game.safeInset) ? window.game.safeInset(side) : 0; });
EM_JS(int, js_is_phone, (),
      { return (window.game && window.game.isPhone && window.game.isPhone()) ? 1 : 0; });
EM_JS(int, js_orientation, (),
      { return (window.game && window.game.orientation) ? window.game.orientation() : 0; });
EM_JS(double, js_canvas_left, (), {
  const c = document.getElementById('canvas');
  return c ? c.getBoundingClientRect().left : 0;
});
EM_JS(double, js_canvas_top, (), {
  const c = document.getElementById('canvas');
  return c ? c.getBoundingClientRect().top : 0;
});
EM_JS(void, js_first_frame, (), {
  if (window.game && window.game.firstFrame) window.game.firstFrame();
});
EM_JS(void, js_frame_done, (int frames), { window.gameFrames = frames; });
EM_JS(void, js_trace_line, (const char* line), {
  if (window.game && window.game.traceLine) window.game.traceLine(UTF8ToString(line));
});
EM_JS(void, js_recording_line, (const char* line), {
  if (window.game && window.game.recordingLine) window.game.recordingLine(UTF8ToString(line));
});
EM_JS(int, js_vibrate, (const int* pattern, int count), {
  if (!window.game || !window.game.vibrate) return 0;
  return window.game.vibrate(Array.from(HEAP32.subarray(pattern >> 2, (pattern >> 2) + count))) ? 1
                                                                                                : 0;
});
// The drawing buffer's pixels per CSS pixel: the page's choice (it holds the device's ratio to
// what the frame can afford).
EM_JS(double, js_pixel_ratio, (), {
  return (window.game && window.game.pixelRatio) ? window.game.pixelRatio()
                                                 : (window.devicePixelRatio || 1);
});
EM_JS(void, js_stopped, (int status), {
  if (window.game && window.game.stopped) window.game.stopped(status);
});
// The page's text input over the field being edited (web/page.js, window.game.textInput).
// Rectangles are CSS pixels from the canvas's top-left corner.
EM_JS(void, js_text_open,
      (int id, int kind, const char* text, int limit, double x, double y, double w, double h), {
        if (window.game && window.game.textInput)
          window.game.textInput.open(id, kind, UTF8ToString(text), limit, x, y, w, h);
      });
EM_JS(void, js_text_move, (double x, double y, double w, double h), {
  if (window.game && window.game.textInput) window.game.textInput.move(x, y, w, h);
});
EM_JS(void, js_text_set, (const char* text), {
  if (window.game && window.game.textInput) window.game.textInput.setText(UTF8ToString(text));
});
EM_JS(void, js_text_close, (), {
  if (window.game && window.game.textInput) window.game.textInput.close();
});
EM_JS(void, js_text_arm, (int armed, int kind, double x, double y, double w, double h), {
  if (window.game && window.game.textInput) window.game.textInput.arm(armed, kind, x, y, w, h);
});
// What the page's input did since the last poll for edit `id`: bit 0 its text changed (written
// to `buf` as UTF-8, its caret in characters to `caret`), bit 1 editing ended (Enter, or the
// input let go), bit 2 it was cancelled (Escape).
EM_JS(int, js_text_poll, (int id, char* buf, int size, int* caret), {
  if (!window.game || !window.game.textInput) return 0;
  const r = window.game.textInput.poll(id);
  if (r.flags & 1) {
    stringToUTF8(r.text, buf, size);
    HEAP32[caret >> 2] = r.caret;
  }
  return r.flags;
});
// Whether the page's input has the keyboard (its keys are then not the game's).
EM_JS(int, js_text_focused, (), {
  return (window.game && window.game.textInput && window.game.textInput.focused()) ? 1 : 0;
});

struct Loop {
  Runtime* rt = nullptr;
  RunOptions options;
  std::unique_ptr<GlRenderer> renderer;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
  int frame = 0;
  double last = 0.0;
  bool hidden = false;
  int width = 0, height = 0;  // framebuffer pixels
  double cssWidth = 1, cssHeight = 1;
  // The primary pointer: the first finger down (by its identifier), or the mouse.
  bool touchActive = false;
  long touchId = -1;
  bool mouseHeld = false;
  // The field being edited as the page's input shows it.
  int shownEdit = 0;
  Rect shownRect;
  std::string shownText;
  bool shownArmed = false;
  Rect shownArmedRect;
  std::vector<char> pollBuffer = std::vector<char>(16384);
  bool stopped = false;
};

Loop* g_loop = nullptr;  // one game per page

double PixelRatio() {
  double r = js_pixel_ratio();
  return std::isfinite(r) ? std::clamp(r, 1.0, 4.0) : 1.0;
}

void Resize(Loop& l) {
  double cw = 0, ch = 0;
  emscripten_get_element_css_size(kCanvas, &cw, &ch);
  if (cw < 1 || ch < 1) return;
  l.cssWidth = cw;
  l.cssHeight = ch;
  double dpr = PixelRatio();
  int w = std::max(1, int(std::lround(cw * dpr))), h = std::max(1, int(std::lround(ch * dpr)));
  bool resized = w != l.width || h != l.height;
  if (resized) {
    emscripten_set_canvas_element_size(kCanvas, w, h);
    l.width = w;
    l.height = h;
  }
  // The page's insets and orientation change with the size; asking for them makes the browser
  // compute styles, so only on a resize and about once a second.
  if (!resized && l.frame % 60 != 0) return;
  Screen& s = l.rt->screen();
  s.SetResolution(w, h);
  // CSS pixels are about 1/160 inch on phones and 1/96 inch on desktop screens.
  double cssPerInch = js_is_phone() ? 160.0 : 96.0;
  s.SetDpi(float(cssPerInch * (w / cw)));
  float kx = float(w / cw), ky = float(h / ch);
  float left = float(js_safe_inset(3)) * kx, right = float(js_safe_inset(1)) * kx;
  float top = float(js_safe_inset(0)) * ky, bottom = float(js_safe_inset(2)) * ky;
  if (left + right + top + bottom > 0.0f) {
    s.SetSafeArea(
        Rect{left, bottom, std::max(0.0f, w - left - right), std::max(0.0f, h - top - bottom)});
  } else {
    s.ClearSafeArea();
  }
  int o = js_orientation();
  s.SetOrientation(o >= 1 && o <= 4
                       ? static_cast<DeviceOrientation>(o)
                       : (h >= w ? DeviceOrientation::Portrait : DeviceOrientation::LandscapeLeft));
}

// CSS pixels relative to the canvas -> screen pixels, y up.
Vector2 ToScreen(const Loop& l, double x, double y) {
  float kx = float(l.width / l.cssWidth), ky = float(l.height / l.cssHeight);
  return {float(x) * kx, float(l.height) - float(y) * ky};
}

void Queue(Loop& l, PointerPhase phase, const Vector2& p) {
  l.rt->input().QueuePointer(PointerEvent{phase, p.x, p.y});
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* user) {
  Loop& l = *static_cast<Loop*>(user);
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    if (!t.isChanged) continue;
    Vector2 p = ToScreen(l, t.targetX, t.targetY);
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
      if (l.touchActive || l.mouseHeld) continue;  // later fingers are not the primary pointer
      l.touchActive = true;
      l.touchId = t.identifier;
      Queue(l, PointerPhase::Down, p);
    } else if (l.touchActive && t.identifier == l.touchId) {
      if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
        Queue(l, PointerPhase::Move, p);
      } else {  // end or cancel
        l.touchActive = false;
        Queue(l, PointerPhase::Up, p);
      }
    }
  }
  return EM_TRUE;  // no scrolling, zooming or emulated mouse events
}

// Screen pixels (y up) -> CSS pixels from the canvas's top-left corner.
struct CssRect {
  double x, y, w, h;
};
CssRect ToCss(const Loop& l, const Rect& r) {
  double kx = l.width / l.cssWidth, ky = l.height / l.cssHeight;
  return {r.x / kx, (l.height - r.yMax()) / ky, r.width / kx, r.height / ky};
}

int KindCode(TextEdit::Kind k) {
  switch (k) {
    case TextEdit::Kind::Integer:
      return 1;
    case TextEdit::Kind::Decimal:
      return 2;
    default:
      return 0;
  }
}

// Before the frame: what was typed into the page's input goes to the field.
void TakeTextInput(Loop& l) {
  if (l.shownEdit == 0) return;
  int caret = 0;
  int flags = js_text_poll(l.shownEdit, l.pollBuffer.data(), int(l.pollBuffer.size()), &caret);
  Input& in = l.rt->input();
  if (flags & 1) {
    // The page has this text already: it is not sent back unless the field changes it.
    l.shownText.assign(l.pollBuffer.data());
    in.QueueEditText(l.shownEdit, l.shownText, caret);
  }
  if (flags & 4) {
    // Escape: the field puts its text back as it does for the key.
    in.QueueKey(Key::Escape, true);
    in.QueueKey(Key::Escape, false);
  } else if (flags & 2) {
    in.QueueEditEnd(l.shownEdit);
  }
}

// After the frame: the page's input follows the field being edited (or the one held down).
void ShowTextInput(Loop& l) {
  const TextEdit& e = l.rt->input().textEdit();
  if (e.id != l.shownEdit) {
    if (l.shownEdit != 0) js_text_close();
    l.shownEdit = e.id;
    if (e.id != 0) {
      CssRect c = ToCss(l, e.rect);
      js_text_open(e.id, KindCode(e.kind), e.text.c_str(), e.characterLimit, c.x, c.y, c.w, c.h);
      l.shownRect = e.rect;
      l.shownText.assign(e.text);
    }
  } else if (e.id != 0) {
    if (!(e.rect == l.shownRect)) {
      CssRect c = ToCss(l, e.rect);
      js_text_move(c.x, c.y, c.w, c.h);
      l.shownRect = e.rect;
    }
    if (e.text != l.shownText) {
      js_text_set(e.text.c_str());
      l.shownText.assign(e.text);
    }
  }
  if (e.armed != l.shownArmed || (e.armed && !(e.armedRect == l.shownArmedRect))) {
    CssRect c = ToCss(l, e.armedRect);
    js_text_arm(e.armed ? 1 : 0, KindCode(e.armedKind), c.x, c.y, c.w, c.h);
    l.shownArmed = e.armed;
    l.shownArmedRect = e.armedRect;
  }
}

EM_BOOL OnWheel(int, const EmscriptenWheelEvent* e, void* user) {
  Loop& l = *static_cast<Loop*>(user);
  // The page's wheel counts pixels (about 100 a notch), lines (3 a notch) or pages, and positive
  // toward the user; the input counts notches away from the user.
  double per = e->deltaMode == DOM_DELTA_LINE ? 3.0 : e->deltaMode == DOM_DELTA_PAGE ? 1.0 : 100.0;
  double x = e->mouse.clientX - js_canvas_left(), y = e->mouse.clientY - js_canvas_top();
  Vector2 p = ToScreen(l, x, y);
  l.rt->input().QueueScroll(p.x, p.y, float(-e->deltaX / per), float(-e->deltaY / per));
  return EM_TRUE;  // the page itself does not scroll
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* user) {
  Loop& l = *static_cast<Loop*>(user);
  if (l.touchActive) return EM_FALSE;
  double x = e->clientX - js_canvas_left(), y = e->clientY - js_canvas_top();
  Vector2 p = ToScreen(l, x, y);
  if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
    if (e->button != 0) return EM_FALSE;
    l.mouseHeld = true;
    Queue(l, PointerPhase::Down, p);
    return EM_TRUE;
  }
  if (!l.mouseHeld) return EM_FALSE;
  if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
    Queue(l, PointerPhase::Move, p);
  } else if (type == EMSCRIPTEN_EVENT_MOUSEUP && e->button == 0) {
    l.mouseHeld = false;
    Queue(l, PointerPhase::Up, p);
  }
  return EM_FALSE;
}

bool MapKey(const EmscriptenKeyboardEvent* e, Key* out) {
  std::string code = e->code;
  if (code == "KeyP")
    *out = Key::P;
  else if (code == "Escape")
    *out = Key::Escape;
  else if (code == "Space")
    *out = Key::Space;
  else if (code == "Enter" || code == "NumpadEnter")
    *out = Key::Enter;
  else if (code == "Backspace")
    *out = Key::Backspace;
  else if (code == "ArrowLeft")
    *out = Key::Left;
  else if (code == "ArrowRight")
    *out = Key::Right;
  else if (code == "ArrowUp")
    *out = Key::Up;
  else if (code == "ArrowDown")
    *out = Key::Down;
  else
    return false;
  return true;
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* user) {
  Loop& l = *static_cast<Loop*>(user);
  // Typing into the page's input reaches the field through the input's text, not as keys.
  if (js_text_focused()) return EM_FALSE;
  Key k;
  if (type == EMSCRIPTEN_EVENT_KEYPRESS) {
    if (e->charCode >= 0x20) l.rt->input().QueueChar(e->charCode);
    return EM_FALSE;
  }
  if (e->repeat || !MapKey(e, &k)) return EM_FALSE;
  l.rt->input().QueueKey(k, type == EMSCRIPTEN_EVENT_KEYDOWN);
  return EM_FALSE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
  Loop& l = *static_cast<Loop*>(user);
  l.hidden = e->hidden;
  // No sound from a page nobody sees (and the device rests while the app is switched away).
  l.rt->System<AudioSystem>().SetPaused(l.hidden);
  if (l.hidden) {
    // A finger or button held when the page went away is released when it comes back.
    if (l.touchActive || l.mouseHeld) {
      l.touchActive = l.mouseHeld = false;
      Queue(l, PointerPhase::Up, l.rt->input().pointerPosition());
    }
  } else {
    l.last = emscripten_get_now();  // no jump in game time for the time away
  }
  return EM_FALSE;
}

EM_BOOL OnContextLost(int, const void*, void*) {
  Log::Error("The page lost its WebGL context");
  return EM_TRUE;
}

void Stop(Loop& l, int status) {
  emscripten_cancel_main_loop();
  js_stopped(status);
  l.stopped = true;
}

bool RunIsOver(const Loop& l) {
  return l.rt->quitRequested() || l.options.Stopped() ||
         (l.options.frames >= 0 && l.frame >= l.options.frames);
}

// The game's part of a frame: the page's size, the frame's input, the frame itself.
void StepGame(Loop& l) {
  double now = emscripten_get_now();
  double dt = (now - l.last) / 1000.0;
  l.last = now;
  Resize(l);
  TakeTextInput(l);
  if (l.options.beforeFrame) l.options.beforeFrame(*l.rt, l.frame);
  l.rt->Frame(dt);
  ShowTextInput(l);
}

// Drawing the frame the game has stepped, and what follows it.
void DrawFrame(Loop& l) {
  emscripten_webgl_make_context_current(l.context);
  l.renderer->Draw(*l.rt, l.width, l.height);
  if (l.frame == 0) js_first_frame();
  bool goOn = !l.options.afterFrame || l.options.afterFrame(*l.rt, l.frame);
  ++l.frame;
  js_frame_done(l.frame);
  if (!goOn) Stop(l, 0);
}

void Step(void* user) {
  Loop& l = *static_cast<Loop*>(user);
  if (l.hidden) return;
  if (RunIsOver(l)) {
    Stop(l, 0);
    return;
  }
  StepGame(l);
  DrawFrame(l);
}

}  // namespace

void WebPlatform::PublishTraceLine(const std::string& line) { js_trace_line(line.c_str()); }

void WebPlatform::PublishRecordingLine(const std::string& line) { js_recording_line(line.c_str()); }

bool WebPlatform::Vibrate(std::span<const int> pattern) {
  return !pattern.empty() && js_vibrate(pattern.data(), int(pattern.size())) != 0;
}

int WebPlatform::Run(Runtime& rt, const RunOptions& options) {
  if (!options.screenshotPath.empty()) {
    Log::Error("The browser build takes no screenshots: use the browser's own");
    return 2;
  }
  // Lives for the page's lifetime, off main's stack.
  g_loop = new Loop();
  Loop& l = *g_loop;
  l.rt = &rt;
  l.options = options;
  EmscriptenVisibilityChangeEvent visibility;
  if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS)
    l.hidden = visibility.hidden;
  // The first frame's game step (the boot scene starting, the main scene built) needs no
  // context, and goes first: a browser just started readies its GPU meanwhile, which is most of
  // the wait for a context. The frame is then drawn as soon as there is one.
  const bool stepped = !l.hidden && !RunIsOver(l);
  if (stepped) {
    l.last = emscripten_get_now();
    StepGame(l);
  }

  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.majorVersion = 2;
  attrs.minorVersion = 0;
  attrs.alpha = EM_FALSE;  // an opaque canvas
  attrs.depth = EM_TRUE;
  attrs.antialias = EM_TRUE;
  attrs.premultipliedAlpha = EM_FALSE;
  attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
  // The renderer uses WebGL2 alone; switching every extension on delays the first frame (by
  // some 20 ms in a software renderer).
  attrs.enableExtensionsByDefault = EM_FALSE;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = emscripten_webgl_create_context(kCanvas, &attrs);
  if (ctx <= 0) {
    Log::Error("This browser cannot draw the game: WebGL2 is not available");
    js_stopped(1);
    return 1;
  }
  emscripten_webgl_make_context_current(ctx);
  l.context = ctx;
  l.renderer = std::make_unique<GlRenderer>();
  std::string error;
  if (!l.renderer->Init(&error)) {
    Log::Error("The renderer could not start: " + error);
    js_stopped(1);
    return 1;
  }
  Log::Info("Drawing with " + GlRenderer::Describe());

  emscripten_set_touchstart_callback(kCanvas, &l, EM_TRUE, OnTouch);
  emscripten_set_touchmove_callback(kCanvas, &l, EM_TRUE, OnTouch);
  emscripten_set_touchend_callback(kCanvas, &l, EM_TRUE, OnTouch);
  emscripten_set_touchcancel_callback(kCanvas, &l, EM_TRUE, OnTouch);
  emscripten_set_mousedown_callback(kCanvas, &l, EM_TRUE, OnMouse);
  // Moves and releases outside the canvas still belong to a press that began on it.
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, &l, EM_TRUE, OnMouse);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, &l, EM_TRUE, OnMouse);
  emscripten_set_wheel_callback(kCanvas, &l, EM_TRUE, OnWheel);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &l, EM_TRUE, OnKey);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &l, EM_TRUE, OnKey);
  emscripten_set_keypress_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &l, EM_TRUE, OnKey);
  emscripten_set_visibilitychange_callback(&l, EM_TRUE, OnVisibility);
  emscripten_set_webglcontextlost_callback(kCanvas, &l, EM_TRUE, OnContextLost);

  if (stepped) {
    DrawFrame(l);
    if (l.stopped) return 0;
  }
  Resize(l);
  l.last = emscripten_get_now();
  // The browser's frame loop (requestAnimationFrame); this call does not return.
  emscripten_set_main_loop_arg(Step, &l, 0, 1);
  return 0;
}

}  // namespace engine
