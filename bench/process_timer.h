#pragma once
// Timing whole processes for the benchmarks: a program run to its exit, its output thrown away
// (for a window, also to its first frame shown), and the median of a series of runs.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// A program beside this benchmark's folder: `relative` from the build folder (app/game), or
// the environment variable `override` when it is set.
inline std::string BuiltProgram(const char* relative, const char* override) {
  if (const char* env = std::getenv(override); env && *env) return env;
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return (self.parent_path().parent_path() / relative).string();
}

// Starts `program` with `args` and the environment `envp` (null: this one's), its output thrown
// away; false when it could not start.
inline bool Spawn(const std::string& program, const std::vector<std::string>& args,
                  char* const* envp, pid_t& pid) {
  std::vector<std::string> copy = args;
  std::string bin = program;
  std::vector<char*> argv{bin.data()};
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const int rc =
      posix_spawn(&pid, bin.c_str(), &files, nullptr, argv.data(), envp ? envp : environ);
  posix_spawn_file_actions_destroy(&files);
  return rc == 0;
}

// Waits for `pid`; true when it ended with status 0.
inline bool EndedWell(pid_t pid) {
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs `program` with `args` to its exit; the wall time in seconds, or a negative number when it
// could not run or failed.
inline double TimeRun(const std::string& program, const std::vector<std::string>& args) {
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (!Spawn(program, args, nullptr, pid) || !EndedWell(pid)) return -1.0;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

struct WindowRun {
  double firstFrame = -1.0;  // seconds from the start to the first frame shown
  double toExit = -1.0;      // seconds from the start to the exit
};

// Runs a windowed `program` with `args` to its exit with `firstSwap` preloaded (the library of
// bench/trivial_window/first_swap.c, which notes its first swap of buffers); negative figures
// when it could not run or failed.
inline WindowRun TimeWindowRun(const std::string& program, const std::vector<std::string>& args,
                               const std::string& firstSwap) {
  WindowRun out;
  int fds[2];
  if (pipe(fds) != 0) return out;
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string v = *e;
    if (v.rfind("LD_PRELOAD=", 0) != 0 && v.rfind("FIRST_SWAP_FD=", 0) != 0) env.push_back(v);
  }
  env.push_back("LD_PRELOAD=" + firstSwap);
  env.push_back("FIRST_SWAP_FD=" + std::to_string(fds[1]));
  std::vector<char*> envp;
  for (std::string& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t pid = 0;
  const bool started = Spawn(program, args, envp.data(), pid);
  close(fds[1]);
  std::string text;
  char buf[64];
  for (ssize_t n; started && (n = read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
  close(fds[0]);
  const bool ended = started && EndedWell(pid);
  timespec end{};
  clock_gettime(CLOCK_MONOTONIC, &end);
  if (!ended || text.empty()) return out;
  const long long startNs = start.tv_sec * 1000000000LL + start.tv_nsec;
  out.firstFrame = double(std::atoll(text.c_str()) - startNs) * 1e-9;
  out.toExit = double(end.tv_sec * 1000000000LL + end.tv_nsec - startNs) * 1e-9;
  return out;
}

}  // namespace bench
