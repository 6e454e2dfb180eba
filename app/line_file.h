#pragma once
// A file of lines written as they come, for the trace and the recording: one write a line, no
// buffer of its own, so the file holds every line as soon as it is written (readable while the
// game runs, nothing lost if the process is killed). A line is written whole or not at all: a
// write cut short (a full disk) is taken back where the file allows, and nothing more is
// written after a failure.

#include <string>

namespace app {

class LineFile {
 public:
  LineFile() = default;
  ~LineFile();
  LineFile(const LineFile&) = delete;
  LineFile& operator=(const LineFile&) = delete;

  // Writes to `path` (truncated). False when it cannot be opened (errno says why).
  bool Open(const std::string& path);
  // Closes the file. False when writing it failed at any point (see error()).
  bool Close();
  bool isOpen() const { return fd_ >= 0; }
  // Appends `line` and a newline.
  void WriteLine(const std::string& line);
  // Why writing failed ("No space left on device"), or empty.
  const std::string& error() const { return error_; }
  const std::string& path() const { return path_; }

 private:
  void Failed(int err);

  int fd_ = -1;
  std::string path_;
  std::string error_;
  std::string buffer_;     // the line and its newline, kept between lines
  long long written_ = 0;  // bytes of whole lines in the file
};

}  // namespace app
