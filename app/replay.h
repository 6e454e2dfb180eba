#pragma once
// Recorded pointer input: one event a line, {"frame": 30, "pointer": "down", "x": 540, "y": 960},
// with "pointer" one of "down", "move", "up", x and y in screen pixels from the bottom-left. The
// pointer keeps its last state between lines.

#include <string>
#include <vector>

#include "engine/core/runtime.h"

namespace app {

struct ReplayEvent {
  int frame;
  engine::PointerEvent pointer;
};

class Replay {
 public:
  // Reads and checks the whole file: a regular file of at most 64 MiB, every line an object
  // with exactly these four members, frames in order, finite positions. Throws
  // engine::DataError naming the file as given and the line:
  //   replay r.jsonl, line 3: /pointer: expected "down", "move" or "up", found "sideways"
  static Replay Load(const std::string& path);
  static Replay Parse(const std::string& text, const std::string& name);

  // Queues the events of `frame` into the runtime's input.
  void Feed(engine::Runtime& rt, int frame);
  const std::vector<ReplayEvent>& events() const { return events_; }

 private:
  std::vector<ReplayEvent> events_;  // in frame order
  size_t next_ = 0;
};

}  // namespace app
