/*
 * Spreads a run's attempts over worker processes and merges what they send back into one report.
 * RunWorkers builds a Lab, whose Run loop starts workers, polls their sockets, passes each line to
 * Hear and reaps a worker once its link is closed. One thread does all of this, so next_ (what was
 * handed out), live_ (running workers) and report_ need no lock. SetUpAttempts must come before
 * Publish, since it chooses the outputs and, in a worker, the link that Publish uses.
 */
#include "app/lab.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "app/report_read.h"
#include "app/signal_name.h"
#include "engine/core/data.h"

extern char** environ;

namespace app {

namespace {

std::string HowItEnded(int status) {
  if (WIFEXITED(status)) {
    return WEXITSTATUS(status) == 0 ? "finished"
                                    : "exit status " + std::to_string(WEXITSTATUS(status));
  }
  if (WIFSIGNALED(status)) {
    return "killed by " + SignalName(WTERMSIG(status));
  }
  return "status " + std::to_string(status);
}

// One worker process and what it has in hand.
// The attempts this process plays: every `stride`-th from `first` (attempt i belongs to shard
// i mod N + 1), `count` of them for each value of a sweep.
struct Share {
  int first = 0, stride = 1, count = 0;
};
// Without shards the share is the whole run. Otherwise the count rounds up: 10 attempts in 3
// shards give shard 1 (10 - 1 + 3) / 3 = 4 (0, 3, 6, 9) and shard 2 11 / 3 = 3 (1, 4, 7).
Share ShareOf(const Options& o) {
  if (o.shards <= 0) return {0, 1, o.attempts};
  return {o.shard - 1, o.shards, (o.attempts - o.shard + o.shards) / o.shards};
}

struct Worker {
  pid_t pid = -1;
  LabLink link;
  size_t id = 0;  // its entry in the report's workers
  int point = 0;
  std::vector<int> inHand;  // handed out, not yet ended
  bool asked = false;       // it asked for an attempt at least once
  bool done = false;        // it sent its totals
  std::string fault;        // what it sent that is not what a worker sends
  long long frames = 0;
  long warnings = 0, errors = 0;
};

class Lab {
 public:
  Lab(const Options& o, const RunData& data, uint64_t seed) : o_(o), data_(data), seed_(seed) {}
  int Run(const volatile std::sig_atomic_t* stop);

 private:
  // The next attempt of `point`'s share not yet handed out, or -1.
  int Peek(int point) const {
    const Share share = ShareOf(o_);
    // Shard 2 of 3 has first 1 and stride 3, so after two handed out the next is 1 + 3 * 2 = 7. It
    // is compared in 64 bits before it is narrowed.
    const long long i = share.first + static_cast<long long>(share.stride) * next_[size_t(point)];
    return i < o_.attempts ? static_cast<int>(i) : -1;
  }
  int Take(int point) {
    const int i = Peek(point);
    if (i >= 0) ++next_[size_t(point)];
    return i;
  }
  // A value that still has more attempts to hand out than it has workers to take them.
  int PointWanting() const;
  bool Start(int point);
  void Hear(Worker& w, const std::string& line);
  void Reap(Worker& w);
  void Refuse(Worker& w, const std::string& why);
  std::string Named(const Worker& w, const std::vector<int>& attempts) const;

