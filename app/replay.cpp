#include "app/replay.h"

#include <sstream>

#include "engine/core/data.h"

namespace app {

namespace {

// A replay of hours of play with a move on every frame stays well below these.
constexpr size_t kMaxReplayBytes = 64u << 20;
constexpr size_t kMaxLineBytes = 4096;
constexpr int kMaxFrame = 100000000;

}  // namespace

Replay Replay::Load(const std::string& path) {
  return Parse(engine::ReadDataFile(path, kMaxReplayBytes, "replay " + path), path);
}

Replay Replay::Parse(const std::string& text, const std::string& name) {
  Replay r;
  std::istringstream lines(text);
  std::string line;
  int lineNo = 0;
  int lastFrame = -1;
  engine::DataLimits limits;
  limits.maxBytes = kMaxLineBytes;
  while (std::getline(lines, line)) {
    ++lineNo;
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    const std::string where = "replay " + name + ", line " + std::to_string(lineNo);
    engine::DataReader j = engine::DataReader::Parse(line, where, limits);
    engine::DataReader frameField = j["frame"];
    int frame = frameField.IntIn(0, kMaxFrame);
    if (frame < lastFrame) {
      frameField.Fail("a frame from " + std::to_string(lastFrame) +
                      " on (the lines go in order of frames)");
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
      pointer.Fail("\"down\", \"move\" or \"up\"");
    }
    // Float() refuses what a float cannot hold: a position is always a finite number of pixels.
    float x = j["x"].Float(), y = j["y"].Float();
    j.RejectUnknownKeys();
    r.events_.push_back({frame, {phase, x, y}});
    lastFrame = frame;
  }
  return r;
}

void Replay::Feed(engine::Runtime& rt, int frame) {
  while (next_ < events_.size() && events_[next_].frame <= frame) {
    rt.input().QueuePointer(events_[next_].pointer);
    ++next_;
  }
}

}  // namespace app
