#pragma once
// A file of lines written as they come, for the trace and the recording: one write a line, no
// buffer of its own. A line is written whole or not at all, and nothing more is written after a
// failure.
//
// Streamed (`Open`, the trace): the file holds every line as soon as it is written (readable
// while the game runs, nothing lost if the process is killed); a write cut short (a full disk) is
// taken back where the file allows. Whole (`OpenWhole`, the recording): the lines go to a
// temporary file that replaces the target when the file is closed after no failure
// (engine/core/atomic_file.h), so a run that dies or a full disk leaves what was there before.

#include <string>

#include "engine/core/atomic_file.h"

namespace app {

class LineFile {
 public:
  LineFile() = default;
  ~LineFile();
  LineFile(const LineFile&) = delete;
  LineFile& operator=(const LineFile&) = delete;

  // Writes to `path` (truncated). False when it cannot be opened (errno says why).
  bool Open(const std::string& path);
  // Writes a file that replaces `path` at Close. False when it cannot be made (see error()).
  bool OpenWhole(const std::string& path);
  // Closes the file (a whole one replaces its target now). False when writing it failed at any
  // point (see error()).
  bool Close();
  bool isOpen() const { return fd_ >= 0 || whole_.isOpen(); }
  // Appends `line` and a newline.
  void WriteLine(const std::string& line);
  // Why writing failed ("No space left on device"), or empty.
  const std::string& error() const { return error_; }
  const std::string& path() const { return path_; }

 private:
  void Failed(int err);

  int fd_ = -1;
  engine::AtomicFile whole_;
  std::string path_;
  std::string error_;
  std::string buffer_;     // the line and its newline, kept between lines
  long long written_ = 0;  // bytes of whole lines in the file
};

}  // namespace app
