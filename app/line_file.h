#pragma once
// A file of lines, for the trace and the recording. Lines gather in a buffer of the file's own
// and go to the file in large writes: when the buffer is full, at the end of a frame at least
// 10 ms after the last write (FlushIfDue: in a run at the display's pace that is every frame, in
// a headless run faster than that a hundred writes a second at most), on Flush() and on Close().
//
// Nothing the process saw is lost when it crashes: a fatal signal (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGABRT, which std::terminate raises) first has every open line file write out what
// it holds, in a handler that calls nothing but write(), and then ends the process as it would
// have ended without it. FlushAllFromSignal() does the same for a handler of the program's own.
//
// A line is written whole or not at all: a write cut short (a full disk) is taken back to the
// last whole line where the file allows, and nothing more is written after a failure.
//
// Streamed (`Open`, the trace): the file holds the lines as they are written out, and a cut trace
// is told from a whole one by its end line. Whole (`OpenWhole`, the recording): the lines go to a
// temporary file that replaces the target when the file is closed after no failure
// (engine/core/atomic_file.h), so a run that dies or a full disk leaves what was there before; a
// crash has nothing to write out for it.

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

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
  // Writes out what is buffered and closes the file (a whole one replaces its target now). False
  // when writing it failed at any point (see error()).
  bool Close();
  bool isOpen() const { return fd_ >= 0 || whole_.isOpen(); }
  // Appends `line` and a newline.
  void WriteLine(std::string_view line);
  // Writes out what is buffered now. False once writing has failed.
  bool Flush();
  // Writes out what is buffered if the last write is 10 ms old or more (the end of a frame).
  void FlushIfDue();
  // Why writing failed ("No space left on device"), or empty.
  const std::string& error() const { return error_; }
  const std::string& path() const { return path_; }

  // Writes out what every open line file holds, calling nothing but write(): safe in a signal
  // handler, where the process is about to end (the files are not written again after it).
  // Without `wait`, a file that cannot take the lines at once (a pipe nothing reads, which may be
  // why the process is being ended) is left as it is rather than waited for.
  static void FlushAllFromSignal(bool wait = true);

 private:
  static constexpr size_t kCapacity = 64 * 1024;

  // Writes `size` bytes of whole lines at `data`; on a failure, keeps what was written up to its
  // last whole line and closes the file.
  bool WriteOut(const char* data, size_t size);
  void Failed(int err, const char* data, size_t done);
  void SignalFlush(bool wait);

  int fd_ = -1;
  engine::AtomicFile whole_;
  std::string path_;
  std::string error_;
  std::unique_ptr<char[]> buffer_;  // kCapacity bytes while open
  // The buffer's whole lines end at `size_`; those before `flushed_` are in the file already
  // (a write in progress). Atomic for the signal handler, which may run between any two steps.
  std::atomic<size_t> size_{0};
  std::atomic<size_t> flushed_{0};
  long long written_ = 0;  // bytes of whole lines in the file
  std::chrono::steady_clock::time_point lastWrite_;
};

}  // namespace app
