/*
 * Turns --sweep texts into a grid of values and writes any one point of it into a copy of the data
 * files. ParseSweep judges the text alone; Sweep::Check then finds each member in its file, lists
 * its values, crosses them into points and tries every point on the game's own reader through
 * Apply. specs_, targets_ and members_ run in parallel, and each row of points_ has one value a
 * member in that order. Apply and PointArguments rely on those lists, so Check must have returned
 * true first.
 */
#include "app/sweep.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "engine/core/data.h"

namespace app {

using Json = nlohmann::ordered_json;

namespace {

// Plain comparisons don't depend on the locale and accept a negative char, which std::isdigit does
// not.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c); }

// -12, 4.5: a plain decimal number. Its decimals go to `decimals`, whether it is whole to `whole`.
bool ParseNumber(std::string_view text, double& out, int& decimals, bool& whole) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  const size_t digits = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  // Needs 1 to 12 digits before the point, so ".5" is refused.
  if (i == digits || i - digits > 12) return false;
  decimals = 0;
  if (i < text.size() && text[i] == '.') {
    const size_t point = ++i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    // A point needs 1 to 9 digits after it: "5." is refused.
    if (i == point || i - point > 9) return false;
    decimals = static_cast<int>(i - point);
  }
  // Anything left over refuses the text, which rules out exponents such as "1e3".
  if (i != text.size()) return false;
  // strtod needs a terminated string, which a string_view doesn't promise.
  out = std::strtod(std::string(text).c_str(), nullptr);
  // Judged by how it is written: "20.0" has one decimal and so is not whole.
  whole = decimals == 0;
  return std::isfinite(out);
}

// Gives the path as a JSON pointer: slots[2].enemy.level becomes /slots/2/enemy/level. Names hold
// only letters, digits and underscores, so none needs the pointer's escapes.
std::string Pointer(const SweepSpec& s) {
  std::string p;
  for (const auto& step : s.steps) {
    p += "/";
    if (const std::string* name = std::get_if<std::string>(&step)) {
      p += *name;
    } else {
      p += std::to_string(std::get<size_t>(step));
    }
  }
  return p;
}

// Clears the binary residue of a computed value: 0.1 + 2 * 0.1 gives 0.30000000000000004, and with
// one decimal 0.3 again.
double RoundTo(double v, int decimals) {
  const double k = std::pow(10.0, decimals);
  return std::round(v * k) / k;
}

}  // namespace

// Both ends count: 20:60:5 gives 40 / 5 + 1 = 9. Rounding matters, since 0.3 / 0.1 comes out just
// under 3 and cutting it off would lose the last value. The step must not be 0, which ParseSweep
// sees to.
long long SweepSpec::ValueCount() const {
  return single ? 1 : std::llround((to - from) / step) + 1;
}

