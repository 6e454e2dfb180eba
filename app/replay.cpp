/*
 * Turns the text of a recorded run into three lists in frame order (pointer events, frame lengths,
 * screens) and an optional seed, and plays them back into a runtime. Parse does the checking
 * before anything is played. The playback methods only walk forward, each list with its own
 * cursor, so they must be called with frame numbers that do not go down, and a second playback
 * needs a fresh Replay. Feed follows the screens with a cursor apart from FeedScreen's, so either
 * works without the other.
 */
#include "app/replay.h"

#include <algorithm>
#include <string_view>

#include "engine/core/data.h"

namespace app {

namespace {

// A replay of hours of play with a move on every frame stays well below these.
constexpr size_t kMaxReplayBytes = 64u << 20;
// Holds for each line by itself; the size of the whole text is limited in Load, not in Parse.
constexpr size_t kMaxLineBytes = 4096;
constexpr int kMaxFrame = 100000000;
constexpr long long kMaxSeed = 9000000000000000000LL;  // as --seed takes
constexpr double kMaxFrameSeconds = 1.0;  // the runtime takes at most 1/3 s of any frame
constexpr int kMaxScreenPixels = 16384;

}  // namespace

Replay Replay::Load(const std::string& path) {
  return Parse(engine::ReadDataFile(path, kMaxReplayBytes, "replay " + path), path);
}

Replay Replay::Parse(const std::string& text, const std::string& name) {
  Replay r;
  int lineNo = 0;
  // One below the first valid frame, so that a first line at frame 0 passes the order check.
  int lastFrame = -1;
  bool first = true;
  engine::DataLimits limits;
  limits.maxBytes = kMaxLineBytes;
  for (size_t start = 0; start < text.size();) {
    // The clamp turns "not found" into the end of the text, so a last line without a newline is
    // read too, and start then lands past the end and stops the loop.
    const size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line(text.data() + start, end - start);
    start = end + 1;
    ++lineNo;
    // Blank lines are counted before they are skipped, so the line numbers in messages match the
    // file. They leave `first` set: a seed may follow them.
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    const std::string where = "replay " + name + ", line " + std::to_string(lineNo);
    engine::DataReader j = engine::DataReader::Parse(line, where, limits);
    const bool isObject = j.json().is_object();
    const bool firstLine = first;
    first = false;
    if (isObject && j.Has("seed")) {
      engine::DataReader seed = j["seed"];
      if (!firstLine) seed.Fail("the seed on the first line only");
      const auto& v = seed.json();
      // The type is tested before the value is read. A number above the range of long long turns
      // negative in the conversion and is refused by the test for less than 0.
      if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > kMaxSeed) {
        seed.Fail("a whole number from 0 to " + std::to_string(kMaxSeed));
      }
      r.seed_ = v.get<uint64_t>();
      j.RejectUnknownKeys();
      continue;
    }
    engine::DataReader frameField = j["frame"];
    int frame = frameField.IntIn(0, kMaxFrame);
    // Equal frames pass, since one frame may hold a press and a release. The order runs across all
    // kinds of lines, and playback depends on it: its loops stop at the first entry of a later
    // frame.
    if (frame < lastFrame) {
      frameField.Fail("a frame from " + std::to_string(lastFrame) +
                      " on (the lines go in order of frames)");
    }
    lastFrame = frame;
    if (isObject && j.Has("dt")) {
      engine::DataReader dt = j["dt"];
      const auto& v = dt.json();
      if (!v.is_number() || !(v.get<double>() >= 0.0 && v.get<double>() <= kMaxFrameSeconds)) {
        dt.Fail("a frame length from 0 to " + std::to_string(int(kMaxFrameSeconds)) + " s");
      }
      j.RejectUnknownKeys();
      // Looking at the last entry is enough, because the frames are already known to be in order.
      if (!r.lengths_.empty() && r.lengths_.back().frame == frame) {
        frameField.Fail("one length a frame");
      }
      r.lengths_.push_back({frame, v.get<double>()});
      continue;
    }
    if (isObject && j.Has("screen")) {
      engine::DataReader s = j.Section("screen");
      ReplayScreen screen;
      screen.frame = frame;
      screen.width = s["width"].IntIn(1, kMaxScreenPixels);
      screen.height = s["height"].IntIn(1, kMaxScreenPixels);
      screen.dpi = s["dpi"].FloatIn(1.0f, 10000.0f);
      screen.safeArea = {0, 0, float(screen.width), float(screen.height)};
      if (s.Has("safe_area")) {
        engine::DataReader a = s["safe_area"];
        if (a.size() != 4) a.Fail("[x, y, width, height]");
        screen.safeArea = {a[0].FloatIn(0, kMaxScreenPixels), a[1].FloatIn(0, kMaxScreenPixels),
                           a[2].FloatIn(0, kMaxScreenPixels), a[3].FloatIn(0, kMaxScreenPixels)};
      }
      const int orientation = s.Has("orientation") ? s["orientation"].IntIn(0, 6) : 1;
      screen.orientation = static_cast<engine::DeviceOrientation>(orientation);
      j.RejectUnknownKeys();
      r.screens_.push_back(screen);
      continue;
    }
    engine::DataReader pointer = j["pointer"];
    std::string p = pointer.String();
    engine::PointerPhase phase;
    if (p == "down") {
      phase = engine::PointerPhase::Down;
    } else if (p == "move") {
      phase = engine::PointerPhase::Move;
    } else if (p == "up") {
      phase = engine::PointerPhase::Up;
    } else {
      // Fail has to throw here: phase has no value on this path.
      pointer.Fail("\"down\", \"move\" or \"up\"");
    }
    // Float() refuses what a float cannot hold: a position is always a finite number of pixels.
    float x = j["x"].Float(), y = j["y"].Float();
    j.RejectUnknownKeys();
    r.events_.push_back({frame, {phase, x, y}});
  }
  return r;
}

