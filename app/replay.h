#pragma once
// Recorded pointer input, one JSON object a line, in order of frames:
//
//   {"frame": 30, "pointer": "down", "x": 540, "y": 960}   the pointer went down, moved ("move")
//                                                           or up, in screen pixels from the
//                                                           bottom-left; it keeps its last state
//                                                           between lines
//   {"frame": 31, "dt": 0.0172}                             frame 31 lasted that many seconds
//                                                           (a frame without such a line lasts
//                                                           1/60 s)
//   {"frame": 0, "screen": {"width": 780, "height": 1688, "dpi": 320,
//                           "safe_area": [0, 0, 780, 1688], "orientation": 1}}
//                                                           the screen from this frame on
//   {"seed": 7}                                             the run's seed (the first line only)
//
// A recording (recorder.h) writes all four; a replay written by hand needs only pointer lines.
// Positions are in the pixels of the screen in force at their frame: the last screen line before
// them, or the 1080 x 1920 reference screen where there is none. Played headless, a replay's
// frames last as long as the recorded ones did and its screen is the recorded one, so that a run
// in a window or a browser plays again the same; in a window the window's own clock and screen
// rule, and the positions are scaled from the replay's screen to the window's, so that a tap at
// the middle of the reference screen is a tap at the middle of the window.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/runtime.h"

namespace app {

struct ReplayEvent {
  int frame;
  engine::PointerEvent pointer;
};

struct ReplayScreen {
  int frame = 0;
  int width = 1080, height = 1920;
  float dpi = 420.0f;
  engine::Rect safeArea;
  engine::DeviceOrientation orientation = engine::DeviceOrientation::Portrait;
};

class Replay {
 public:
  // Reads and checks the whole file: a regular file of at most 64 MiB, every line one of the
  // objects above with exactly those members, frames in order, finite positions. Throws
  // engine::DataError naming the file as given and the line:
  //   replay r.jsonl, line 3: /pointer: expected "down", "move" or "up", found "sideways"
  static Replay Load(const std::string& path);
  static Replay Parse(const std::string& text, const std::string& name);

  // Queues the pointer events of `frame` into the runtime's input: as they are, or with
  // `toScreen` scaled from the replay's screen to the runtime's.
  void Feed(engine::Runtime& rt, int frame, bool toScreen = false);
  // Sets the runtime's screen to the one recorded for `frame`, when one begins there.
  void FeedScreen(engine::Runtime& rt, int frame);
  // How long `frame` lasted, or `otherwise` when the replay does not say.
  double FrameLength(int frame, double otherwise);

  const std::vector<ReplayEvent>& events() const { return events_; }
  const std::optional<uint64_t>& seed() const { return seed_; }

 private:
  struct Length {
    int frame;
    double seconds;
  };
  std::vector<ReplayEvent> events_;  // in frame order
  std::vector<Length> lengths_;
  std::vector<ReplayScreen> screens_;
  std::optional<uint64_t> seed_;
  size_t next_ = 0;
  size_t nextLength_ = 0;
  size_t nextScreen_ = 0;
  size_t pointerScreen_ = 0;  // screens_ in force for the pointer events fed so far
};

}  // namespace app