std::optional<SweepSpec> ParseSweep(std::string_view text, std::string& error) {
  SweepSpec s;
  s.text = std::string(text);
  auto bad = [&](const std::string& why) -> std::optional<SweepSpec> {
    error = "--sweep " + s.text + ": " + why +
            " (--sweep FILE:PATH=FROM:TO:STEP, as in course.json:slots[2].enemy.level=20:60:5)";
    return std::nullopt;
  };
  if (text.size() > 1000) return bad("longer than 1000 characters");
  const size_t eq = text.find('=');
  if (eq == std::string_view::npos) return bad("no '=' before the values");
  const std::string_view left = text.substr(0, eq), right = text.substr(eq + 1);
  // The last colon before the '=' divides file from path, so a file name may hold colons itself,
  // as in C:/data/course.json:slots[0].level.
  const size_t colon = left.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return bad("no data file before the path");
  s.file = std::string(left.substr(0, colon));
  s.path = std::string(left.substr(colon + 1));
  // The path: name(.name|[n])*
  const std::string& p = s.path;
  size_t i = 0;
  if (p.empty()) return bad("no path after the data file");
  // Each turn takes one step, an index or a name, and a name after the first needs its dot.
  // slots[2].enemy gives "slots", 2, "enemy". An index can't come first, so "[2]" fails as a
  // missing name.
  while (i < p.size()) {
    if (!s.steps.empty() && p[i] == '[') {
      const size_t open = ++i;
      while (i < p.size() && IsDigit(p[i])) ++i;
      // Six digits at most keep std::stoul within its range. `open` is the first digit counted
      // from 0, which is also the bracket's place counted from 1.
      if (i == open || i >= p.size() || p[i] != ']' || i - open > 6) {
        return bad("the path has a bad index at character " + std::to_string(open));
      }
      s.steps.emplace_back(static_cast<size_t>(std::stoul(p.substr(open, i - open))));
      ++i;
      continue;
    }
    if (!s.steps.empty()) {
      if (p[i] != '.')
        return bad("the path has '" + std::string(1, p[i]) + "' where a '.' or '[' goes");
      ++i;
    }
    const size_t start = i;
    // A path ending in a dot arrives here with nothing left and is refused.
    if (i >= p.size() || !IsNameStart(p[i])) {
      return bad("the path needs a member name at character " + std::to_string(start + 1));
    }
    while (i < p.size() && IsNameChar(p[i])) ++i;
    s.steps.emplace_back(p.substr(start, i - start));
  }
  // The values: FROM:TO:STEP, or one VALUE.
  std::vector<std::string_view> parts;
  size_t from = 0;
  // Runs one past the end so that the last part is stored too. Empty parts are kept: "20::5" gives
  // three, and the middle one fails as a number.
  for (size_t k = 0; k <= right.size(); ++k) {
    if (k == right.size() || right[k] == ':') {
      parts.push_back(right.substr(from, k - from));
      from = k + 1;
    }
  }
  if (parts.size() != 1 && parts.size() != 3) return bad("the values are not FROM:TO:STEP");
  double v[3] = {0.0, 0.0, 0.0};
  s.wholeNumbers = true;
  for (size_t k = 0; k < parts.size(); ++k) {
    int decimals = 0;
    bool whole = false;
    if (!ParseNumber(parts[k], v[k], decimals, whole)) {
      return bad("'" + std::string(parts[k]) + "' is not a plain number");
    }
    // The finest part sets the precision for all values: 0:1:0.25 is worked out to 2 decimals.
    s.decimals = std::max(s.decimals, decimals);
    s.wholeNumbers = s.wholeNumbers && whole;
  }
  s.single = parts.size() == 1;
  s.from = v[0];
  s.to = s.single ? v[0] : v[1];
  s.step = s.single ? 1.0 : v[2];
  if (!s.single) {
    if (s.step == 0.0) return bad("a step of 0 never reaches " + std::string(parts[1]));
    // The number of steps, negative when the step leads away from TO. 60:20:-5 gives 8 and counts
    // down; 60:20:5 gives -8 and is refused.
    const double n = (s.to - s.from) / s.step;
    if (n < -1e-9) {
      return bad("a step of " + std::string(parts[2]) + " from " + std::string(parts[0]) +
                 " never reaches " + std::string(parts[1]));
    }
    // TO must be hit, give or take binary rounding: 20:60:7 makes 5.71 steps and is refused,
    // 0:0.3:0.1 passes.
    if (std::fabs(n - std::round(n)) > 1e-6) {
      return bad("steps of " + std::string(parts[2]) + " from " + std::string(parts[0]) +
                 " never land on " + std::string(parts[1]));
    }
    // Compared as doubles, because a wide range with a tiny step gives a count too large for a
    // 64-bit integer. The 1 is FROM itself.
    if (std::round(n) + 1 > double(kMaxSweepValues)) {
      return bad("more than " + std::to_string(kMaxSweepValues) + " values");
    }
  }
  return s;
}

