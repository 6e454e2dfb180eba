#include "engine/core/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {

#ifndef __EMSCRIPTEN__
// The folder part and the last part of `path`, as the shell would split them.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Writes all of `data` to `fd`; the errno of a failure, or 0.
int WriteAll(int fd, std::string_view data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : ENOSPC;
    done += static_cast<size_t>(n);
  }
  return 0;
}

// Copies what `from` holds to `fd`; the errno of a failure, or 0.
int CopyInto(int fd, const std::string& from) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno;
  char buf[64 * 1024];
  int err = 0;
  for (;;) {
    ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) err = errno;
    if (n <= 0) break;
    if ((err = WriteAll(fd, std::string_view(buf, static_cast<size_t>(n)))) != 0) break;
  }
  ::close(in);
  return err;
}
#endif

}  // namespace

bool WrittenInPlace(const std::string& path) {
#ifdef __EMSCRIPTEN__
  (void)path;
  return false;
#else
  if (path.rfind("/dev/", 0) == 0 || path.rfind("/proc/", 0) == 0) return true;
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
#endif
}

std::string ResolveWritePath(const std::string& path) {
#ifdef __EMSCRIPTEN__
  return path;
#else
  std::string p = path;
  // The links of the last part, as far as they go (a link to a file not yet there included).
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    char buf[PATH_MAX];
    ssize_t n = ::readlink(p.c_str(), buf, sizeof buf - 1);
    if (n <= 0) break;
    std::string to(buf, static_cast<size_t>(n));
    p = to[0] == '/' ? to : FolderOf(p) + "/" + to;
  }
  const std::string name = NameOf(p);
  if (name.empty() || name == "." || name == "..") {
    // A folder's name: what the write check refuses, compared as itself.
    char* real = ::realpath(p.c_str(), nullptr);
    if (!real) return p;
    std::string r = real;
    std::free(real);
    return r;
  }
  char* folder = ::realpath(FolderOf(p).c_str(), nullptr);
  if (!folder) return p;
  std::string r = folder;
  std::free(folder);
  return (r == "/" ? "" : r) + "/" + name;
#endif
}

AtomicFile::~AtomicFile() { Discard(); }

bool AtomicFile::Fail(const std::string& why) {
  if (error_.empty()) error_ = why;
  Discard();
  return false;
}

bool AtomicFile::Open(const std::string& path, Mode mode) {
  Discard();
  error_.clear();
  path_ = path;
#ifdef __EMSCRIPTEN__
  (void)mode;
  return Fail("the browser build writes no files");
#else
  inPlace_ = WrittenInPlace(path);
  if (inPlace_) {
    // Appended to what the stream already holds: /dev/stdout sent to a file keeps what the run
    // printed before.
    fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return Fail(std::strerror(errno));
    // Non-blocking only to open a pipe without waiting: the writes wait as usual.
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    return true;
  }
  target_ = ResolveWritePath(path);
  struct stat old {};
  const bool exists = ::stat(target_.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) return Fail(std::strerror(errno));
  const std::string folder = FolderOf(target_);
  // A file without a name where the file system has them: a run that dies leaves nothing. It
  // gets its name as it is committed.
  fd_ = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd_ < 0 && !(errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    return Fail("no file can be made in " + folder + ": " + std::strerror(errno));
  }
  if (fd_ < 0 && !MakeTemp(-1)) return false;
  if (exists) {
    // A file that was replaced keeps its mode (what the umask gave it, or what was set since).
    if (::fchmod(fd_, old.st_mode & 07777) != 0) {
      // The new file keeps the mode the umask gave it.
    }
    if (mode == Mode::Append) {
      if (int err = CopyInto(fd_, target_)) return Fail(std::strerror(err));
    }
  }
  return true;
#endif
}

bool AtomicFile::MakeTemp(int unnamed) {
#ifdef __EMSCRIPTEN__
  (void)unnamed;
  return Fail("the browser build writes no files");
#else
  const std::string folder = FolderOf(target_);
  const std::string base = folder + "/." + NameOf(target_) + ".tmp-" + std::to_string(::getpid());
  const std::string self = "/proc/self/fd/" + std::to_string(unnamed);
  for (int n = 0; n < 100; ++n) {
    temp_ = n == 0 ? base : base + "-" + std::to_string(n);
    int err = 0;
    if (unnamed < 0) {
      fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      err = fd_ < 0 ? errno : 0;
    } else if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp_.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      err = errno;
    }
    if (err == 0) return true;
    temp_.clear();
    if (err != EEXIST) return Fail("no file can be made in " + folder + ": " + std::strerror(err));
  }
  return Fail("no file can be made in " + folder + ": " + std::strerror(EEXIST));
#endif
}

bool AtomicFile::Write(std::string_view data) {
  if (fd_ < 0) return false;
#ifdef __EMSCRIPTEN__
  (void)data;
  return false;
#else
  if (int err = WriteAll(fd_, data)) return Fail(std::strerror(err));
  return true;
#endif
}

bool AtomicFile::Commit() {
  if (fd_ < 0) return error_.empty() ? Fail("the file was not opened") : false;
#ifdef __EMSCRIPTEN__
  return false;
#else
  if (!inPlace_ && ::fsync(fd_) != 0) return Fail(std::strerror(errno));
  if (!inPlace_ && temp_.empty() && !MakeTemp(fd_)) return false;  // the file without a name
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) return Fail(std::strerror(errno));
  if (!inPlace_ && ::rename(temp_.c_str(), target_.c_str()) != 0) return Fail(std::strerror(errno));
  temp_.clear();
  return true;
#endif
}

void AtomicFile::Discard() {
#ifndef __EMSCRIPTEN__
  if (fd_ >= 0) ::close(fd_);
  if (!temp_.empty()) ::unlink(temp_.c_str());
#endif
  fd_ = -1;
  temp_.clear();
}

bool WriteWholeFile(const std::string& path, std::string_view data, std::string* error) {
  AtomicFile f;
  if (f.Open(path, AtomicFile::Mode::Replace) && f.Write(data) && f.Commit()) return true;
  if (error) *error = f.error();
  return false;
}

}  // namespace engine