  const Options& o_;
  const RunData& data_;
  uint64_t seed_;
  // Entries are only added to its workers, so Worker::id stays a valid index after the worker has
  // left live_.
  AttemptReport report_;
  AttemptReport reading_;  // the causes the workers' attempts name, read without a sweep
  std::vector<long long> next_;
  std::vector<std::unique_ptr<Worker>> live_;
  bool stopping_ = false;
  int stopSignal_ = 0;
  bool cannotStart_ = false;
  bool failed_ = false;
};

// Takes the first value with more attempts left than live workers. With 10 attempts, stride 3 and
// 6 next in line, (10 - 6 + 2) / 3 = 2 are left (6 and 9), so two live workers are enough and the
// search moves on.
int Lab::PointWanting() const {
  for (size_t p = 0; p < next_.size(); ++p) {
    const int first = Peek(static_cast<int>(p));
    if (first < 0) continue;
    const int stride = std::max(o_.shards, 1);
    const long long left = (o_.attempts - first + stride - 1) / stride;
    long long busy = 0;
    for (const auto& w : live_) busy += w->point == static_cast<int>(p);
    if (left > busy) return static_cast<int>(p);
  }
  return -1;
}

bool Lab::Start(int point) {
  // Seed and attempt count are the whole run's, because Hear hands out attempt numbers of the
  // whole run and attempt i is seeded with seed + i.
  std::vector<std::string> args = {"game",
                                   "--headless",
                                   o_.autoplay ? "--autoplay" : "--random-input",
                                   "--seed",
                                   std::to_string(seed_),
                                   "--attempts",
                                   std::to_string(o_.attempts),
                                   "--lab-worker",
                                   data_.hash};
  for (const std::string& path : o_.dataFiles) {
    args.push_back("--data");
    args.push_back(path);
  }
  for (const std::string& name : o_.failServices) {
    args.push_back("--fail-service");
    args.push_back(name);
  }
  if (!data_.sweep.empty()) {
    for (std::string& a : data_.sweep.PointArguments(size_t(point))) args.push_back(std::move(a));
  }
  // These point into the strings of args, which must not change until the spawn is done.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int sv[2];
  // Close-on-exec keeps the first process's end out of the workers, and leaves each worker its own
  // end on kWorkerLinkFd alone.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) {
    std::fprintf(stderr, "game: no socket for a worker: %s\n", std::strerror(errno));
    return false;
  }
  // The worker finds its end on fd 3; dup2 onto itself would leave it closed at exec.
  if (sv[1] == kWorkerLinkFd) {
    const int moved = ::fcntl(sv[1], F_DUPFD_CLOEXEC, kWorkerLinkFd + 1);
    ::close(sv[1]);
    sv[1] = moved;
  }
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, sv[1], kWorkerLinkFd);
  posix_spawnattr_init(&attr);
  // A group of its own: a terminal's Ctrl-C reaches the first process alone, which then ends
  // the workers itself. Signals come back to their defaults.
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  const int err = posix_spawn(&pid, "/proc/self/exe", &actions, &attr, argv.data(), environ);
  // The worker's end is closed here next, whether or not the spawn worked: while this process held
  // a copy, the worker's exit would not show as the end of the stream.
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(sv[1]);
  if (err != 0) {
    ::close(sv[0]);
    std::fprintf(stderr, "game: a worker could not be started: %s\n", std::strerror(err));
    return false;
  }
  auto w = std::make_unique<Worker>();
  w->pid = pid;
  w->link = LabLink(sv[0]);
  w->point = point;
  w->id = report_.workers.size();
  WorkerInfo info;
  info.shard = o_.shard;
  info.point = data_.sweep.empty() ? -1 : point;
  report_.workers.push_back(info);
  live_.push_back(std::move(w));
  return true;
}

// Gives a worker up. The first reason is kept, and the closed link makes Run reap it in the same
// round. Until Reap has waited for it, its pid can't pass to another process.
void Lab::Refuse(Worker& w, const std::string& why) {
  if (w.fault.empty()) w.fault = why;
  ::kill(w.pid, SIGKILL);
  w.link.Close();
}

void Lab::Hear(Worker& w, const std::string& line) {
  if (!w.fault.empty()) return;
  try {
    const engine::DataReader m =
        engine::DataReader::Parse(line, "worker " + std::to_string(w.id + 1));
    if (m.Has("next")) {
      m["next"].Bool();
      // Checked before anything is taken, so a malformed request uses up no attempt.
      m.RejectUnknownKeys();
      w.asked = true;
      const int i = stopping_ ? -1 : Take(w.point);
      if (i >= 0) w.inHand.push_back(i);
      // A worker that cannot hear its order is reaped when its socket closes.
      w.link.Send(i >= 0 ? nlohmann::ordered_json{{"attempt", i}}
                         : nlohmann::ordered_json{{"end", true}});
    } else if (m.Has("ended")) {
      AttemptRecord a = ReadAttempt(m["ended"], reading_, o_.attempts);
      m.RejectUnknownKeys();
      // A record counts only while its attempt is in hand, which also turns away a second record
      // of the same attempt.
      auto it = std::find(w.inHand.begin(), w.inHand.end(), a.index);
      if (it == w.inHand.end()) {
        Refuse(w, "it ended attempt " + std::to_string(a.index) + ", which it was not given");
        return;
      }
      w.inHand.erase(it);
      a.point = static_cast<uint16_t>(w.point);
      a.worker = static_cast<uint32_t>(w.id);
      report_.attempts.push_back(a);
    } else {
      const engine::DataReader done = m.Section("done");
      w.frames = ReadWhole(done["frames"], 0, LLONG_MAX);
      w.warnings = static_cast<long>(ReadWhole(done["warnings"], 0, LONG_MAX));
      w.errors = static_cast<long>(ReadWhole(done["errors"], 0, LONG_MAX));
      m.RejectUnknownKeys();
      w.done = true;
    }
  } catch (const engine::DataError& e) {
    Refuse(w, std::string("it sent what a worker does not: ") + e.what());
  }
}

