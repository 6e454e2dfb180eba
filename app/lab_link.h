#pragma once
// The line between the first process and one of its workers: a local socket carrying one JSON
// object a line each way (lab.h says which). Both sides treat what arrives as outside input: a
// line longer than the limit, or one that is not what the other side sends, ends the link.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace app {

// The file descriptor a worker finds its end of the socket on.
constexpr int kWorkerLinkFd = 3;
constexpr size_t kMaxLinkLine = 64 * 1024;

class LabLink {
 public:
  LabLink() = default;
  explicit LabLink(int fd) : fd_(fd) {}
  ~LabLink();
  LabLink(LabLink&& other) noexcept;
  LabLink& operator=(LabLink&& other) noexcept;
  LabLink(const LabLink&) = delete;
  LabLink& operator=(const LabLink&) = delete;

  int fd() const { return fd_; }
  bool isOpen() const { return fd_ >= 0; }
  void Close();
  // Sends `message` as one line. False when the other end is gone (never a SIGPIPE).
  bool Send(const nlohmann::ordered_json& message);
  // Waits for the next whole line. False when the other end closed or broke the limit.
  bool Receive(std::string& line);
  // Reads what has arrived without waiting and adds its whole lines to `lines`. False once the
  // other end has closed (the lines before it are still added) or broke the limit.
  bool Drain(std::vector<std::string>& lines);
  // Why the link ended, when it was not simply closed.
  const std::string& error() const { return error_; }

 private:
  // Moves the whole lines of the buffer to `lines`; false for a line over the limit.
  bool TakeLines(std::vector<std::string>& lines);

  int fd_ = -1;
  std::string buffer_;
  std::string error_;
};

}  // namespace app
