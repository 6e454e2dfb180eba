/*
 * Carries newline-ended JSON messages over a socket whose descriptor the link owns and closes.
 * Send writes straight out, while Receive and Drain gather bytes in buffer_ and cut whole lines
 * from it, so an unfinished line waits there for the next call.
 */
#include "app/lab_link.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace app {

namespace {

// The other end went away: a process that ends with lines unread resets its socket.
bool Gone(int err) { return err == ECONNRESET || err == EPIPE; }

}  // namespace

LabLink::~LabLink() { Close(); }

LabLink::LabLink(LabLink&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      buffer_(std::move(other.buffer_)),
      error_(std::move(other.error_)) {}

LabLink& LabLink::operator=(LabLink&& other) noexcept {
  if (this != &other) {
    Close();
    // The source is left with -1, so its destructor closes nothing and the descriptor keeps one
    // owner.
    fd_ = std::exchange(other.fd_, -1);
    buffer_ = std::move(other.buffer_);
    error_ = std::move(other.error_);
  }
  return *this;
}

void LabLink::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool LabLink::Send(const nlohmann::ordered_json& message) {
  if (fd_ < 0) return false;
  // Without an indent the dump is a single line, and a newline inside a string comes out escaped,
  // so the one added below is the only one. Invalid UTF-8 is replaced rather than thrown on.
  std::string line = message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  line += '\n';
  size_t sent = 0;
  while (sent < line.size()) {
    ssize_t n = ::send(fd_, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_ = std::strerror(errno);
      return false;
    }
    sent += static_cast<size_t>(n);
  }
  return true;
}

bool LabLink::TakeLines(std::vector<std::string>& lines) {
  size_t start = 0;
  for (size_t nl; (nl = buffer_.find('\n', start)) != std::string::npos; start = nl + 1) {
    lines.push_back(buffer_.substr(start, nl - start));
  }
  buffer_.erase(0, start);
  // Only the unfinished rest is measured: of two ended lines and a single byte after them, just
  // that byte counts.
  if (buffer_.size() > kMaxLinkLine) {
    error_ = "a line longer than " + std::to_string(kMaxLinkLine) + " bytes";
    return false;
  }
  return true;
}

bool LabLink::Receive(std::string& line) {
  char buf[4096];
  while (fd_ >= 0) {
    if (size_t nl = buffer_.find('\n'); nl != std::string::npos) {
      line = buffer_.substr(0, nl);
      buffer_.erase(0, nl + 1);
      return true;
    }
    if (buffer_.size() > kMaxLinkLine) {
      error_ = "a line longer than " + std::to_string(kMaxLinkLine) + " bytes";
      return false;
    }
    ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A close or a reset sets no error, which lets the caller tell a plain end from a failure.
      if (n < 0 && !Gone(errno)) error_ = std::strerror(errno);
      return false;
    }
    buffer_.append(buf, static_cast<size_t>(n));
  }
  return false;
}

bool LabLink::Drain(std::vector<std::string>& lines) {
  char buf[65536];
  while (fd_ >= 0) {
    ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    // Nothing more is waiting, so the link stays good unless the unfinished rest is over the
    // limit.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return TakeLines(lines);
    if (n <= 0) {
      if (n < 0 && !Gone(errno)) error_ = std::strerror(errno);
      TakeLines(lines);
      return false;
    }
    buffer_.append(buf, static_cast<size_t>(n));
    if (!TakeLines(lines)) return false;
  }
  return false;
}

}  // namespace app