std::string Lab::Named(const Worker& w, const std::vector<int>& attempts) const {
  std::string s = "worker " + std::to_string(w.id + 1) + " (pid " + std::to_string(w.pid);
  if (!data_.sweep.empty()) s += ", " + report_.PointName(size_t(w.point));
  if (attempts.empty()) return s + ", no attempt in hand)";
  const auto ranges = Ranges(attempts);
  std::string seeds;
  // At most four seeds are written. Attempt 7 of a run seeded with 100 plays again alone with seed
  // 107.
  for (size_t i = 0; i < attempts.size() && i < 4; ++i) {
    seeds += (i ? ", " : "") + std::to_string(seed_ + uint64_t(attempts[i]));
  }
  return s + ", attempt" + (attempts.size() > 1 ? "s " : " ") + AttemptList(ranges) + " with seed" +
         (attempts.size() > 1 ? "s " : " ") + seeds + (attempts.size() > 4 ? ", ..." : "") + ")";
}

void Lab::Reap(Worker& w) {
  w.link.Close();
  int status = 0;
  struct rusage ru {};
  // wait4 also gives this one child's peak memory. It is tried again when a signal, such as a
  // request to stop, interrupts it.
  while (::wait4(w.pid, &status, 0, &ru) < 0 && errno == EINTR) {
  }
  WorkerInfo& info = report_.workers[w.id];
  info.peakResidentKb = ru.ru_maxrss;
  info.ended = w.fault.empty() ? HowItEnded(status) : "stopped: " + w.fault;
  if (!w.done) {
    // No totals came, so the frames are summed from the attempts it did finish.
    for (const AttemptRecord& a : report_.attempts) {
      if (a.worker == w.id) w.frames += a.frames;
    }
  }
  report_.frames += w.frames;
  report_.warnings += w.warnings;
  report_.errors += w.errors;
  const bool clean = w.fault.empty() && WIFEXITED(status) && WEXITSTATUS(status) == 0 && w.done;
  // These are not handed out again: next_ has already passed them, and a replacement worker gets
  // only what comes after.
  if (!w.inHand.empty()) {
    Unfinished u;
    u.point = data_.sweep.empty() ? -1 : w.point;
    u.attempts = Ranges(w.inHand);
    u.why = stopping_ ? std::string("the run was ended by ") + SignalName(stopSignal_)
                      : "worker " + std::to_string(w.id + 1) + ": " + info.ended;
    report_.unfinished.push_back(std::move(u));
  }
  if (stopping_ || (clean && w.inHand.empty())) return;
  failed_ = true;
  // A worker that failed before its first request took no attempt, so replacing such workers could
  // go on without end.
  if (!w.asked) cannotStart_ = true;
  std::fprintf(stderr, "game: %s %s%s\n", Named(w, w.inHand).c_str(),
               w.fault.empty() ? "ended: " : "was stopped: ",
               (w.fault.empty() ? info.ended : w.fault).c_str());
  std::fflush(stderr);
}