void Replay::Feed(engine::Runtime& rt, int frame, bool toScreen) {
  static const ReplayScreen kReference;
  // Takes earlier frames too, so events of a frame that was skipped are queued late rather than
  // lost, in the order of their lines.
  while (next_ < events_.size() && events_[next_].frame <= frame) {
    engine::PointerEvent e = events_[next_].pointer;
    if (toScreen) {
      while (pointerScreen_ < screens_.size() &&
             screens_[pointerScreen_].frame <= events_[next_].frame) {
        ++pointerScreen_;
      }
      // pointerScreen_ counts the screens begun so far, so the one in force is at the index before
      // it, and 0 means the reference screen. A tap at x = 540 on a width of 1080 becomes 390 in a
      // window 780 wide.
      const ReplayScreen& from = pointerScreen_ ? screens_[pointerScreen_ - 1] : kReference;
      e.x *= float(rt.screen().width()) / float(from.width);
      e.y *= float(rt.screen().height()) / float(from.height);
    }
    rt.input().QueuePointer(e);
    ++next_;
  }
}

void Replay::FeedScreen(engine::Runtime& rt, int frame) {
  const ReplayScreen* latest = nullptr;
  while (nextScreen_ < screens_.size() && screens_[nextScreen_].frame <= frame) {
    // When several screens have begun since the last call, only the newest is applied.
    latest = &screens_[nextScreen_++];
  }
  if (!latest) return;
  engine::Screen& s = rt.screen();
  s.SetResolution(latest->width, latest->height);
  s.SetDpi(latest->dpi);
  if (latest->safeArea == engine::Rect{0, 0, float(latest->width), float(latest->height)}) {
    s.ClearSafeArea();
  } else {
    s.SetSafeArea(latest->safeArea);
  }
  s.SetOrientation(latest->orientation);
}

// The entry found is not passed over until a later frame is asked for, so asking again for the
// same frame gives the same answer. With one length, for frame 31, frames 30 and 32 both get
// `otherwise`.
double Replay::FrameLength(int frame, double otherwise) {
  while (nextLength_ < lengths_.size() && lengths_[nextLength_].frame < frame) ++nextLength_;
  if (nextLength_ < lengths_.size() && lengths_[nextLength_].frame == frame) {
    return lengths_[nextLength_].seconds;
  }
  return otherwise;
}

}  // namespace app
