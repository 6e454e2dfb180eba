#include "app/line_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace app {

LineFile::~LineFile() { Close(); }

bool LineFile::Open(const std::string& path) {
  path_ = path;
#ifdef __EMSCRIPTEN__
  // The browser build writes no files (its trace and recording go to the page) and leaves the
  // file system out.
  errno = ENOTSUP;
#else
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
#endif
  return fd_ >= 0;
}

bool LineFile::OpenWhole(const std::string& path) {
  path_ = path;
  if (whole_.Open(path, engine::AtomicFile::Mode::Replace)) return true;
  error_ = whole_.error();
  return false;
}

bool LineFile::Close() {
  if (fd_ >= 0) {
    if (::close(fd_) != 0 && error_.empty()) error_ = std::strerror(errno);
    fd_ = -1;
  }
  if (whole_.isOpen() && !whole_.Commit() && error_.empty()) error_ = whole_.error();
  return error_.empty();
}

void LineFile::Failed(int err) {
  error_ = std::strerror(err);
  // A write cut short leaves part of a line: take it back where the file allows (a pipe or a
  // device does not, and has nothing to take back on a full disk).
  if (::ftruncate(fd_, static_cast<off_t>(written_)) != 0) {
    // Nothing more can be done; the error above is what the run reports.
  }
  ::close(fd_);
  fd_ = -1;
}

void LineFile::WriteLine(const std::string& line) {
  if (!isOpen()) return;
  buffer_.assign(line);
  buffer_ += '\n';
  if (whole_.isOpen()) {
    // A failure throws the whole file away: the target keeps what it held.
    if (!whole_.Write(buffer_)) error_ = whole_.error();
    return;
  }
  size_t done = 0;
  while (done < buffer_.size()) {
    ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Failed(n < 0 ? errno : ENOSPC);
      return;
    }
    done += static_cast<size_t>(n);
  }
  written_ += static_cast<long long>(done);
}

}  // namespace app
