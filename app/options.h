#pragma once
// The command line of the game.

#include <optional>
#include <string>
#include <vector>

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
  int attempts = 0;        // 0: not asked (see --attempts)
  std::string reportPath;  // the attempts' report as JSON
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

// Parses argv. On a bad command line, returns nullopt and sets `error`.
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error);
const char* UsageText();

}  // namespace app
