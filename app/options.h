#pragma once
// The command line of the game.

#include <optional>
#include <string>
#include <vector>

#include "app/sweep.h"

namespace app {

struct Options {
  bool headless = false;
  int frames = -1;  // -1: until the game ends (headless: the default below)
  std::optional<unsigned long long> seed;
  std::string tracePath;
  std::string replayPath;
  std::vector<std::string> dataFiles;
  std::string scene;  // start scene instead of the boot scene
  std::string screenshotPath;
  int atFrame = -1;
  bool summary = false;
  bool autoplay = false;
  bool randomInput = false;
  int attempts = 0;            // 0: not asked (see --attempts)
  std::string reportPath;      // the attempts' report as JSON
  std::string htmlReportPath;  // and as a page (--report FILE.html)
  int jobs = 1;                // worker processes sharing the attempts
  int shard = 0, shards = 0;   // --shard K/N: attempts i with i mod N + 1 == K (0: the whole run)
  std::vector<SweepSpec> sweeps;
  std::vector<std::string> mergeReports;  // shard reports to merge (inputs)
  std::string labWorker;   // private: a worker of the first process, with the data's hash
  std::string recordPath;  // the pointer input as a replay
  std::string sdkJournalPath;
  std::vector<std::string> failServices;  // "social", "attribution", "analytics"
  std::string forceResult;                // "clear" or "failed"
  bool debugMenu = false;                 // open the debug panel as soon as it is built
  bool debugButton = true;                // false: the panel's page has no "Debug Menu" button
  bool help = false;
};

constexpr int kDefaultHeadlessFrames = 600;
constexpr int kMaxAttempts = 1000000;
constexpr int kMaxJobs = 256;
// Attempts of a sweep in all (its values times --attempts).
constexpr long long kMaxSweptAttempts = 10000000;

// Parses argv. On a bad command line, returns nullopt and sets `error`.
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error);
const char* UsageText();

}  // namespace app
