#include "app/line_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>

namespace app {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kFlushInterval = std::chrono::milliseconds(10);

// The open line files, for the handler of fatal signals. A process has a trace and a recording
// at most; a file beyond these slots is written as usual but not on a crash.
std::atomic<LineFile*> g_open[8];

[[maybe_unused]] void Register(LineFile* file) {
  for (auto& slot : g_open) {
    LineFile* empty = nullptr;
    if (slot.compare_exchange_strong(empty, file)) return;
  }
}

void Unregister(LineFile* file) {
  for (auto& slot : g_open) {
    LineFile* self = file;
    slot.compare_exchange_strong(self, nullptr);
  }
}

// The bytes up to the end of the last whole line of `data` (which ends with a newline when it is
// all there).
size_t WholeLines(const char* data, size_t size) {
  while (size > 0 && data[size - 1] != '\n') --size;
  return size;
}

#ifndef __EMSCRIPTEN__
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction g_previous[std::size(kFatalSignals)];

extern "C" void OnFatalSignal(int sig, siginfo_t* info, void*) {
  LineFile::FlushAllFromSignal();
  for (size_t i = 0; i < std::size(kFatalSignals); ++i) {
    if (kFatalSignals[i] == sig) ::sigaction(sig, &g_previous[i], nullptr);
  }
  // A signal that was sent (kill, raise, abort) is sent again, for the handler before this one or
  // the default action once this one returns; after a fault, returning runs the faulting
  // instruction again, now for them.
  if (!info || info->si_code <= 0) ::raise(sig);
}

void CatchFatalSignals() {
  static bool caught = false;
  if (caught) return;
  caught = true;
  // A stack of the handler's own, so that it runs after the stack has overflowed too; unless
  // the thread has one already (a sanitizer's).
  static char altStack[64 * 1024];
  stack_t current{};
  if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
    stack_t ss{};
    ss.ss_sp = altStack;
    ss.ss_size = sizeof altStack;
    ::sigaltstack(&ss, nullptr);
  }
  struct sigaction sa {};
  sa.sa_sigaction = OnFatalSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
  for (size_t i = 0; i < std::size(kFatalSignals); ++i) {
    ::sigaction(kFatalSignals[i], &sa, &g_previous[i]);
  }
}
#endif

}  // namespace

LineFile::~LineFile() { Close(); }

bool LineFile::Open(const std::string& path) {
  path_ = path;
#ifdef __EMSCRIPTEN__
  // The browser build writes no files (its trace and recording go to the page) and leaves the
  // file system out.
  errno = ENOTSUP;
#else
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) return false;
  if (!buffer_) buffer_ = std::make_unique<char[]>(kCapacity);
  size_ = 0;
  flushed_ = 0;
  written_ = 0;
  lastWrite_ = Clock::now();
  CatchFatalSignals();
  Register(this);
#endif
  return fd_ >= 0;
}

bool LineFile::OpenWhole(const std::string& path) {
  path_ = path;
  if (!whole_.Open(path, engine::AtomicFile::Mode::Replace)) {
    error_ = whole_.error();
    return false;
  }
  if (!buffer_) buffer_ = std::make_unique<char[]>(kCapacity);
  size_ = 0;
  flushed_ = 0;
  written_ = 0;
  lastWrite_ = Clock::now();
  return true;
}

bool LineFile::Close() {
  if (fd_ >= 0) {
    Flush();
    Unregister(this);
    if (fd_ >= 0 && ::close(fd_) != 0 && error_.empty()) error_ = std::strerror(errno);
    fd_ = -1;
  }
  if (whole_.isOpen()) {
    Flush();
    // A failure throws the whole file away: the target keeps what it held.
    if (!whole_.Commit() && error_.empty()) error_ = whole_.error();
  }
  return error_.empty();
}

void LineFile::Failed(int err, const char* data, size_t done) {
  error_ = std::strerror(err);
  Unregister(this);
  // A write cut short leaves part of a line: take it back where the file allows (a pipe or a
  // device does not, and has nothing to take back on a full disk).
  if (::ftruncate(fd_, static_cast<off_t>(written_ + WholeLines(data, done))) != 0) {
    // Nothing more can be done; the error above is what the run reports.
  }
  ::close(fd_);
  fd_ = -1;
  size_ = 0;
  flushed_ = 0;
}

bool LineFile::WriteOut(const char* data, size_t size) {
  if (whole_.isOpen()) {
    if (whole_.Write(std::string_view(data, size))) return true;
    error_ = whole_.error();
    whole_.Discard();
    size_ = 0;
    return false;
  }
  const bool buffered = data == buffer_.get();
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd_, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Failed(n < 0 ? errno : ENOSPC, data, done);
      return false;
    }
    done += static_cast<size_t>(n);
    if (buffered) flushed_.store(done, std::memory_order_release);
  }
  written_ += static_cast<long long>(done);
  return true;
}

bool LineFile::Flush() {
  if (!isOpen()) return error_.empty();
  const size_t size = size_.load(std::memory_order_relaxed);
  lastWrite_ = Clock::now();
  if (size == 0) return true;
  if (!WriteOut(buffer_.get(), size)) return false;
  size_.store(0, std::memory_order_release);
  flushed_.store(0, std::memory_order_release);
  return true;
}

void LineFile::FlushIfDue() {
  if (size_.load(std::memory_order_relaxed) == 0) return;
  if (Clock::now() - lastWrite_ >= kFlushInterval) Flush();
}

void LineFile::WriteLine(std::string_view line) {
  if (!isOpen()) return;
  const size_t need = line.size() + 1;
  if (size_.load(std::memory_order_relaxed) + need > kCapacity && !Flush()) return;
  if (need > kCapacity) {
    // Longer than the buffer: written by itself, after what came before it.
    std::string whole(line);
    whole += '\n';
    WriteOut(whole.data(), whole.size());
    return;
  }
  const size_t size = size_.load(std::memory_order_relaxed);
  char* at = buffer_.get() + size;
  std::memcpy(at, line.data(), line.size());
  at[line.size()] = '\n';
  // Only now does the line count: a crash while it was copied leaves it out whole.
  size_.store(size + need, std::memory_order_release);
}

void LineFile::SignalFlush(bool wait) {
  const int fd = fd_;
  if (fd < 0) return;
  // fcntl is safe in a handler; the process ends after this, so the file's flags are its own.
  if (!wait) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  }
  const char* data = buffer_.get();
  size_t from = flushed_.load(std::memory_order_acquire);
  const size_t to = size_.load(std::memory_order_acquire);
  while (from < to) {
    ssize_t n = ::write(fd, data + from, to - from);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) break;  // not waited for: what it holds stays as it is
    if (n <= 0) {
      // ftruncate is safe in a handler too: the file keeps its whole lines only.
      if (::ftruncate(fd, static_cast<off_t>(written_ + WholeLines(data, from))) != 0) {
        // Nothing more can be done as the process ends.
      }
      break;
    }
    from += static_cast<size_t>(n);
  }
}

void LineFile::FlushAllFromSignal(bool wait) {
  const int savedErrno = errno;
  for (auto& slot : g_open) {
    if (LineFile* file = slot.exchange(nullptr)) file->SignalFlush(wait);
  }
  errno = savedErrno;
}

}  // namespace app