// Each round starts the workers wanted, waits on their sockets, hears them and reaps those whose
// link closed. When none is live, what was never handed out is listed and the report published,
// also after a stop.
int Lab::Run(const volatile std::sig_atomic_t* stop) {
  const auto wallStart = std::chrono::steady_clock::now();
  const size_t points = std::max<size_t>(data_.sweep.points(), 1);
  AttemptSetup setup;
  std::string error;
  SetUpAttempts(o_, data_, seed_, setup, error);
  report_ = setup.heading;
  reading_.seed = seed_;
  next_.assign(points, 0);
  // No more workers than attempts: 4 attempts at each of 2 values with 16 jobs give 8. An empty
  // share gives 0, and the loop ends at once.
  const long long jobs =
      std::min<long long>(o_.jobs, ShareOf(o_).count * static_cast<long long>(points));

  while (true) {
    // A nonzero value is taken as the signal's number. The workers are told once, and the loop
    // goes on until their links have closed.
    if (stop && *stop && !stopping_) {
      stopping_ = true;
      stopSignal_ = *stop;
      for (const auto& w : live_) ::kill(w->pid, SIGTERM);
    }
    while (!stopping_ && !cannotStart_ && static_cast<long long>(live_.size()) < jobs) {
      const int point = PointWanting();
      if (point < 0) break;
      if (!Start(point)) {
        cannotStart_ = failed_ = true;
        break;
      }
    }
    if (live_.empty()) break;
    std::vector<pollfd> fds;
    for (const auto& w : live_) fds.push_back({w->link.fd(), POLLIN, 0});
    // The timeout lets a stop be noticed within about a quarter of a second, even if its signal
    // lands just before the wait. When the wait is interrupted, revents stay 0 and nothing is
    // read.
    const int ready = ::poll(fds.data(), fds.size(), 250);
    if (ready < 0 && errno != EINTR) {
      std::fprintf(stderr, "game: waiting for the workers failed: %s\n", std::strerror(errno));
      for (const auto& w : live_) Refuse(*w, "the first process could not wait for it");
    }
    std::vector<size_t> gone;
    for (size_t i = 0; i < live_.size(); ++i) {
      Worker& w = *live_[i];
      if (w.link.isOpen() && fds[i].revents != 0) {
        std::vector<std::string> lines;
        const bool open = w.link.Drain(lines);
        // Lines that came in before the link closed are still heard, so a last record or the
        // totals count.
        for (const std::string& line : lines) Hear(w, line);
        if (!open && !w.link.error().empty()) Refuse(w, "its line broke: " + w.link.error());
        if (!open) w.link.Close();
      }
      if (!w.link.isOpen()) gone.push_back(i);
    }
    // From the back, so that the indexes still to come stay right: with 1 and 3 gone, erasing 1
    // first would move 3 to 2.
    for (size_t k = gone.size(); k-- > 0;) {
      Reap(*live_[gone[k]]);
      live_.erase(live_.begin() + static_cast<std::ptrdiff_t>(gone[k]));
    }
  }

  // Attempts never handed out.
  for (size_t p = 0; p < points; ++p) {
    std::vector<int> left;
    for (int i; (i = Take(static_cast<int>(p))) >= 0;) left.push_back(i);
    if (left.empty()) continue;
    Unfinished u;
    u.point = data_.sweep.empty() ? -1 : static_cast<int>(p);
    u.attempts = Ranges(left);
    u.why = stopping_ ? std::string("not started: the run was ended by ") + SignalName(stopSignal_)
                      : "not started: no worker could be started";
    report_.unfinished.push_back(std::move(u));
  }
  // Records arrive as attempts finish, which varies with timing; sorting by value and attempt
  // gives the report a fixed order.
  std::sort(report_.attempts.begin(), report_.attempts.end(),
            [](const AttemptRecord& a, const AttemptRecord& b) {
              return a.point != b.point ? a.point < b.point : a.index < b.index;
            });
  report_.causes = reading_.causes;
  report_.wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  // The run's peak is that of its largest worker, not a sum.
  for (const WorkerInfo& w : report_.workers) {
    report_.peakResidentKb = std::max(report_.peakResidentKb, w.peakResidentKb);
  }
  report_.MeasureWorkers();
  report_.GatherUnfinished();
  if (stopping_) {
    std::fprintf(stderr, "game: %s ended the run: %zu of %d attempts finished\n",
                 SignalName(stopSignal_).c_str(), report_.attempts.size(), report_.requested);
  }
  const bool published = setup.Publish(report_);
  // The shell's convention for an end by signal: 130 for SIGINT (2), 143 for SIGTERM (15).
  if (stopping_) return 128 + stopSignal_;
  return failed_ || !published ? 1 : 0;
}

}  // namespace

// A worker never starts workers of its own. A sweep needs them even with one job, since a worker
// plays a single value.
bool WantsWorkers(const Options& o) {
  return o.labWorker.empty() && o.attempts > 0 && (o.jobs > 1 || !o.sweeps.empty());
}

// A worker reports to the first process over its link; any other process publishes the report
// itself.
bool AttemptSetup::Publish(AttemptReport& report) const {
  if (worker) return worker->Done(report);
  return PublishReport(report, outputs);
}

// Without attempts only the outputs are set, and no plan is made. It returns false only when a
// worker could not connect.
bool SetUpAttempts(const Options& o, const RunData& data, uint64_t seed, AttemptSetup& out,
                   std::string& error) {
  out.outputs = {o.reportPath, o.htmlReportPath};
  if (o.attempts <= 0) return true;
  AttemptReport& h = out.heading;
  h.player = o.autoplay ? "the bot" : "random input";
  h.seed = seed;
  h.runAttempts = o.attempts;
  h.shard = o.shard;
  h.shards = o.shards;
  h.exact = o.shards > 0;
  const Share share = ShareOf(o);
  // Counted over all values: a share of 4 attempts at 2 values makes 8.
  h.requested = share.count * static_cast<int>(std::max<size_t>(data.sweep.points(), 1));
  h.started = UtcNow();
  h.data = data.ids;
  // Left out in a worker, whose records are given their value by the first process.
  if (o.labWorker.empty()) {
    h.swept = data.sweep.members();
    h.points = data.sweep.pointValues();
  }
  if (!o.labWorker.empty()) {
    out.worker = WorkerPlan::Connect(o.attempts, error);
    out.plan = out.worker;
    return out.worker != nullptr;
  }
  out.plan = std::make_shared<EveryNthAttempt>(share.first, share.stride, o.attempts);
  return true;
}

int RunWorkers(const Options& o, const RunData& data, uint64_t seed,
               const volatile std::sig_atomic_t* stop) {
  Lab lab(o, data, seed);
  return lab.Run(stop);
}

}  // namespace app
