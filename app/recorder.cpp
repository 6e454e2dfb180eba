#include "app/recorder.h"

#include <cstdio>

#include "engine/core/format.h"
#include "engine/platform/headless/headless.h"

namespace app {

namespace {

class RecordingSystem : public engine::Subsystem {
 public:
  Recorder* recorder = nullptr;
  void OnInputPhase() override {
    if (recorder) recorder->OnInputPhase();
  }
  void OnEndOfFrame() override {
    if (recorder) recorder->OnEndOfFrame();
  }
};

// The shortest text that reads back as the very same float (0.02, not 0.0199999996): a frame's
// length or a position played again is the one the frame had. Formatted in place, in one pass.
struct Num {
  char text[24];
  explicit Num(float v) { *fmt::format_to_n(text, sizeof text - 1, "{}", v).out = '\0'; }
};

bool SameScreen(const engine::Screen& a, const engine::Screen& b) {
  return a.width() == b.width() && a.height() == b.height() && a.reportedDpi() == b.reportedDpi() &&
         a.safeArea() == b.safeArea() && a.orientation() == b.orientation();
}

}  // namespace

Recorder::~Recorder() { Detach(); }

void Recorder::Attach(engine::Runtime& rt, uint64_t seed) {
  rt_ = &rt;
  held_ = rt.input().pointerHeld();
  position_ = rt.input().pointerPosition();
  screenWritten_ = false;
  rt.System<RecordingSystem>().recorder = this;
  char buf[64];
  std::snprintf(buf, sizeof buf, "{\"seed\": %llu}", static_cast<unsigned long long>(seed));
  Write(buf);
}

void Recorder::Detach() {
  if (!rt_) return;
  if (auto* s = rt_->FindSystem<RecordingSystem>()) s->recorder = nullptr;
  rt_ = nullptr;
}

// Pointer lines and frame lengths come every frame of a slide in a window: lines are formatted
// into a buffer rather than built as JSON objects.
void Recorder::Pointer(const char* phase) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "{\"frame\": %d, \"pointer\": \"%s\", \"x\": %s, \"y\": %s}",
                rt_->time().frameCount, phase, Num(position_.x).text, Num(position_.y).text);
  Write(buf);
}

void Recorder::Write(const char* line) {
  line_.assign(line);
  if (lineSink_) lineSink_(line_);
  file_.WriteLine(line_);
}

void Recorder::OnInputPhase() {
  if (!rt_) return;
  const engine::Screen& screen = rt_->screen();
  if (!screenWritten_ || !SameScreen(screen, screen_)) {
    const engine::Rect a = screen.safeArea();
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "{\"frame\": %d, \"screen\": {\"width\": %d, \"height\": %d, \"dpi\": %s, "
                  "\"safe_area\": [%s, %s, %s, %s], \"orientation\": %d}}",
                  rt_->time().frameCount, screen.width(), screen.height(), Num(screen.dpi()).text,
                  Num(a.x).text, Num(a.y).text, Num(a.width).text, Num(a.height).text,
                  static_cast<int>(screen.orientation()));
    Write(buf);
    screen_ = screen;
    screenWritten_ = true;
  }

  // The lines that, folded into a snapshot, give the one this frame has: a press and a release
  // within one frame both show, at the frame's last position.
  const engine::Input& in = rt_->input();
  const bool down = in.pointerDown(), up = in.pointerUp(), held = in.pointerHeld();
  const engine::Vector2 p = in.pointerPosition();
  const bool moved = p != position_;
  position_ = p;
  if (held_ && up) {
    Pointer("up");
    if (down) Pointer("down");
    if (down && !held) Pointer("up");
  } else if (!held_ && down) {
    Pointer("down");
    if (up) Pointer("up");
    if (up && held) Pointer("down");
  } else if (moved) {
    Pointer("move");
  }
  held_ = held;
}

void Recorder::OnEndOfFrame() {
  if (!rt_) return;
  const float dt = rt_->time().unscaledDeltaTime;
  if (dt != static_cast<float>(engine::HeadlessPlatform::kFrameTime)) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "{\"frame\": %d, \"dt\": %s}", rt_->time().frameCount,
                  Num(dt).text);
    Write(buf);
  }
  file_.FlushIfDue();
}

}  // namespace app
