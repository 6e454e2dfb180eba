#pragma once
// Sweeps: the attempts played once for each value of a member of a data file,
//   --sweep course.json:slots[2].enemy.level=20:60:5     (20, 25, ..., 60)
//   --sweep tuning.json:player.moveSpeedRate=4.5         (one value)
// and a second sweep makes a grid (every value of the first with every value of the second).
// FILE is a data file's name (the built-in file, or the one --data gave for it) or the path given
// with --data; PATH names members with dots and elements with [n]. Every value's data is read and
// checked as any data file is, before anything runs.

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/attempt_report.h"
#include "content/data.h"

namespace app {

// What the command line says, checked for its form alone.
struct SweepSpec {
  std::string text;                                      // as given
  std::string file;                                      // FILE as given
  std::string path;                                      // PATH as given
  std::vector<std::variant<std::string, size_t>> steps;  // members and elements along PATH
  double from = 0.0, to = 0.0, step = 0.0;
  bool single = false;        // FILE:PATH=VALUE
  bool wholeNumbers = false;  // FROM, TO and STEP are all written as whole numbers
  int decimals = 0;           // the most decimals any of them is written with

  // How many values the steps give.
  long long ValueCount() const;
};

// Parses one --sweep. nullopt, with a one-line `error` naming the sweep, for a malformed one.
std::optional<SweepSpec> ParseSweep(std::string_view text, std::string& error);

constexpr int kMaxSweeps = 2;              // a grid
constexpr size_t kMaxSweepValues = 1000;   // of one sweep
constexpr size_t kMaxSweepPoints = 10000;  // of a grid

class Sweep {
 public:
  // Checks `specs` against the data files: each member is there and is a number (a whole number
  // takes whole steps), the steps reach TO, and the data of every value (every point of a grid)
  // reads and checks as any data file does. `dataPaths` are the paths given with --data. False,
  // with a one-line `error` naming the sweep and the value, when any of it fails.
  bool Check(const std::vector<SweepSpec>& specs, const std::vector<std::string>& dataPaths,
             const content::DataFiles& files, std::string& error);

  bool empty() const { return members_.empty(); }
  size_t points() const { return points_.size(); }
  const std::vector<SweptMember>& members() const { return members_; }
  const std::vector<std::vector<double>>& pointValues() const { return points_; }
  // The data files with `point`'s values in place (DataError when they do not read).
  content::DataFiles Apply(const content::DataFiles& base, size_t point) const;
  // The private command line that gives a worker `point`'s values (--sweep FILE:PATH=VALUE).
  std::vector<std::string> PointArguments(size_t point) const;

 private:
  struct Target {
    std::string name;     // the data file's name
    std::string pointer;  // /slots/2/enemy/level
  };
  std::vector<SweepSpec> specs_;
  std::vector<Target> targets_;
  std::vector<SweptMember> members_;
  std::vector<std::vector<double>> points_;
};

}  // namespace app
