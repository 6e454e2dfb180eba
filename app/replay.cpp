#include "app/replay.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

namespace app {

Replay Replay::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("replay " + path + ": cannot be read");
  std::ostringstream ss;
  ss << in.rdbuf();
  return Parse(ss.str(), path);
}

Replay Replay::Parse(const std::string& text, const std::string& name) {
  Replay r;
  std::istringstream lines(text);
  std::string line;
  int lineNo = 0;
  int lastFrame = -1;
  while (std::getline(lines, line)) {
    ++lineNo;
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    auto fail = [&](const std::string& why) {
      throw std::runtime_error("replay " + name + ", line " + std::to_string(lineNo) + ": " + why);
    };
    nlohmann::json j;
    try {
      j = nlohmann::json::parse(line);
    } catch (const nlohmann::json::parse_error&) {
      fail("not a JSON object");
    }
    if (!j.is_object()) fail("not a JSON object");
    if (!j.contains("frame") || !j["frame"].is_number_integer() ||
        j["frame"].get<long long>() < 0 || j["frame"].get<long long>() > 100000000)
      fail("\"frame\" must be a frame number (a whole number from 0)");
    int frame = static_cast<int>(j["frame"].get<long long>());
    if (frame < lastFrame)
      fail("frame " + std::to_string(frame) + " comes after frame " + std::to_string(lastFrame));
    if (!j.contains("pointer") || !j["pointer"].is_string())
      fail("\"pointer\" must be \"down\", \"move\" or \"up\"");
    std::string p = j["pointer"].get<std::string>();
    engine::PointerPhase phase;
    if (p == "down") {
      phase = engine::PointerPhase::Down;
    } else if (p == "move") {
      phase = engine::PointerPhase::Move;
    } else if (p == "up") {
      phase = engine::PointerPhase::Up;
    } else {
      fail("\"pointer\" must be \"down\", \"move\" or \"up\", not \"" + p + "\"");
    }
    for (const char* axis : {"x", "y"}) {
      if (!j.contains(axis) || !j[axis].is_number())
        fail(std::string("\"") + axis + "\" must be a number of pixels");
    }
    float x = j["x"].get<float>(), y = j["y"].get<float>();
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
