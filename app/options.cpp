/*
 * Turns the command line into an Options value, or into an error text and no value. ParseOptions
 * first walks the arguments from left to right, checking each value by itself and storing it, and
 * then tests which options go together. The second pass needs the first to be complete, so the
 * order of options on the command line does not decide what is allowed. The checks return at the
 * first failure, so their order decides which message the user sees. Paths are only stored here:
 * this code opens no file itself.
 */
#include "app/options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string_view>

namespace app {

namespace {

// A whole number written as digits alone, with a sign at most: " 3" and "3 " are refused alike.
bool ParseInt(std::string_view text, long long min, long long max, long long& out) {
  // A sign alone, or an empty text, leaves no digits after first and is refused. The digits are
  // checked by hand because strtoll would skip leading blanks: it would accept " 3".
  const size_t first = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
  if (text.size() == first) return false;
  for (size_t i = first; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  // A string_view need not end in a zero byte, and strtoll needs one, hence the copy.
  std::string s(text);
  char* end = nullptr;
  // strtoll reports a number too large for long long only through errno, which it never resets on
  // success, so it has to be cleared first. The caller's out is written only when everything has
  // passed.
  errno = 0;
  long long v = std::strtoll(s.c_str(), &end, 10);
  if (errno != 0 || end != s.c_str() + s.size() || v < min || v > max) return false;
  out = v;
  return true;
}

// What an option's value names, for the options where an empty one would be taken as none.
const char* Named(std::string_view a) {
  // Null means that an empty value gets no special message here. For --seed or --jobs it is
  // refused later anyway, since ParseInt takes no empty text.
  if (a == "--scene") return "a scene name";
  const bool path = a == "--trace" || a == "--replay" || a == "--data" || a == "--screenshot" ||
                    a == "--sdk-journal" || a == "--report" || a == "--record";
  return path ? "a file name" : nullptr;
}

}  // namespace

// The text is one raw literal, printed as it stands, so the defaults and rules it tells must be
// kept in step with ParseOptions by hand. --lab-worker is parsed below but not listed, because the
// game passes it to its own workers.
const char* UsageText() {
  return R"(Usage: game [options]

With no options the game opens its window and plays.

  --headless             run without a window at exactly 60 frames per second, as fast as the
                         machine allows (600 frames unless --frames says otherwise)
  --frames N             stop after N frames
  --seed S               seed the shared random generator (a whole number)
  --trace FILE           write the game's events to FILE as JSON lines
  --replay FILE          play back pointer input from FILE (JSON lines:
                         {"frame": 30, "pointer": "down", "x": 540, "y": 960}); a recording's
                         seed is used unless --seed says otherwise
  --data FILE            use FILE instead of the built-in data file of the same name
                         (tuning.json, ...); may be given more than once
  --scene NAME           start with the scene NAME instead of the boot scene
  --screenshot FILE      write a PNG of frame --at-frame N to FILE, then exit
  --at-frame N           the frame for --screenshot (default 1)
  --autoplay             a bot plays: it taps the title, slides toward dumbbells and enemies it
                         can beat, steers around the others, fights the boss and presses the
                         result's button
  --random-input         a player that knows nothing of the course plays: it taps the title,
                         slides a finger in random directions for random times, and presses
                         the result's button
  --attempts N           with --headless and --autoplay or --random-input: play N attempts one
                         after another, each ended by Next or Retry, and print a report (clears,
                         failures by cause, levels, walls, game time, speed, memory); attempt i
                         is seeded with the seed + i, so `--seed S+i` plays it again alone
  --report FILE          write the attempts' report to FILE as JSON (with --attempts); a FILE
                         ending in .html gets a page for people instead: the course from above
                         with where attempts ended, histograms, the sweep (give both if wanted)
  --jobs J               share the attempts among J worker processes (default 1); the report
                         is the same as one process's but for the time, speed and memory
  --shard K/N            play only the K-th of N equal shares of the attempts: attempt i
                         belongs to shard i mod N + 1 (one machine or batch job each)
  --merge-reports A B... --report OUT: merge the shard reports A, B, ... into the report one
                         process would have written (every shard once, of one run)
  --sweep FILE:PATH=FROM:TO:STEP
                         play the attempts once for each value of a data file's member
                         (course.json:slots[2].enemy.level=20:60:5; FILE:PATH=VALUE for one);
                         a second --sweep makes a grid
  --record FILE          write the pointer input the frames saw to FILE as a replay (with the
                         seed, each frame's length and the screen where they were not those of
                         a headless run): --replay FILE --headless plays the run again
  --summary              print what happened when the run ends
  --sdk-journal FILE     append the outside services' journal to FILE as JSON lines at exit
                         (the file is replaced by what it held plus the run's lines)
  --fail-service NAME    make an outside service fail to start: social, attribution or analytics
  --force-result R       dismiss the title at once and end the attempt with R (clear or failed)
                         as soon as play begins: for screenshots of the result screens
  --debug-menu           open the debug panel as soon as the main scene has built it
  --no-debug-button      build the debug panel without its "Debug Menu" button, so that
                         nothing covers the top of the screen (the browser page passes it
                         unless its address asks for ?debug=1)
  --help                 show this text

Everything is checked before the first frame: the options (each at most once, but --data and
--fail-service), the data files, the replay, and that every output can be written and writes
neither a file the run reads nor one another output writes (only a pipe or a device such as
/dev/stdout takes more than one); no file is created or emptied before. The report, the
recording, the screenshot and the journal replace their files only when complete.
SIGINT, SIGTERM and SIGHUP end the run as its last frame would: the summary, the journal and
the trace's last line ({"event": "end", "reason": "signal"}) are still written; a second
signal ends the process at once.

Exit status: 0 for a run that went as asked; 1 when it could not go on or a write failed (no
window, a full disk, out of memory); 2 for a bad command line, data file, replay or output path
(nothing runs); 130, 143 or 129 when SIGINT, SIGTERM or SIGHUP ended it.
)";
}

// Reads K/N with 1 <= K <= N: "2/4" gives shard 2 of 4, while "5/4", "0/4" and "3" are refused.
// "1/2/3" fails too, since the split is at the first slash and "2/3" is no whole number. Both
// outputs stay untouched on failure.
bool ParseShard(std::string_view text, int& shard, int& shards) {
  const size_t slash = text.find('/');
  long long k = 0, n = 0;
  if (slash == std::string_view::npos || !ParseInt(text.substr(0, slash), 1, kMaxAttempts, k) ||
      !ParseInt(text.substr(slash + 1), 1, kMaxAttempts, n) || k > n) {
    return false;
  }
  shard = static_cast<int>(k);
  shards = static_cast<int>(n);
  return true;
}

// Decides by the file's ending, in either case of letters, whether a report is a page or JSON:
// "out.HTML" is a page, "out.json" is not.
bool IsPage(std::string_view path) {
  auto ends = [path](std::string_view end) {
    // Something must stand before the ending, so a file called just ".html" counts as JSON. The
    // test also keeps the index below from going under zero.
    if (path.size() <= end.size()) return false;
    for (size_t i = 0; i < end.size(); ++i) {
      char c = path[path.size() - end.size() + i];
      // Only the path is lowered, so the endings passed in must be written in lower case.
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != end[i]) return false;
    }
    return true;
  };
  return ends(".html") || ends(".htm");
}

// What only one process can do, or only a run that plays: refused with many processes or a merge.
const char* OneProcessOption(const Options& o) {
  // The first match in this fixed order is the one named in the error, whatever the order on the
  // command line. A frames of 0 counts as given; only a negative one means that --frames was left
  // out.
  if (!o.tracePath.empty()) return "--trace";
  if (!o.recordPath.empty()) return "--record";
  if (!o.sdkJournalPath.empty()) return "--sdk-journal";
  if (o.summary) return "--summary";
  if (o.frames >= 0) return "--frames";
  if (!o.scene.empty()) return "--scene";
  if (o.debugMenu) return "--debug-menu";
  return nullptr;
}

// On failure the result is empty and error holds the text to show; on success error is not written
// here. --help only sets a flag and parsing goes on, so a bad option after it is still an error.
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error) {
  Options o;
  // The views point into argv, so they stay valid for the whole loop.
  std::set<std::string_view> given;  // the options with a value so far
  std::string played;                // the first option that plays, for a merge to refuse
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    // Takes the argument after the current option and moves i onto it, so that the loop goes on
    // behind the value. Whatever follows is taken, even if it looks like an option: "--trace
    // --summary" writes to a file named --summary. Null means error is already set and the caller
    // has only to return.
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) {
        error = std::string(name) + " needs a value";
        return nullptr;
      }
      // Only these may be given more than once (two sweeps make a grid, a report may be given as
      // JSON and as a page); for the others a second value would silently replace the first.
      if (a != "--data" && a != "--fail-service" && a != "--sweep" && a != "--report" &&
          !given.insert(a).second) {
        error = std::string(name) + " is given twice";
        return nullptr;
      }
      if (argv[i + 1][0] == '\0' && Named(a)) {
        error = std::string(name) + " needs " + Named(a) + ", not an empty one";
        return nullptr;
      }
      return argv[++i];
    };
    long long n = 0;
    // Values never get here, because value() and the --merge-reports loop step over them. In
    // "--merge-reports a b --seed 5 --jobs 2" this keeps "--seed", the first option a merge cannot
    // use.
    if (played.empty() && a != "--merge-reports" && a != "--report" && a != "--data" &&
        a != "--help" && a != "-h") {
      played = std::string(a);
    }
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--summary") {
      o.summary = true;
    } else if (a == "--autoplay") {
      o.autoplay = true;
    } else if (a == "--debug-menu") {
      o.debugMenu = true;
    } else if (a == "--no-debug-button") {
      o.debugButton = false;
    } else if (a == "--random-input") {
      o.randomInput = true;
    } else if (a == "--attempts") {
      const char* v = value("--attempts");
      if (!v) return std::nullopt;
      if (!ParseInt(v, 1, kMaxAttempts, n)) {
        error = "--attempts needs a number of attempts from 1 to " + std::to_string(kMaxAttempts) +
                ", not '" + std::string(v) + "'";
        return std::nullopt;
      }
      // ParseInt has bounded n, so the cast loses nothing. The lower bound of 1 lets an attempts
      // of 0 mean "not given" in the checks below.
      o.attempts = static_cast<int>(n);
    } else if (a == "--jobs") {
      const char* v = value("--jobs");
      if (!v) return std::nullopt;
      if (!ParseInt(v, 1, kMaxJobs, n)) {
        error = "--jobs needs a number of worker processes from 1 to " + std::to_string(kMaxJobs) +
                ", not '" + std::string(v) + "'";
        return std::nullopt;
      }
      o.jobs = static_cast<int>(n);
    } else if (a == "--shard") {
      const char* v = value("--shard");
      if (!v) return std::nullopt;
      if (!ParseShard(v, o.shard, o.shards)) {
        error =
            "--shard needs K/N, the K-th of N shares (1 <= K <= N), not '" + std::string(v) + "'";
        return std::nullopt;
      }
    } else if (a == "--sweep") {
      const char* v = value("--sweep");
      if (!v) return std::nullopt;
      // Tested before the value is read, so one sweep too many gets this message even if its own
      // text is wrong as well.
      if (o.sweeps.size() >= kMaxSweeps) {
        error = "--sweep is given more than twice: two make a grid, three are too many";
        return std::nullopt;
      }
#ifdef __EMSCRIPTEN__
      // The page plays no attempts: the browser build goes without the sweep's reader.
      error = "--sweep is not in the browser version";
      return std::nullopt;
#else
      // ParseSweep is handed error to fill in, so a failure is passed on without a message of its
      // own.
      std::optional<SweepSpec> spec = ParseSweep(v, error);
      if (!spec) return std::nullopt;
      o.sweeps.push_back(std::move(*spec));
#endif
    } else if (a == "--merge-reports") {
      // Takes every argument up to the next one that starts with "--": in "--merge-reports a.json
      // b.json --report out.json" the list gets two names. A name with a single dash is still a
      // file; one starting with two needs a path before it, such as "./--x".
      while (i + 1 < argc && std::string_view(argv[i + 1]).rfind("--", 0) != 0) {
        if (argv[i + 1][0] == '\0') {
          error = "--merge-reports needs file names, not an empty one";
          return std::nullopt;
        }
        // Leaves i on the last name taken, so the loop's own step lands on the next option.
        o.mergeReports.push_back(argv[++i]);
      }
      if (o.mergeReports.empty()) {
        error = "--merge-reports needs the shard reports to merge";
        return std::nullopt;
      }
    } else if (a == "--lab-worker") {
      const char* v = value("--lab-worker");
      if (!v) return std::nullopt;
      o.labWorker = v;
    } else if (a == "--frames") {
      const char* v = value("--frames");
      if (!v) return std::nullopt;
      // 0 is a valid count and differs from no --frames at all, which stays negative. The upper
      // bound fits an int, so the cast below is exact.
      if (!ParseInt(v, 0, 100000000, n)) {
        error = "--frames needs a whole number of frames, not '" + std::string(v) + "'";
        return std::nullopt;
      }
      o.frames = static_cast<int>(n);
    } else if (a == "--at-frame") {
      const char* v = value("--at-frame");
      if (!v) return std::nullopt;
      if (!ParseInt(v, 0, 100000000, n)) {
        error = "--at-frame needs a frame number, not '" + std::string(v) + "'";
        return std::nullopt;
      }
      o.atFrame = static_cast<int>(n);
    } else if (a == "--seed") {
      const char* v = value("--seed");
      if (!v) return std::nullopt;
      // The upper bound lies under the largest long long, about 9.22e18, and negative seeds are
      // refused, so the cast to unsigned keeps the number as typed.
      if (!ParseInt(v, 0, 9000000000000000000LL, n)) {
        error = "--seed needs a whole number, not '" + std::string(v) + "'";
        return std::nullopt;
      }
      o.seed = static_cast<unsigned long long>(n);
    } else if (a == "--trace" || a == "--replay" || a == "--data" || a == "--scene" ||
               a == "--screenshot" || a == "--sdk-journal" || a == "--fail-service" ||
               a == "--force-result" || a == "--report" || a == "--record") {
      // argv[i] is still the option's own name when it is passed for the messages. Afterwards i
      // points at the value, but a goes on viewing the option, which the comparisons below rely
      // on.
      const char* v = value(argv[i]);
      if (!v) return std::nullopt;
      if (a == "--trace") o.tracePath = v;
      if (a == "--replay") o.replayPath = v;
      if (a == "--data") o.dataFiles.push_back(v);
      if (a == "--scene") o.scene = v;
      if (a == "--screenshot") o.screenshotPath = v;
      if (a == "--sdk-journal") o.sdkJournalPath = v;
      if (a == "--report") {
        // JSON and page have one place each: "--report a.json --report b.html" fills both, while a
        // second .json is refused. An empty name was turned away by value(), so a filled slot
        // always means the option came before.
        std::string& slot = IsPage(v) ? o.htmlReportPath : o.reportPath;
        if (!slot.empty()) {
          error = std::string("--report is given twice ") + (IsPage(v) ? "as a page" : "as JSON") +
                  ": " + slot + " and " + v;
          return std::nullopt;
        }
        slot = v;
      }
      if (a == "--record") o.recordPath = v;
      if (a == "--force-result") {
        std::string_view r = v;
        if (r != "clear" && r != "failed") {
          error = "--force-result takes clear or failed, not '" + std::string(r) + "'";
          return std::nullopt;
        }
        o.forceResult = v;
      }
      if (a == "--fail-service") {
        std::string_view s = v;
        if (s != "social" && s != "attribution" && s != "analytics") {
          error =
              "--fail-service takes social, attribution or analytics, not '" + std::string(s) + "'";
          return std::nullopt;
        }
        // The option may be repeated, and each service named is added to the list.
        o.failServices.emplace_back(s);
      }
    } else {
      error = "unknown option '" + std::string(a) + "' (see --help)";
      return std::nullopt;
    }
  }
  // A merge plays no attempts, so it is settled here and returns before the rules for a run. Those
  // would refuse it: its --report comes without --attempts.
  if (!o.mergeReports.empty()) {
    if (!played.empty()) {
      error =
          "--merge-reports plays nothing: it goes with --report (and --data for the page), "
          "not with " +
          played;
      return std::nullopt;
    }
    if (o.reportPath.empty() && o.htmlReportPath.empty()) {
      error = "--merge-reports needs --report OUT for the merged report";
      return std::nullopt;
    }
    return o;
  }
  if (o.autoplay && o.randomInput) {
    error = "--autoplay and --random-input are two players: choose one";
    return std::nullopt;
  }
  // A bot or random player makes its own input and needs the title and the play phase, which a
  // replay or a forced result would take over.
  if ((o.autoplay || o.randomInput) && (!o.replayPath.empty() || !o.forceResult.empty())) {
    error = std::string(o.autoplay ? "--autoplay" : "--random-input") +
            " plays by itself: it does not go with --replay or --force-result";
    return std::nullopt;
  }
  // Attempts need both --headless and a player. Later checks build on this: once attempts is above
  // 0, both are known to be there.
  if (o.attempts > 0 && (!o.headless || (!o.autoplay && !o.randomInput))) {
    error = "--attempts goes with --headless and a player: --autoplay or --random-input";
    return std::nullopt;
  }
  if ((!o.reportPath.empty() || !o.htmlReportPath.empty()) && o.attempts == 0) {
    error = "--report goes with --attempts";
    return std::nullopt;
  }
  if (o.debugMenu && !o.debugButton) {
    error =
        "--debug-menu opens the panel that only its button closes: it does not go with "
        "--no-debug-button";
    return std::nullopt;
  }
  // Only a run without --attempts gets this far with both options, since attempts need a player
  // and a player with a replay was refused above. Without this check the next one would ask for
  // --attempts, which could not help.
  if (!o.sweeps.empty() && !o.replayPath.empty()) {
    error = "--sweep plays attempts by a player: it does not go with --replay";
    return std::nullopt;
  }
  // Picks the first option given that makes sense only for a series of attempts. "--jobs 1" does
  // not count, being the same as the default.
  const char* lab = o.jobs > 1             ? "--jobs"
                    : o.shards > 0         ? "--shard"
                    : !o.sweeps.empty()    ? "--sweep"
                    : !o.labWorker.empty() ? "--lab-worker"
                                           : nullptr;
  if (lab && o.attempts == 0) {
    error = std::string(lab) + " goes with --attempts (and --headless and a player)";
    return std::nullopt;
  }
  // Attempt i belongs to shard i mod N + 1, so 3 attempts in 5 shares would fill shards 1 to 3 and
  // leave 4 and 5 with nothing to play.
  if (o.shards > o.attempts && o.shards > 0) {
    error = "--shard " + std::to_string(o.shard) + "/" + std::to_string(o.shards) + ": " +
            std::to_string(o.shards) + " shares of " + std::to_string(o.attempts) +
            " attempts leave some empty";
    return std::nullopt;
  }
  if (o.shards > 0 && !o.recordPath.empty()) {
    // A replay numbers its attempts from 0; a shard's begin elsewhere.
    error = "--record plays again from the run's first attempt: it does not go with --shard";
    return std::nullopt;
  }
  // A shard alone is not refused here, as it still plays in one process. With both --jobs and
  // --sweep given, the message names --jobs.
  if (const char* one = OneProcessOption(o); one && (o.jobs > 1 || !o.sweeps.empty())) {
    error = std::string(one) + " follows one process: it does not go with " +
            (o.jobs > 1 ? "--jobs " + std::to_string(o.jobs) : std::string("--sweep"));
    return std::nullopt;
  }
  if (!o.sweeps.empty()) {
    long long values = 1;
    // Two sweeps make a grid, so their counts multiply: 9 values by 4 are 36 points, and with 100
    // attempts each 3600 are held against the limit. The full number of attempts counts, even when
    // --shard plays only a part.
    for (const SweepSpec& s : o.sweeps) values *= s.ValueCount();
    if (values * o.attempts > kMaxSweptAttempts) {
      error = "--sweep: " + std::to_string(values) + " values of " + std::to_string(o.attempts) +
              " attempts each are more than " + std::to_string(kMaxSweptAttempts) + " in all";
      return std::nullopt;
    }
  }
  if (!o.labWorker.empty()) {
    // The first process starts its workers with this and nothing it does not need.
    for (const SweepSpec& s : o.sweeps) {
      // A worker gets one point of the grid, so each sweep it is passed must hold a single value.
      if (!s.single) {
        error = "--lab-worker plays one value of a sweep";
        return std::nullopt;
      }
    }
    // OneProcessOption is asked again because the check above looked only at runs with many jobs
    // or a sweep; a worker for plain attempts has to be tested here.
    if (o.jobs > 1 || o.shards > 0 || !o.reportPath.empty() || !o.htmlReportPath.empty() ||
        OneProcessOption(o)) {
      error =
          "--lab-worker is the game's own worker: it takes no --jobs, --shard, --report or "
          "outputs";
      return std::nullopt;
    }
  }
  if (o.atFrame >= 0 && o.screenshotPath.empty()) {
    error = "--at-frame goes with --screenshot";
    return std::nullopt;
  }
  // The default must be in place before the next check, which compares it with --frames. It is set
  // only with a screenshot, so atFrame stays negative in other runs.
  if (!o.screenshotPath.empty() && o.atFrame < 0) o.atFrame = 1;
  // The frame must be strictly below the count: "--frames 600" allows 599 at most, and "--frames
  // 1" is refused with the default frame 1.
  if (!o.screenshotPath.empty() && o.frames >= 0 && o.atFrame >= o.frames) {
    error = "--at-frame " + std::to_string(o.atFrame) + " is not before --frames " +
            std::to_string(o.frames) + ": the run would end before the screenshot";
    return std::nullopt;
  }
  if (!o.screenshotPath.empty() && o.headless) {
    error = "--screenshot needs a picture, and --headless draws none";
    return std::nullopt;
  }
  return o;
}

}  // namespace app
