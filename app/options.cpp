#include "app/options.h"

#include <cerrno>
#include <cstdlib>
#include <set>
#include <string_view>

namespace app {

namespace {

// A whole number written as digits alone, with a sign at most: " 3" and "3 " are refused alike.
bool ParseInt(std::string_view text, long long min, long long max, long long& out) {
  const size_t first = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
  if (text.size() == first) return false;
  for (size_t i = first; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  std::string s(text);
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(s.c_str(), &end, 10);
  if (errno != 0 || end != s.c_str() + s.size() || v < min || v > max) return false;
  out = v;
  return true;
}

// What an option's value names, for the options where an empty one would be taken as none.
const char* Named(std::string_view a) {
  if (a == "--scene") return "a scene name";
  const bool path = a == "--trace" || a == "--replay" || a == "--data" || a == "--screenshot" ||
                    a == "--sdk-journal" || a == "--report" || a == "--record";
  return path ? "a file name" : nullptr;
}

}  // namespace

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
  --report FILE          write the attempts' report to FILE as JSON (with --attempts)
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

std::optional<Options> ParseOptions(int argc, char** argv, std::string& error) {
  Options o;
  std::set<std::string_view> given;  // the options with a value so far
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) {
        error = std::string(name) + " needs a value";
        return nullptr;
      }
      // Only these may be given more than once; for the others a second value would silently
      // replace the first.
      if (a != "--data" && a != "--fail-service" && !given.insert(a).second) {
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
      o.attempts = static_cast<int>(n);
    } else if (a == "--frames") {
      const char* v = value("--frames");
      if (!v) return std::nullopt;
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
      if (!ParseInt(v, 0, 9000000000000000000LL, n)) {
        error = "--seed needs a whole number, not '" + std::string(v) + "'";
        return std::nullopt;
      }
      o.seed = static_cast<unsigned long long>(n);
    } else if (a == "--trace" || a == "--replay" || a == "--data" || a == "--scene" ||
               a == "--screenshot" || a == "--sdk-journal" || a == "--fail-service" ||
               a == "--force-result" || a == "--report" || a == "--record") {
      const char* v = value(argv[i]);
      if (!v) return std::nullopt;
      if (a == "--trace") o.tracePath = v;
      if (a == "--replay") o.replayPath = v;
      if (a == "--data") o.dataFiles.push_back(v);
      if (a == "--scene") o.scene = v;
      if (a == "--screenshot") o.screenshotPath = v;
      if (a == "--sdk-journal") o.sdkJournalPath = v;
      if (a == "--report") o.reportPath = v;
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
        o.failServices.emplace_back(s);
      }
    } else {
      error = "unknown option '" + std::string(a) + "' (see --help)";
      return std::nullopt;
    }
  }
  if (o.autoplay && o.randomInput) {
    error = "--autoplay and --random-input are two players: choose one";
    return std::nullopt;
  }
  if ((o.autoplay || o.randomInput) && (!o.replayPath.empty() || !o.forceResult.empty())) {
    error = std::string(o.autoplay ? "--autoplay" : "--random-input") +
            " plays by itself: it does not go with --replay or --force-result";
    return std::nullopt;
  }
  if (o.attempts > 0 && (!o.headless || (!o.autoplay && !o.randomInput))) {
    error = "--attempts goes with --headless and a player: --autoplay or --random-input";
    return std::nullopt;
  }
  if (!o.reportPath.empty() && o.attempts == 0) {
    error = "--report goes with --attempts";
    return std::nullopt;
  }
  if (o.debugMenu && !o.debugButton) {
    error =
        "--debug-menu opens the panel that only its button closes: it does not go with "
        "--no-debug-button";
    return std::nullopt;
  }
  if (o.atFrame >= 0 && o.screenshotPath.empty()) {
    error = "--at-frame goes with --screenshot";
    return std::nullopt;
  }
  if (!o.screenshotPath.empty() && o.atFrame < 0) o.atFrame = 1;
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