// Starts afresh on each call, and no sweep at all is a valid one. The lists are complete only when
// this returns true.
bool Sweep::Check(const std::vector<SweepSpec>& specs, const std::vector<std::string>& dataPaths,
                  const content::DataFiles& files, std::string& error) {
  specs_ = specs;
  targets_.clear();
  members_.clear();
  points_.clear();
  if (specs.empty()) return true;
  const std::vector<std::string> names = files.Names();
  for (const SweepSpec& s : specs) {
    auto bad = [&](const std::string& why) {
      error = "--sweep " + s.text + ": " + why;
      return false;
    };
    // The data file: one given with --data by its path, or one of the game's by its name.
    Target t;
    // A path given with --data goes before a plain name and is known from here on by its last
    // part: mods/course.json as course.json.
    for (const std::string& path : dataPaths) {
      if (path == s.file) t.name = std::filesystem::path(path).filename().string();
    }
    if (t.name.empty()) {
      for (const std::string& name : names) {
        if (name == s.file) t.name = name;
      }
    }
    if (t.name.empty()) {
      std::string known;
      for (const std::string& name : names) known += (known.empty() ? "" : ", ") + name;
      return bad(s.file + " is not one of the data files (" + known +
                 ", or a file given with --data)");
    }
    t.pointer = Pointer(s);
    // The member, in the file as it is.
    Json doc;
    try {
      doc = engine::DataReader::Parse(files.Text(t.name), files.Label(t.name)).json();
    } catch (const engine::DataError& e) {
      return bad(e.what());
    }
    // Points into `doc` and moves down one step at a time, while `where` grows with it so that a
    // message names the exact place that failed.
    const Json* node = &doc;
    std::string where;
    for (const auto& step : s.steps) {
      if (const std::string* name = std::get_if<std::string>(&step)) {
        where += "/" + *name;
        auto it = node->is_object() ? node->find(*name) : node->end();
        if (!node->is_object() || it == node->end()) {
          return bad(files.Label(t.name) + " has no member " + where);
        }
        node = &*it;
      } else {
        const size_t index = std::get<size_t>(step);
        where += '/';
        where += std::to_string(index);
        // Checked before the access, as the JSON library's const [] does not check an index
        // itself.
        if (!node->is_array() || index >= node->size()) {
          return bad(files.Label(t.name) + " has no element " + where +
                     (node->is_array() ? " (it has " + std::to_string(node->size()) + ")" : ""));
        }
        node = &(*node)[index];
      }
    }
    if (!node->is_number()) {
      return bad(files.Label(t.name) + ": " + where + " is " +
                 node->dump(-1, ' ', false, Json::error_handler_t::replace).substr(0, 40) +
                 ", not a number");
    }
    SweptMember m;
    m.spec = s.text;
    m.member = s.file + ":" + s.path;
    // The way the file writes the number now decides: 20 makes the member whole, 20.0 does not.
    m.integer = !node->is_number_float();
    if (m.integer && !s.wholeNumbers) {
      return bad(where + " is a whole number: its values and steps must be whole numbers too");
    }
    for (const SweptMember& other : members_) {
      if (other.member == m.member) return bad("the member is already swept");
    }
    const long long count = s.ValueCount();
    // Each value is worked out from FROM, not from the one before, so rounding errors don't add up
    // along the range.
    for (long long k = 0; k < count; ++k) {
      m.values.push_back(m.integer ? std::round(s.from + double(k) * s.step)
                                   : RoundTo(s.from + double(k) * s.step, s.decimals));
    }
    targets_.push_back(t);
    members_.push_back(std::move(m));
  }
  size_t total = 1;
  for (const SweptMember& m : members_) total *= m.values.size();
  if (total > kMaxSweepPoints) {
    error = "--sweep: a grid of " + std::to_string(total) + " values; at most " +
            std::to_string(kMaxSweepPoints);
    return false;
  }
  // Every point of the grid, the first member's values the outer loop.
  for (size_t p = 0; p < total; ++p) {
    // Reads p as a number whose digits are the members' value indexes, the last member turning
    // fastest. With 2 and 3 values, p = 4 gives 4 % 3 = 1 for the second member and, from the
    // remaining 1, index 1 for the first.
    std::vector<double> values(members_.size());
    size_t rest = p;
    for (size_t m = members_.size(); m-- > 0;) {
      values[m] = members_[m].values[rest % members_[m].values.size()];
      rest /= members_[m].values.size();
    }
    points_.push_back(std::move(values));
  }
  // Whole points are tried, not single values, because two values can each be fine and still be
  // refused together.
  for (size_t p = 0; p < points_.size(); ++p) {
    try {
      // Only what refuses a value is said here; what is odd about one is said by the run that
      // plays it, as for any data file.
      std::vector<std::string> odd;
      content::ReadGameData(Apply(files, p), &odd);
    } catch (const engine::DataError& e) {
      std::string at;
      for (size_t m = 0; m < members_.size(); ++m) {
        at += (at.empty() ? "" : ", ") + members_[m].member + " = " +
              ValueText(points_[p][m], members_[m].integer);
      }
      std::string named;
      for (const SweepSpec& spec : specs_)
        named += (named.empty() ? "" : " and --sweep ") + spec.text;
      error = "--sweep " + named + ": with " + at + ": " + e.what();
      return false;
    }
  }
  return true;
}

// `base` stays as it is. Each file is parsed once and shared by the members swept in it; parsing
// it again for each would lose the values already placed.
content::DataFiles Sweep::Apply(const content::DataFiles& base, size_t point) const {
  content::DataFiles out = base;
  std::map<std::string, Json> docs;
  for (size_t m = 0; m < members_.size(); ++m) {
    const Target& t = targets_[m];
    auto it = docs.find(t.name);
    if (it == docs.end()) {
      it = docs.emplace(t.name,
                        engine::DataReader::Parse(base.Text(t.name), base.Label(t.name)).json())
               .first;
    }
    // at() throws on a missing member, but Check has already walked this path in the files.
    Json& node = it->second.at(Json::json_pointer(t.pointer));
    const double v = points_.at(point).at(m);
    // Stored as an integer, so that the text says 20 and not 20.0, as a double would be written.
    if (members_[m].integer) {
      node = static_cast<long long>(std::llround(v));
    } else {
      node = v;
    }
  }
  // Only files with a swept member are written anew; the others keep their text byte for byte.
  for (auto& [name, doc] : docs) {
    out.SetText(name, doc.dump(1, ' ', false, Json::error_handler_t::replace));
  }
  return out;
}

// Gives each member as a sweep of a single value, such as course.json:slots[2].enemy.level=25, so
// the process that gets these arguments has a grid of one point, number 0.
std::vector<std::string> Sweep::PointArguments(size_t point) const {
  std::vector<std::string> args;
  for (size_t m = 0; m < members_.size(); ++m) {
    args.push_back("--sweep");
    args.push_back(specs_[m].file + ":" + specs_[m].path + "=" +
                   ValueText(points_.at(point).at(m), members_[m].integer));
  }
  return args;
}

}  // namespace app
