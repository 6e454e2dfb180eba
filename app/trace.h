#pragma once
// The game's trace: one JSON object a line, each with "frame" (from 0), "time" (scaled game time
// in seconds) and "event":
//   {"event": "scene", "name": "MainScene"}                    a scene has been loaded
//   {"event": "state", "machine": "GameMain", "from": "Init", "to": "FadeIn"}
//   {"event": "log", "level": "info", "text": "..."}          every log line
//   {"event": "analytics", "service": "social", "call": "init", ...}  every outside-service call
//   {"event": "pointer", "phase": "down", "x": 540, "y": 960}  the primary pointer: presses,
//                                                              releases, moves while held
//   {"event": "time_scale", "value": 0.5}                      the global time scale changed
//   {"event": "end", "reason": "frames"}                       the last line of a run that ended
//                                                              normally: "frames", "quit",
//                                                              "closed", "screenshot", "signal"
//                                                              or "error"
// and every event the game reports (game/flow/game_events.h): "state" (with "id"), "level",
// "pickup", "fight", "boss", "wall_break", "camera_mode", "result", "sound", "particle", and
// "debug" (what a tester does on the debug panel: "action" open, close, set, regenerate,
// change_level or reload, with the slot and values).
// The format is stable: later events add kinds, never change these. A line is written whole or
// not at all: a trace without its "end" line was cut off.

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "app/line_file.h"
#include "engine/core/runtime.h"
#include "game/flow/game_events.h"

namespace app {

// Writes `value` (finite) at `out` exactly as nlohmann's dump() writes a double (its shortest form
// that reads back the same: "540.0", "2.345352", "1e-07", "-0.0") and returns the end. `out` has
// room for 32 characters.
char* WriteReal(char* out, double value);

class Trace {
 public:
  Trace() = default;
  ~Trace();
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

  // Writes to `path` (truncated). False when it cannot be opened.
  bool Open(const std::string& path) { return file_.Open(path); }
  // Closes the file. False when writing it failed at any point (see error()).
  bool Close() { return file_.Close(); }
  // Why writing the file failed ("No space left on device"), or empty. After a failure nothing
  // more is written and the file ends with the last whole line.
  const std::string& error() const { return file_.error(); }
  const std::string& filePath() const { return file_.path(); }
  // Every line also goes here (the browser build hands them to the page).
  void SetLineSink(std::function<void(const std::string&)> sink) { lineSink_ = std::move(sink); }
  // Listens to the runtime's scenes, the log, the game's state machines and the services.
  void Attach(engine::Runtime& rt);
  void Detach();

  // Writes one line: {"frame": ..., "time": ..., then `fields` in order}.
  void Emit(nlohmann::ordered_json fields);
  // The same for {"event": name, then `fields`}, without building a JSON value.
  void Emit(std::string_view event, std::initializer_list<game::EventField> fields);
  bool active() const { return file_.isOpen() || lineSink_ != nullptr; }
  // Called at the end of every frame: the lines reach the file (see LineFile::FlushIfDue).
  void EndOfFrame() { file_.FlushIfDue(); }

 private:
  void Write(const std::string& line);

  engine::Runtime* rt_ = nullptr;
  LineFile file_;
  std::function<void(const std::string&)> lineSink_;
  std::string line_;  // kept between lines
  int logSink_ = 0;
  int eventSink_ = 0;
  int sceneListener_ = 0;
  bool inLog_ = false;
};

// What happened in a run, for --summary and `make play` without a display.
class Summary {
 public:
  void Attach(engine::Runtime& rt);
  void Print(engine::Runtime& rt, std::FILE* out) const;

 private:
  // One attempt at the stage: from a load of the main scene to the next. It has begun once play
  // has (the title has gone); one that never began (the next attempt's title, where a run
  // ends) is not an attempt anyone made, and is left out.
  struct Attempt {
    bool began = false;
    std::string outcome = "unfinished";  // "clear", "failed" or "unfinished"
    int level = 1;
    std::vector<std::string> fights;  // "Enemy0 win (7 vs 3)"
    std::string boss;                 // "win (62 vs 40)"; empty when not reached
    int wallsBroken = 0;
  };
  std::vector<Attempt> attempts_;
  std::vector<std::string> scenes_;
  std::vector<std::string> states_;
  int warnings_ = 0;
  int errors_ = 0;
};

}  // namespace app
