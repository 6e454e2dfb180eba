#pragma once
// `--record FILE`: writes the pointer input a run's frames saw as a replay (replay.h), in a
// window, in the browser or headless. It writes what each frame's input snapshot held, not the
// raw events the platform queued, so that the replay gives every frame the same pointer; and,
// where they were not those of a headless run, each frame's length and the screen; and the
// run's seed first. Played headless with that seed, the recording plays the same game again.

#include <cstdint>
#include <functional>
#include <string>

#include "app/line_file.h"
#include "engine/core/runtime.h"

namespace app {

class Recorder {
 public:
  Recorder() = default;
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // Writes a file that replaces `path` when closed, so that a run cut short or a full disk
  // leaves what was there (a pipe or a device is written as the run goes). False, with error(),
  // when it cannot be made.
  bool Open(const std::string& path) { return file_.OpenWhole(path); }
  // Closes the file. False when writing it failed at any point (see error()).
  bool Close() { return file_.Close(); }
  const std::string& error() const { return file_.error(); }
  const std::string& filePath() const { return file_.path(); }
  // Every line also goes here (the browser build hands them to the page).
  void SetLineSink(std::function<void(const std::string&)> sink) { lineSink_ = std::move(sink); }

  // Writes the seed, then records every frame of `rt` until Detach.
  void Attach(engine::Runtime& rt, uint64_t seed);
  void Detach();

  // Called by the runtime's frame (through a subsystem of its own).
  void OnInputPhase();
  void OnEndOfFrame();

 private:
  void Pointer(const char* phase);
  void Write(const char* line);

  engine::Runtime* rt_ = nullptr;
  LineFile file_;
  std::function<void(const std::string&)> lineSink_;
  std::string line_;  // kept between lines
  bool held_ = false;
  engine::Vector2 position_{0.0f};
  bool screenWritten_ = false;
  engine::Screen screen_;
};

}  // namespace app
