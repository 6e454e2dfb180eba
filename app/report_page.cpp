/*
 * Builds the report page as one string of HTML, with its style and its SVG drawings inline and no
 * script. ReportPage writes the frame, the tiles and the table of facts, and calls one builder for
 * each drawing. The builders take attempts and sweep values from the AttemptReport and ready-made
 * histograms from its JSON form, so the two must describe the same report. Text from the report is
 * escaped where it is inserted into the page. The colours of the map, the legend and the causes
 * come from one table of kinds, addressed by index.
 */
#include "app/report_page.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>

#include "game/opponents/break_walls.h"

namespace app {

using Json = nlohmann::ordered_json;
using Outcome = AttemptRecord::Outcome;

namespace {

// ---------------------------------------------------------------- text

std::string Esc(std::string_view s) {
  std::string out;
  for (char c : s) {
    // Both kinds of quotes are replaced, so the result fits inside an attribute as well as between
    // tags. One pass over the input means that the ampersands written here are not escaped again.
    // Bytes of UTF-8 characters outside ASCII match no case and pass through unchanged.
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// A number in SVG coordinates.
std::string N(double v) {
  char buf[32];
  // A value that is not finite would print as a word and spoil the attribute it stands in, so it
  // becomes 0.
  std::snprintf(buf, sizeof buf, "%.1f", std::isfinite(v) ? v : 0.0);
  return buf;
}

// 10 000: thousands set apart by a thin space.
std::string Count(long long n) {
  std::string digits = std::to_string(n < 0 ? -n : n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A space goes in where the digits still to come are a multiple of three: in 10000 that is
    // before the third digit, with three left. The test of i keeps a number such as 100 from
    // starting with a space.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += "\u202f";
    out += digits[i];
  }
  return (n < 0 ? "-" : "") + out;
}

// Takes a share, not a percentage: 0.125 gives 12.5%.
std::string Percent(double share, int decimals = 1) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f%%", decimals, 100.0 * share);
  return buf;
}

std::string Fixed(double v, int decimals) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

std::string Value(const Json& v) {
  if (v.is_number_integer()) return std::to_string(v.get<long long>());
  // For a fraction, dump gives a short text that reads back as the same number. A JSON string
  // would keep its quotes, but the callers here pass numbers.
  std::string s = v.dump();
  return s;
}

// ---------------------------------------------------------------- what ended an attempt

struct Kind {
  // Written as data-cause on the map's marks and the legend's entries, so that both can be matched
  // by kind.
  const char* id;
  const char* label;
  const char* colour;
};

// Drawn in this order: the rarer and the more telling on top.
constexpr Kind kKinds[] = {
    {"clear", "cleared", "#2a9d8f"},
    {"none", "no result in ten minutes", "#8d99ae"},
    {"other", "failed without a fight", "#6d597a"},
    {"boss", "lost to or drew with the boss", "#7b2cbf"},
    {"draw", "drew with an enemy", "#f4a261"},
    {"lost", "lost to an enemy", "#d62839"},
};
// KindOf, Causes and Legend use positions in this table as plain numbers, so a row that is added
// or moved has to be followed there.
constexpr int kKindCount = static_cast<int>(sizeof kKinds / sizeof kKinds[0]);

// Gives the index into kKinds. The outcome decides first, so the causes are looked at only for a
// failed attempt; one without a valid cause counts as failed without a fight.
int KindOf(const AttemptRecord& a, const std::vector<std::string>& causes) {
  if (a.outcome == Outcome::Clear) return 0;
  if (a.outcome == Outcome::Abandoned) return 1;
  if (a.cause < 0 || size_t(a.cause) >= causes.size()) return 2;
  const std::string& c = causes[size_t(a.cause)];
  // Asked before the test for a draw, so that a draw with the boss counts as the boss's. The rfind
  // from position 0 below is a test for a prefix.
  if (c.find("the boss") != std::string::npos) return 3;
  return c.rfind("draw", 0) == 0 ? 4 : 5;
}

// The words for the map's tooltips. The cases come in the same order as in KindOf, so that the
// text agrees with the colour of the mark.
std::string CauseOf(const AttemptRecord& a, const std::vector<std::string>& causes) {
  if (a.outcome == Outcome::Clear) return "cleared";
  if (a.outcome == Outcome::Abandoned) return "no result in ten minutes";
  if (a.cause >= 0 && size_t(a.cause) < causes.size()) return causes[size_t(a.cause)];
  return "failed without a fight";
}

// ---------------------------------------------------------------- the course from above

std::string ColourOf(const content::GameData& data, int colorType) {
  // The cast makes a negative colour type a huge index, so it falls back to grey just as one past
  // the end of the palette does.
  const engine::Color c = size_t(colorType) < data.gameParam.palette.size()
                              ? data.gameParam.palette[size_t(colorType)]
                              : engine::Color{0.5f, 0.5f, 0.5f, 1.0f};
  char buf[16];
  auto byte = [](float v) {
    // Clamping before the scaling keeps each channel within two hex digits, so the text is always
    // seven characters. The fallback's 0.5 becomes 128, or 80 in hex.
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
  };
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b));
  return buf;
}

struct Map {
  // The drawing is turned on its side: the course's z runs to the right and its x runs down, so X
  // takes a z and Y takes an x. These four numbers place the ground within a view 1200 wide and
  // leave margins for the labels.
  double left = 56, top = 58, width = 1088, height = 280;
  // The course's extent, filled in by CourseMap. z1 must lie beyond z0 and halfWidth must be above
  // 0, since the conversions divide by them. With z from 0 to 100, z = 50 lands at 56 + 0.5 * 1088
  // = 600, and x = 0 is always at 198, the middle of the ground.
  double z0 = 0, z1 = 1, halfWidth = 1;
  double X(double z) const { return left + (z - z0) / (z1 - z0) * width; }
  double Y(double x) const { return top + (x + halfWidth) / (2 * halfWidth) * height; }
  double zScale() const { return width / (z1 - z0); }
  double xScale() const { return height / (2 * halfWidth); }
};

// Which swept member changes an enemy's or the boss's level: "slots[2].enemy.level".
std::string SweptRange(const AttemptReport& r, const std::string& path) {
  // Empty when no sweep changes the member, which the callers use as the test for "swept".
  // Otherwise the lowest and highest values, rounded because levels are whole numbers: 5, 10 and
  // 20 give 5–20. The values need not be sorted.
  for (const SweptMember& m : r.swept) {
    if (m.member == "course.json:" + path && !m.values.empty()) {
      auto [lo, hi] = std::minmax_element(m.values.begin(), m.values.end());
      return Value(Json(static_cast<long long>(std::llround(*lo)))) + "–" +
             Value(Json(static_cast<long long>(std::llround(*hi))));
    }
  }
  return "";
}

// A level that a sweep changes, written under its character.
std::string SweptPill(double x, double y, const std::string& text) {
  // The width is an estimate, as text cannot be measured here: 7 units a byte and 14 of padding.
  // The dash of a range takes three bytes, so "swept 5–20" counts as 12 and gets 98 units. x is
  // the middle of the pill.
  const double w = 7.0 * double(text.size()) + 14;
  return "<g class=\"swept\"><rect x=\"" + N(x - w / 2) + "\" y=\"" + N(y - 12) + "\" width=\"" +
         N(w) + "\" height=\"17\" rx=\"8.5\" fill=\"#1d2433\"/><text x=\"" + N(x) + "\" y=\"" +
         N(y + 1) + "\" text-anchor=\"middle\">" + Esc(text) + "</text></g>";
}

// SVG paints in the order of the text, so the order of the steps is the order of the layers:
// ground, boss zone, walls, clusters, the marks of the attempts, and the characters above them
// all. The course comes from `data`, not from the report, so `data` has to be the course that was
// played; MergeReports checks this when a page is wanted.
std::string CourseMap(const AttemptReport& r, const content::GameData& data) {
  const content::CourseData& c = data.course;
  Map m;
  // One unit past the last wall: with a start at 100, a space of 2 and 10 walls it is 100 + 18 + 1
  // = 119. The map reaches to this or to the end of the ground, whichever is further, so that no
  // wall falls outside it.
  const double wallsEnd = c.walls.start.z + c.walls.space * (c.walls.count - 1) + 1.0;
  m.z0 = c.ground.start;
  m.z1 = std::max<double>(c.ground.end, wallsEnd);
  m.halfWidth = c.ground.width * 0.5;
  // The 64 units under the ground hold the ticks' numbers, the start's label and the caption of
  // the axis, whose baselines lie 20, 36 and 40 below it.
  const double total = m.top + m.height + 64;
  std::string s;
  s += "<svg id=\"course\" viewBox=\"0 0 1200 " + N(total) +
       "\" role=\"img\" aria-label=\"The course from above with where the attempts ended\">\n";
  // The ground, with a tick every ten units along the course.
  s += "<rect class=\"ground\" x=\"" + N(m.X(m.z0)) + "\" y=\"" + N(m.top) + "\" width=\"" +
       N(m.width) + "\" height=\"" + N(m.height) +
       "\" rx=\"6\" fill=\"#eef2e6\" stroke=\"#c9d3bb\"/>\n";
  s += "<line x1=\"" + N(m.left) + "\" x2=\"" + N(m.left + m.width) + "\" y1=\"" + N(m.Y(0)) +
       "\" y2=\"" + N(m.Y(0)) + "\" stroke=\"#dfe6d4\" stroke-dasharray=\"4 6\"/>\n";
  // Starts at the first multiple of ten inside the course, also for a negative start: from -12,
  // ceil(-1.2) is -1 and the first tick stands at -10.
  for (int z = static_cast<int>(std::ceil(m.z0 / 10.0)) * 10; z <= m.z1; z += 10) {
    s += "<line x1=\"" + N(m.X(z)) + "\" x2=\"" + N(m.X(z)) + "\" y1=\"" + N(m.top + m.height) +
         "\" y2=\"" + N(m.top + m.height + 6) + "\" stroke=\"#9aa3b2\"/>";
    s += "<text class=\"tick\" x=\"" + N(m.X(z)) + "\" y=\"" + N(m.top + m.height + 20) +
         "\" text-anchor=\"middle\">" + std::to_string(z) + "</text>\n";
  }
  // The two directions have different scales, and the caption says by how much. A course 200 long
  // and 10 wide has 5.44 units of drawing to one along it and 28 across, so it reads 5.1× wider.
  s += "<text class=\"axis\" x=\"" + N(m.left + m.width) + "\" y=\"" + N(m.top + m.height + 40) +
       "\" text-anchor=\"end\">along the course (z) →   across it drawn " +
       Fixed(m.xScale() / m.zScale(), 1) + "× wider</text>\n";
  s += "<text class=\"axis\" x=\"" + N(m.left - 10) + "\" y=\"" + N(m.top + 12) +
       "\" text-anchor=\"end\">left</text><text class=\"axis\" x=\"" + N(m.left - 10) + "\" y=\"" +
       N(m.top + m.height - 4) + "\" text-anchor=\"end\">right</text>\n";

  // The boss's zone and its spot, the walls.
  const double zx = c.boss.zoneCenter.z, zw = c.boss.zoneSize.z, xw = c.boss.zoneSize.x;
  // The zone may be wider than the ground; its upper edge and its height are limited to the
  // ground's, so that it does not cover the labels above.
  s += "<rect class=\"zone\" x=\"" + N(m.X(zx - zw / 2)) + "\" y=\"" +
       N(std::max(m.top, m.Y(c.boss.zoneCenter.x - xw / 2))) + "\" width=\"" + N(zw * m.zScale()) +
       "\" height=\"" + N(std::min(m.height, xw * m.xScale())) +
       "\" fill=\"#7b2cbf\" fill-opacity=\"0.08\" stroke=\"#7b2cbf\" stroke-dasharray=\"5 4\"/>\n";
  for (int i = 0; i < c.walls.count; ++i) {
    // The walls stand at equal steps from the first. The number over each comes from the game's
    // own first number, so that the map counts them as the game does.
    const double z = c.walls.start.z + c.walls.space * i;
    s += "<g class=\"wall\"><rect x=\"" + N(m.X(z) - 2.5) + "\" y=\"" + N(m.top + 8) +
         "\" width=\"5\" height=\"" + N(m.height - 16) +
         "\" rx=\"2\" fill=\"#b08968\"/><text class=\"wallnum\" x=\"" + N(m.X(z)) + "\" y=\"" +
         N(m.top - 6) + "\" text-anchor=\"middle\">" +
         std::to_string(i + game::BreakWalls::FIRST_NUMBER) + "</text></g>\n";
  }
  s += "<text class=\"label\" x=\"" + N(m.X(c.walls.start.z)) + "\" y=\"" + N(m.top - 24) +
       "\">walls</text>\n";

  // The clusters: their grid, the dumbbells a cell each at random among the cells.
  for (size_t i = 0; i < c.slots.size(); ++i) {
    const content::CourseData::Cluster& k = c.slots[i].cluster;
    // Rows run along z and columns across x, so the width on the page comes from the rows and the
    // height from the columns.
    const double w = k.rows * k.cellSpacing, h = k.columns * k.cellSpacing;
    const double x0 = m.X(k.position.z - w / 2), y0 = m.Y(k.position.x - h / 2);
    s += "<g class=\"cluster\"><rect x=\"" + N(x0) + "\" y=\"" + N(y0) + "\" width=\"" +
         N(w * m.zScale()) + "\" height=\"" + N(h * m.xScale()) + "\" rx=\"4\" fill=\"" +
         ColourOf(data, k.colorType) + "\" fill-opacity=\"0.18\" stroke=\"" +
         ColourOf(data, k.colorType) + "\"/>";
    for (int col = 0; col < k.columns; ++col) {
      for (int row = 0; row < k.rows; ++row) {
        // The half steps put the dots in the middle of their cells, evenly about the cluster's
        // position: four columns with a spacing of 1 lie at -1.5, -0.5, 0.5 and 1.5. A dot is
        // drawn for every cell, whatever the number of dumbbells, which is given in the tooltip.
        const double x = k.position.x + (col - k.columns * 0.5 + 0.5) * k.cellSpacing;
        const double z = k.position.z + (row - k.rows * 0.5 + 0.5) * k.cellSpacing;
        s += "<circle cx=\"" + N(m.X(z)) + "\" cy=\"" + N(m.Y(x)) + "\" r=\"2\" fill=\"" +
             ColourOf(data, k.colorType) + "\" fill-opacity=\"0.6\"/>";
      }
    }
    s += "<title>Cluster " + std::to_string(i) + ": " + std::to_string(k.count) +
         " dumbbells in a " + std::to_string(k.columns) + " × " + std::to_string(k.rows) +
         " grid</title></g>\n";
  }

  // Where the attempts ended: a heat map of cells, each coloured by what ended most of its
  // attempts, deeper the more ended there.
  const int cellsZ = 150, cellsX = 16;
  // Both maps are keyed by the cell along and then across the course, and only cells where an
  // attempt ended get an entry. The first access sets the counts to zero. They are filled side by
  // side, so that each cell drawn has its texts in `why`.
  std::map<std::pair<int, int>, std::array<long, kKindCount>> cells;
  std::map<std::pair<int, int>, std::map<std::string, long>> why;
  long unplaced = 0;
  for (const AttemptRecord& a : r.attempts) {
    if (!a.placed) {
      ++unplaced;
      continue;
    }
    // The clamp keeps an attempt at the very end of the course, which comes out as cell 150, in
    // the last one, 149, and puts any that ended off the ground into the nearest edge cell. On a
    // course from 0 to 120, z = 60 falls in cell 75.
    const int cz = std::clamp(static_cast<int>(std::floor((a.z - m.z0) / (m.z1 - m.z0) * cellsZ)),
                              0, cellsZ - 1);
    const int cx =
        std::clamp(static_cast<int>(std::floor((a.x + m.halfWidth) / (2 * m.halfWidth) * cellsX)),
                   0, cellsX - 1);
    auto& cell = cells[{cz, cx}];
    ++cell[size_t(KindOf(a, r.causes))];
    ++why[{cz, cx}][CauseOf(a, r.causes)];
  }
  // Starts at 1, so that the logarithm divided by below is not 0.
  long most = 1;
  for (const auto& [at, counts] : cells) {
    long n = 0;
    for (long k : counts) n += k;
    most = std::max(most, n);
  }
  const double cw = m.width / cellsZ, ch = m.height / cellsX;
  s += "<g id=\"marks\">\n";
  // Each cell is drawn once, in the pass of its leading kind, so the marks follow the order of
  // kKinds.
  for (int kind = 0; kind < kKindCount; ++kind) {
    for (const auto& [at, counts] : cells) {
      long n = 0;
      int top = 0;
      for (int k = 0; k < kKindCount; ++k) {
        n += counts[size_t(k)];
        // Only a strictly greater count takes over, so a tie goes to the kind earlier in the
        // table: three cleared and three lost make a cleared cell.
        if (counts[size_t(k)] > counts[size_t(top)]) top = k;
      }
      if (top != kind) continue;
      // A logarithm, so that one crowded cell does not make the others invisible. The fullest cell
      // gets 1.0 and no cell falls below 0.3: with 99 attempts in the fullest, a cell of 9 gets
      // 0.3 + 0.7 * 0.5 = 0.65.
      const double depth = 0.3 + 0.7 * std::log1p(double(n)) / std::log1p(double(most));
      std::string tip = Count(n) + (n == 1 ? " attempt" : " attempts") + " ended here:";
      for (const auto& [cause, k] : why[at]) tip += "\n" + Count(k) + " " + cause;
      // The half unit of offset and the unit taken off each side leave a thin gap between
      // neighbouring cells.
      s += "<rect class=\"mark\" data-cause=\"" + std::string(kKinds[kind].id) + "\" data-n=\"" +
           std::to_string(n) + "\" x=\"" + N(m.left + at.first * cw + 0.5) + "\" y=\"" +
           N(m.top + at.second * ch + 0.5) + "\" width=\"" + N(cw - 1) + "\" height=\"" +
           N(ch - 1) + "\" rx=\"1.5\" fill=\"" + kKinds[kind].colour + "\" fill-opacity=\"" +
           Fixed(depth, 2) + "\"><title>" + Esc(tip) + "</title></rect>\n";
    }
  }
  s += "</g>\n";

  // The characters on top: the start, the enemies with their levels, the boss.
  const double px = m.X(c.player.position.z), py = m.Y(c.player.position.x);
  // An arrowhead that points right, the way z grows.
  s += "<g class=\"start\"><path d=\"M" + N(px - 7) + " " + N(py - 9) + " L" + N(px + 9) + " " +
       N(py) + " L" + N(px - 7) + " " + N(py + 9) + " Z\" fill=\"" + ColourOf(data, 0) +
       "\" stroke=\"#fff\" stroke-width=\"1.5\"/><text class=\"label\" x=\"" + N(px) + "\" y=\"" +
       N(m.top + m.height + 36) + "\" text-anchor=\"middle\">start</text></g>\n";
  for (size_t i = 0; i < c.slots.size(); ++i) {
    // A slot without an enemy is passed over but keeps its number, so the name under which an
    // enemy is drawn is the number of its slot and of its cluster.
    if (!c.slots[i].enemy) continue;
    const content::CourseData::EnemyEntry& e = *c.slots[i].enemy;
    const double ex = m.X(e.position.z), ey = m.Y(e.position.x);
    // Grows with the level and stops at 18: level 35 gives 13, and from level 70 on the size stays
    // the same.
    const double radius = 8 + std::min(10.0, e.level / 7.0);
    // The path has to be spelled exactly as the sweep names the member, index included, or the
    // level counts as not swept.
    const std::string swept = SweptRange(r, "slots[" + std::to_string(i) + "].enemy.level");
    s += "<g class=\"enemy\" data-level=\"" + std::to_string(e.level) + "\"><circle cx=\"" + N(ex) +
         "\" cy=\"" + N(ey) + "\" r=\"" + N(radius) + "\" fill=\"" + ColourOf(data, e.colorType) +
         "\" stroke=\"#1d2433\" stroke-width=\"2\"/>";
    // Under a sweep the level in `data` is not the one the attempts met, so a question mark stands
    // here and the pill below shows the range. The data-level attribute still carries the level
    // from `data`.
    s += "<text class=\"level\" x=\"" + N(ex) + "\" y=\"" + N(ey + 4) +
         "\" text-anchor=\"middle\">" + (swept.empty() ? std::to_string(e.level) : "?") + "</text>";
    if (!swept.empty()) s += SweptPill(ex, ey + radius + 14, "swept " + swept);
    s += "<text class=\"name\" x=\"" + N(ex) + "\" y=\"" + N(ey - radius - 5) +
         "\" text-anchor=\"middle\">Enemy" + std::to_string(i) + "</text></g>\n";
  }
  const double bx = m.X(c.boss.position.z), by = m.Y(c.boss.position.x);
  const std::string bossSwept = SweptRange(r, "boss.level");
  const std::string bossLevel = bossSwept.empty() ? std::to_string(c.boss.level) : "?";
  if (!bossSwept.empty()) s += SweptPill(bx, by + 36, "swept " + bossSwept);
  s += "<g class=\"boss\" data-level=\"" + std::to_string(c.boss.level) + "\"><circle cx=\"" +
       N(bx) + "\" cy=\"" + N(by) +
       "\" r=\"20\" fill=\"#1d2433\" stroke=\"#7b2cbf\" "
       "stroke-width=\"4\"/><text class=\"level boss-level\" x=\"" +
       N(bx) + "\" y=\"" + N(by + 5) + "\" text-anchor=\"middle\">" + Esc(bossLevel) +
       "</text><text class=\"name\" x=\"" + N(bx) + "\" y=\"" + N(by - 27) +
       "\" text-anchor=\"middle\">BOSS</text></g>\n";
  const double sx = m.X(c.boss.spot.z), sy = m.Y(c.boss.spot.x);
  s += "<path class=\"spot\" d=\"M" + N(sx - 5) + " " + N(sy - 5) + " L" + N(sx + 5) + " " +
       N(sy + 5) + " M" + N(sx + 5) + " " + N(sy - 5) + " L" + N(sx - 5) + " " + N(sy + 5) +
       "\" stroke=\"#7b2cbf\" stroke-width=\"2\"/>\n";
  s += "</svg>\n";
  // Attempts without a position are in no cell, though the legend counts them; this line accounts
  // for the difference.
  if (unplaced > 0) {
    s += "<p class=\"note\">" + Count(unplaced) +
         " attempts ended where the report does not say.</p>\n";
  }
  return s;
}

// Counts the kinds over all attempts, placed or not, with the same KindOf that colours the map.
std::string Legend(const AttemptReport& r) {
  std::array<long, kKindCount> counts{};
  for (const AttemptRecord& a : r.attempts) ++counts[size_t(KindOf(a, r.causes))];
  // At least 1, so that a report without attempts shows 0% instead of dividing by zero.
  const double n = std::max<double>(1.0, double(r.attempts.size()));
  std::string s = "<ul class=\"legend\">";
  // Listed from the end of the table, so losses to an enemy come first and clears last.
  for (int k = kKindCount - 1; k >= 0; --k) {
    // Cleared, no result and lost to an enemy are shown even at zero; the other three kinds only
    // when they occurred.
    if (counts[size_t(k)] == 0 && k >= 2 && k != 5) continue;
    s += "<li data-cause=\"" + std::string(kKinds[k].id) +
         "\"><i style=\"background:" + kKinds[k].colour + "\"></i>" + kKinds[k].label + " <b>" +
         Count(counts[size_t(k)]) + "</b> <span>" + Percent(double(counts[size_t(k)]) / n) +
         "</span></li>";
  }
  s += "<li class=\"scale\"><i class=\"ramp\"></i>deeper: more attempts ended in the cell</li>";
  s += "</ul>\n";
  return s;
}

// ---------------------------------------------------------------- charts

// Vertical bars: a label and a count each.
std::string Bars(const std::string& id, const Json& histogram, const std::string& colour,
                 const std::string& axis, double total) {
  const double W = 560, H = 260, left = 44, right = 12, top = 18, bottom = 54;
  // Each entry of the histogram must have "attempts", a count, and "range", its label. Starting at
  // 1 keeps the heights defined when all the counts are zero. `total` has to be above 0 as well,
  // which ReportPage sees to.
  long most = 1;
  for (const Json& b : histogram) most = std::max(most, b["attempts"].get<long>());
  const size_t n = std::max<size_t>(histogram.size(), 1);
  const double slot = (W - left - right) / double(n);
  // The bar takes 72% of its slot within limits: ten bars have slots of 50.4 units and bars of
  // about 36. The limits keep many bars visible and a few from becoming broad blocks.
  const double bar = std::clamp(slot * 0.72, 2.0, 56.0);
  std::string s = "<svg id=\"" + id + "\" viewBox=\"0 0 " + N(W) + " " + N(H) +
                  "\" role=\"img\" aria-label=\"" + Esc(axis) + "\">\n";
  // Grid lines at round shares of the attempts.
  const double top_share = double(most) / total;
  double step = 0.01;
  // Takes the finest step that needs no more than five intervals. If the tallest bar holds 62% of
  // the attempts, 0.1 would need 6.2 and 0.2 needs 3.1, so the lines stand at 0, 20, 40 and 60%.
  for (double candidate : {0.01, 0.02, 0.025, 0.05, 0.1, 0.2, 0.25, 0.5}) {
    step = candidate;
    if (top_share / candidate <= 5) break;
  }
  // The small margin keeps the top line when the added steps come out a little above it. Lines and
  // bars share one scale, since the tallest bar is top_share high by definition.
  for (double share = 0; share <= top_share + 1e-9; share += step) {
    const double y = H - bottom - (H - top - bottom) * share / top_share;
    s += "<line x1=\"" + N(left) + "\" x2=\"" + N(W - right) + "\" y1=\"" + N(y) + "\" y2=\"" +
         N(y) + "\" stroke=\"#e4e8ef\"/><text class=\"tick\" x=\"" + N(left - 6) + "\" y=\"" +
         N(y + 4) + "\" text-anchor=\"end\">" + Percent(share, step < 0.05 ? 1 : 0) + "</text>\n";
  }
  for (size_t i = 0; i < histogram.size(); ++i) {
    const long count = histogram[i]["attempts"].get<long>();
    const double h = (H - top - bottom) * double(count) / double(most);
    const double x = left + slot * double(i) + (slot - bar) / 2;
    const std::string label = histogram[i]["range"].get<std::string>();
    // A bar with any attempts is at least one unit high, so that a rare result does not look like
    // none.
    s += "<g class=\"bar\"><rect x=\"" + N(x) + "\" y=\"" + N(H - bottom - h) + "\" width=\"" +
         N(bar) + "\" height=\"" + N(std::max(h, count > 0 ? 1.0 : 0.0)) + "\" rx=\"2\" fill=\"" +
         colour + "\"><title>" + Esc(label) + ": " + Count(count) + " attempts (" +
         Percent(count / total) + ")</title></rect>";
    if (count > 0 && n <= 24) {
      s += "<text class=\"count\" x=\"" + N(x + bar / 2) + "\" y=\"" + N(H - bottom - h - 4) +
           "\" text-anchor=\"middle\">" + Count(count) + "</text>";
    }
    // With more than 24 bars the counts are left out and only some labels are written: for 60 bars
    // (60 + 23) / 24 is 3, so every third one has its label. The tooltips remain on all of them.
    if (n <= 24 || i % ((n + 23) / 24) == 0) {
      s += "<text class=\"tick\" x=\"" + N(x + bar / 2) + "\" y=\"" + N(H - bottom + 16) +
           "\" text-anchor=\"middle\">" + Esc(label) + "</text>";
    }
    s += "</g>\n";
  }
  s += "<text class=\"axis\" x=\"" + N((W + left) / 2) + "\" y=\"" + N(H - 12) +
       "\" text-anchor=\"middle\">" + Esc(axis) + "</text>\n</svg>\n";
  return s;
}

// Horizontal bars, the most common cause first.
std::string Causes(const AttemptReport& r, const Json& byCause) {
  // The rows follow the order of the JSON object, which is not sorted here. At most 14 are drawn,
  // and a note under the chart gives the number of causes left out.
  const size_t shown = std::min<size_t>(byCause.size(), 14);
  const double W = 560, row = 24, top = 8, label = 210;
  const double H = top + row * double(std::max<size_t>(shown, 1)) + 10;
  long most = 1;
  for (auto it = byCause.begin(); it != byCause.end(); ++it) {
    most = std::max(most, it.value().get<long>());
  }
  // All attempts, not just the failed ones, so the percentages here can be compared with those of
  // the tiles.
  const double total = std::max<double>(1.0, double(r.attempts.size()));
  std::string s = "<svg id=\"causes\" viewBox=\"0 0 " + N(W) + " " + N(H) +
                  "\" role=\"img\" aria-label=\"Failures by cause\">\n";
  size_t i = 0;
  for (auto it = byCause.begin(); it != byCause.end() && i < shown; ++it, ++i) {
    const long k = it.value().get<long>();
    const std::string& cause = it.key();
    // Only the text of the cause is at hand here, so the kind is found from it, with the boss
    // before the draw as in KindOf. This keeps a cause in the same colour as on the map. What
    // starts with "lost" keeps the 5.
    int kind = 5;
    if (cause.find("the boss") != std::string::npos)
      kind = 3;
    else if (cause.rfind("draw", 0) == 0)
      kind = 4;
    else if (cause.rfind("no result", 0) == 0)
      kind = 1;
    else if (cause.rfind("lost", 0) != 0)
      kind = 2;
    const double y = top + row * double(i);
    // The longest bar is 560 - 210 - 90 = 260 units: the 210 hold the cause's name and the 90 the
    // count and the percentage that follow the bar.
    const double w = (W - label - 90) * double(k) / double(most);
    s += "<g class=\"cause\"><text class=\"tick\" x=\"" + N(label - 8) + "\" y=\"" + N(y + 16) +
         "\" text-anchor=\"end\">" + Esc(cause) + "</text><rect x=\"" + N(label) + "\" y=\"" +
         N(y + 4) + "\" width=\"" + N(std::max(w, 1.0)) + "\" height=\"" + N(row - 8) +
         "\" rx=\"2\" fill=\"" + kKinds[kind].colour + "\"/><text class=\"count\" x=\"" +
         N(label + w + 6) + "\" y=\"" + N(y + 16) + "\">" + Count(k) + " · " +
         Percent(double(k) / total) + "</text></g>\n";
  }
  if (byCause.empty()) {
    s += "<text class=\"axis\" x=\"10\" y=\"24\">No attempt failed.</text>\n";
  }
  s += "</svg>\n";
  if (byCause.size() > shown) {
    s += "<p class=\"note\">and " + std::to_string(byCause.size() - shown) + " more causes.</p>";
  }
  return s;
}

// The clear rate (and the share that reached the boss) against one swept member's values.
std::string SweepLine(const AttemptReport& r, const Json& sweep) {
  // Needs a swept member and at least one entry in `sweep`, as it reads the first member and the
  // lowest and highest values without a check. The points are joined in the order of the entries,
  // which are not sorted here.
  const double W = 1140, H = 300, left = 60, right = 24, top = 24, bottom = 56;
  const std::string& member = r.swept[0].member;
  const size_t n = sweep.size();
  std::vector<double> xs;
  for (const Json& e : sweep) xs.push_back(e["values"][member].get<double>());
  const double lo = *std::min_element(xs.begin(), xs.end());
  const double hi = *std::max_element(xs.begin(), xs.end());
  auto X = [&](double v) {
    // With a single value there is no range to divide by, and the point goes to the middle of the
    // plot, at 588.
    return hi > lo ? left + (v - lo) / (hi - lo) * (W - left - right) : (W + left - right) / 2;
  };
  // The axis goes up to a round share above both lines.
  double highest = 0.0;
  for (const Json& e : sweep) {
    // An entry without attempts counts as a rate of 0 rather than a division by zero; the loops
    // below do the same.
    const double k = std::max(1.0, e["attempts"].get<double>());
    highest = std::max(
        {highest, e["clears"].get<double>() / k, e["level_at_boss"]["reached"].get<double>() / k});
  }
  double ceiling = 1.0;
  for (double c : {0.05, 0.1, 0.2, 0.25, 0.5, 1.0}) {
    ceiling = c;
    // Keeps at least 8% of the height free over the highest point, for its label. A highest share
    // of 0.19 does not fit under 0.2, which allows 0.184, so the axis goes to 0.25. If nothing
    // fits, it stays at 1.0.
    if (highest <= c * 0.92) break;
  }
  auto Y = [&](double share) { return top + (1.0 - share / ceiling) * (H - top - bottom); };
  std::string s = "<svg id=\"sweep\" viewBox=\"0 0 " + N(W) + " " + N(H) +
                  "\" role=\"img\" aria-label=\"Clear rate against " + Esc(member) + "\">\n";
  for (int g = 0; g <= 4; ++g) {
    const double share = ceiling * g / 4.0;
    s += "<line x1=\"" + N(left) + "\" x2=\"" + N(W - right) + "\" y1=\"" + N(Y(share)) +
         "\" y2=\"" + N(Y(share)) + "\" stroke=\"#e4e8ef\"/><text class=\"tick\" x=\"" +
         N(left - 8) + "\" y=\"" + N(Y(share) + 4) + "\" text-anchor=\"end\">" +
         Percent(share, ceiling < 0.2 ? 1 : 0) + "</text>\n";
  }
  std::string clear, reached;
  for (size_t i = 0; i < n; ++i) {
    const Json& e = sweep[i];
    const double k = std::max(1.0, e["attempts"].get<double>());
    const double rate = e["clears"].get<double>() / k;
    const double boss = e["level_at_boss"]["reached"].get<double>() / k;
    // The first point moves the pen and the later ones draw to it. Both lines are collected in one
    // pass and written afterwards, the dashed one first, so that the clear rate lies on top.
    clear += (i ? " L" : "M") + N(X(xs[i])) + " " + N(Y(rate));
    reached += (i ? " L" : "M") + N(X(xs[i])) + " " + N(Y(boss));
  }
  s += "<path d=\"" + reached +
       "\" fill=\"none\" stroke=\"#7b2cbf\" stroke-width=\"2\" stroke-dasharray=\"6 5\"/>\n";
  s += "<path d=\"" + clear + "\" fill=\"none\" stroke=\"#2a9d8f\" stroke-width=\"3\"/>\n";
  // Rounds up, so that at most 20 points are labelled: 50 points give 69 / 20 = 3, a label at
  // every third. Every point still gets its circle and tooltip.
  const size_t every = (n + 19) / 20;
  for (size_t i = 0; i < n; ++i) {
    const Json& e = sweep[i];
    const double k = std::max(1.0, e["attempts"].get<double>());
    const double rate = e["clears"].get<double>() / k;
    s += "<g class=\"point\" data-value=\"" + Esc(Value(e["values"][member])) +
         "\" data-clear-rate=\"" + Fixed(rate, 4) + "\"><circle cx=\"" + N(X(xs[i])) + "\" cy=\"" +
         N(Y(rate)) +
         "\" r=\"5\" fill=\"#2a9d8f\" stroke=\"#fff\" stroke-width=\"2\">"
         "<title>" +
         Esc(member) + " = " + Esc(Value(e["values"][member])) + ": " + Percent(rate) +
         " cleared of " + Count(static_cast<long long>(k)) + "</title></circle>";
    if (i % every == 0) {
      s += "<text class=\"count\" x=\"" + N(X(xs[i])) + "\" y=\"" + N(Y(rate) - 10) +
           "\" text-anchor=\"middle\">" + Percent(rate, rate < 0.1 ? 1 : 0) +
           "</text><text class=\"tick\" x=\"" + N(X(xs[i])) + "\" y=\"" + N(H - bottom + 18) +
           "\" text-anchor=\"middle\">" + Esc(Value(e["values"][member])) + "</text>";
    }
    s += "</g>\n";
  }
  s += "<text class=\"axis\" x=\"" + N((W + left) / 2) + "\" y=\"" + N(H - 14) +
       "\" text-anchor=\"middle\">" + Esc(member) + "</text>\n</svg>\n";
  s += "<ul class=\"legend\"><li><i style=\"background:#2a9d8f\"></i>clear rate</li><li><i "
       "class=\"dash\"></i>reached the boss</li></ul>\n";
  return s;
}

// Red through amber to green.
std::string RateColour(double rate) {
  const double stops[3][3] = {{214, 40, 57}, {244, 196, 84}, {42, 157, 143}};
  const double t = std::clamp(rate, 0.0, 1.0) * 2;
  // t runs from 0 to 2, and its whole part picks the pair of stops to mix. A rate of 1 gives t =
  // 2, and the limit keeps it in the second pair with f = 1 instead of reading past the table. A
  // rate of 0.25 is halfway from red to amber: 229, 118, 70.
  const int i = std::min(1, static_cast<int>(t));
  const double f = t - i;
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x",
                static_cast<int>(stops[i][0] + (stops[i + 1][0] - stops[i][0]) * f),
                static_cast<int>(stops[i][1] + (stops[i + 1][1] - stops[i][1]) * f),
                static_cast<int>(stops[i][2] + (stops[i + 1][2] - stops[i][2]) * f));
  return buf;
}

// "level" of "course.json:boss.level".
std::string ShortName(const std::string& member) {
  // Cuts after the last dot or colon, whichever comes later, so a member directly under the file
  // name is shortened too. A name with neither is kept whole.
  const size_t cut = member.find_last_of(".:");
  return cut == std::string::npos ? member : member.substr(cut + 1);
}

// A grid of two members: rows the first one's values, columns the second's.
std::string SweepGrid(const AttemptReport& r, const Json& sweep) {
  const std::string& a = r.swept[0].member;
  const std::string& b = r.swept[1].member;
  std::map<std::pair<double, double>, const Json*> at;
  // Finds the entry of a pair of values, whatever the order of the entries. The keys are compared
  // as exact doubles, so the values in the JSON have to equal those in r.swept. The pointers go
  // into `sweep`, which must stay unchanged while the table is built.
  for (const Json& e : sweep) at[{e["values"][a].get<double>(), e["values"][b].get<double>()}] = &e;
  std::string s = "<p class=\"note\">The share of attempts cleared at each value of <b>" + Esc(a) +
                  "</b> (rows) and <b>" + Esc(b) + "</b> (columns); under it, the attempts.</p>\n";
  s += "<ul class=\"legend\"><li><i class=\"rates\"></i>0% to 100% cleared</li></ul>\n";
  s += "<table id=\"grid\">\n<tr><th class=\"corner\">" + Esc(ShortName(a)) + " ↓ " +
       Esc(ShortName(b)) + " →</th>";
  for (double vb : r.swept[1].values) {
    // The values are kept as doubles; for a member of whole numbers they are converted, so that
    // the heading reads 5 and not 5.0.
    s += "<th>" + Esc(Value(r.swept[1].integer ? Json(std::llround(vb)) : Json(vb))) + "</th>";
  }
  s += "</tr>\n";
  for (double va : r.swept[0].values) {
    s += "<tr><th>" + Esc(Value(r.swept[0].integer ? Json(std::llround(va)) : Json(va))) + "</th>";
    for (double vb : r.swept[1].values) {
      auto it = at.find({va, vb});
      // A pair without an entry still takes a cell, or the rest of the row would move under the
      // wrong headings.
      if (it == at.end()) {
        s += "<td></td>";
        continue;
      }
      const Json& e = *it->second;
      const double k = std::max(1.0, e["attempts"].get<double>());
      const double rate = e["clears"].get<double>() / k;
      s += "<td data-clear-rate=\"" + Fixed(rate, 4) + "\" style=\"background:" + RateColour(rate) +
           "\"><b>" + Percent(rate, 0) + "</b><small>" + Count(static_cast<long long>(k)) +
           "</small></td>";
    }
    s += "</tr>\n";
  }
  s += "</table>\n";
  return s;
}

std::string Tile(const std::string& id, const std::string& title, const std::string& value,
                 const std::string& detail, const std::string& colour) {
  // Nothing is escaped here: the arguments go into the page as they are, so text from a report has
  // to pass through Esc before it is given.
  return "<div class=\"tile\" id=\"" + id + "\" style=\"border-top-color:" + colour + "\"><span>" +
         title + "</span><b>" + value + "</b><small>" + detail + "</small></div>\n";
}

// The selectors are the classes and ids that the builders above write into their strings; a rename
// on one side has to be made on the other. A closing parenthesis followed by a double quote would
// end the raw string.
constexpr const char* kStyle = R"(
:root{--ink:#1d2433;--muted:#5b6475;--line:#dde2ea;--bg:#f3f5f8}
*{box-sizing:border-box}
body{margin:0;background:var(--bg);color:var(--ink);font:15px/1.45 system-ui,-apple-system,"Segoe UI","DejaVu Sans",Roboto,sans-serif}
main{max-width:1240px;margin:0 auto;padding:28px 28px 36px}
header .kicker{text-transform:uppercase;letter-spacing:.12em;font-size:12px;font-weight:700;color:#2a9d8f}
h1{font-size:30px;line-height:1.2;margin:4px 0 6px}
h2{font-size:18px;margin:0 0 10px}
.meta{color:var(--muted);margin:0}
.tiles{display:grid;grid-template-columns:repeat(5,1fr);gap:14px;margin:22px 0 8px}
.tile{background:#fff;border-radius:10px;border-top:5px solid;padding:12px 16px 14px;box-shadow:0 1px 3px rgba(20,30,50,.08)}
.tile span{display:block;color:var(--muted);font-size:13px}
.tile b{display:block;font-size:28px;line-height:1.15;margin:2px 0}
.tile small{color:var(--muted);font-size:13px}
.card{background:#fff;border-radius:12px;padding:18px 20px 16px;margin:16px 0;box-shadow:0 1px 3px rgba(20,30,50,.08)}
.row{display:grid;grid-template-columns:1fr 1fr;gap:16px}
.row .card{margin:0}
svg{display:block;width:100%;height:auto}
svg text{fill:var(--ink);font-size:12px}
svg .tick{fill:var(--muted);font-size:11.5px}
svg .axis{fill:var(--muted);font-size:12px}
svg .label{fill:var(--muted);font-size:12px;font-weight:600}
svg .wallnum{font-size:10.5px;fill:#7f5539;font-weight:700}
svg .level{fill:#fff;font-weight:700;font-size:12px;paint-order:stroke;stroke:#1d2433;stroke-width:2.5px}
svg .name{font-size:11px;font-weight:700;fill:var(--ink);paint-order:stroke;stroke:#fff;stroke-width:3px}
svg .count{font-size:11.5px;font-weight:600}
svg .swept text{fill:#fff;font-size:11px;font-weight:700}
.legend{list-style:none;display:flex;flex-wrap:wrap;gap:6px 18px;margin:8px 0 4px;padding:0;font-size:13.5px}
.legend i{display:inline-block;width:14px;height:14px;border-radius:3px;vertical-align:-2px;margin-right:6px}
.legend span{color:var(--muted)}
.legend .ramp{width:44px;background:linear-gradient(90deg,rgba(214,40,57,.3),rgba(214,40,57,1))}
.legend .dash{width:22px;height:0;border-top:3px dashed #7b2cbf;border-radius:0;vertical-align:4px}
.note{color:var(--muted);font-size:13px;margin:6px 0 0}
table#grid{border-collapse:separate;border-spacing:3px;margin:4px 0}
#grid th.corner{font-size:12px;text-align:left}
.legend .rates{width:80px;background:linear-gradient(90deg,#d62839,#f4c454,#2a9d8f)}
#grid th{font-weight:600;color:var(--muted);padding:4px 8px;font-size:13px}
#grid td{min-width:64px;padding:6px 8px;border-radius:5px;text-align:center;color:#fff}
#grid td b{display:block;font-size:15px;text-shadow:0 1px 1px rgba(0,0,0,.25)}
#grid td small{opacity:.85;font-size:11px}
table.facts{border-collapse:collapse;width:100%;font-size:14px}
.facts th{text-align:left;font-weight:600;color:var(--muted);padding:6px 12px 6px 0;width:34%;vertical-align:top}
.facts td{padding:6px 0;border-bottom:1px solid var(--line)}
.facts th{border-bottom:1px solid var(--line)}
footer{color:var(--muted);font-size:12.5px;margin-top:18px;line-height:1.6}
footer code{font-size:12px}
@media (max-width:900px){.tiles{grid-template-columns:repeat(2,1fr)}.row{grid-template-columns:1fr}}
@media print{body{background:#fff}.card,.tile{box-shadow:none;border:1px solid var(--line)}}
)";

}  // namespace

// For a caller that has not made the JSON. PublishReport has it already and uses the form below,
// which spares making it twice.
std::string ReportPage(const AttemptReport& r, const content::GameData& data) {
  return ReportPage(r, r.Json(), data);
}

// `j` has to be r.Json() of the same report: the tiles' counts are taken from `r`, the times and
// histograms from `j`. As `j` is const, reading a member cannot create it, so the names used here
// must be in it.
std::string ReportPage(const AttemptReport& r, const Json& j, const content::GameData& data) {
  const long n = static_cast<long>(r.attempts.size());
  const double total = std::max(1.0, double(n));
  std::string course = "course.json", tuning = "tuning.json";
  for (const AttemptReport::DataFile& f : r.data) {
    // A file shown under its own plain name is data built into the program; otherwise the path it
    // was read from is shown.
    std::string shown = f.file == f.name ? f.name + " (built in)" : f.file;
    if (f.name == "course.json") course = shown;
    if (f.name == "tuning.json") tuning = shown;
  }
  std::string date = r.started;
  // Takes the first ten characters as the date and the five after the separator as hours and
  // minutes. The test of the length keeps substr within the text, and a shorter one is shown as it
  // is.
  if (date.size() >= 16) date = date.substr(0, 10) + " " + date.substr(11, 5) + " UTC";
  int lowest = 0, highest = 0;
  for (size_t i = 0; i < r.attempts.size(); ++i) {
    // The first attempt sets both bounds, and the rest widen them, so the attempts may come in any
    // order. An attempt's seed is the run's plus its index: with seed 7, indices 0 to 99 read as
    // seeds 7 to 106. Without attempts both bounds stay at 0.
    lowest = i ? std::min(lowest, r.attempts[i].index) : r.attempts[i].index;
    highest = i ? std::max(highest, r.attempts[i].index) : r.attempts[i].index;
  }
  std::string title = course + ": " + Count(n) + " attempts by " + r.player;
  std::string meta = "Seeds " + Count(static_cast<long long>(r.seed + uint64_t(lowest))) + " to " +
                     Count(static_cast<long long>(r.seed + uint64_t(highest)));
  if (r.shards > 0) {
    meta += " · shard " + std::to_string(r.shard) + " of " + std::to_string(r.shards);
  }
  if (!r.swept.empty()) {
    meta += " · swept ";
    for (size_t m = 0; m < r.swept.size(); ++m) meta += (m ? " and " : "") + r.swept[m].spec;
  }
  meta += " · tuning " + tuning + " · " + (date.empty() ? std::string("date unknown") : date);
  if (n < r.requested) meta += " · cut short: " + Count(n) + " of " + Count(r.requested);

  long reached = 0;
  // A negative level at the boss marks an attempt that did not get there; the comparison adds 1
  // for each of the others.
  for (const AttemptRecord& a : r.attempts) reached += a.levelAtBoss >= 0;
  const long clears = r.Count(Outcome::Clear), failures = r.Count(Outcome::Failed);
  const long abandoned = r.Count(Outcome::Abandoned);
  const Json& times = j["game_seconds"];

  std::string s;
  s += "<!doctype html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  s += "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">\n";
  // Its own icon, so that a browser asks for nothing outside the page.
  s += "<link rel=\"icon\" href=\"data:,\">\n";
  s +=
      "<title>" + Esc(title) + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n<main>\n";
  s += "<header><div class=\"kicker\">Attempts at the course</div><h1>" + Esc(title) +
       "</h1><p class=\"meta\">" + Esc(meta) + "</p></header>\n";
  s += "<section class=\"tiles\">\n";
  auto attempts = [](long k) { return Count(k) + (k == 1 ? " attempt" : " attempts"); };
  s += Tile("clears", "Cleared", Percent(clears / total), attempts(clears), "#2a9d8f");
  s += Tile("failures", "Failed", Percent(failures / total), attempts(failures), "#d62839");
  s += Tile("abandoned", "No result", Percent(abandoned / total),
            Count(abandoned) + " given up at ten minutes", "#8d99ae");
  s += Tile("reached", "Reached the boss", Percent(reached / total), attempts(reached), "#7b2cbf");
  s += Tile("time", "Game time, median", Fixed(times["median"].get<double>(), 1) + " s",
            "mean " + Fixed(times["mean"].get<double>(), 1) + " s · max " +
                Fixed(times["max"].get<double>(), 1) + " s",
            "#f4a261");
  s += "</section>\n";
  s += "<section class=\"card\"><h2>Where the attempts ended</h2>\n" + Legend(r) +
       CourseMap(r, data) + "</section>\n";
  s += "<div class=\"row\"><section class=\"card\"><h2>Failures by cause</h2>\n" +
       Causes(r, j["failures_by_cause"]) + "</section>\n";
  s += "<section class=\"card\"><h2>Level reached</h2>\n" +
       Bars("levels", j["level_reached"], "#3a86ff", "the character's level when the attempt ended",
            total) +
       "</section></div>\n";
  s += "<div class=\"row\" style=\"margin-top:16px\"><section class=\"card\"><h2>Walls "
       "broken</h2>\n" +
       Bars("walls", j["walls_broken"], "#b08968", "walls the boss broke", total) + "</section>\n";
  // The range over the workers. The report's own figure is only a start: the first worker replaces
  // it, and without workers the table shows the report's figure alone.
  long lowPeak = r.peakResidentKb, highPeak = r.peakResidentKb;
  for (size_t w = 0; w < r.workers.size(); ++w) {
    lowPeak = w ? std::min(lowPeak, r.workers[w].peakResidentKb) : r.workers[w].peakResidentKb;
    highPeak = w ? std::max(highPeak, r.workers[w].peakResidentKb) : r.workers[w].peakResidentKb;
  }
  auto fact = [](const std::string& what, const std::string& value) {
    return "<tr><th>" + what + "</th><td>" + value + "</td></tr>";
  };
  s += "<section class=\"card\"><h2>The run</h2><table class=\"facts\">";
  s += fact("Attempts", Count(n) + " of " + Count(r.requested) + " asked");
  s += fact("Game time in all", Fixed(times["total"].get<double>() / 3600.0, 1) + " h");
  // A wall time of 0 gives a speed of 0 instead of a division by zero.
  s += fact("Frames",
            Count(r.frames) + " in " + Fixed(r.wallSeconds, 1) + " s of wall time (" +
                Count(static_cast<long long>(r.wallSeconds > 0 ? r.frames / r.wallSeconds : 0)) +
                " a second)");
  s += fact("Processes",
            r.workers.empty() ? std::string("one") : std::to_string(r.workers.size()) + " workers");
  s += fact("Peak memory", r.workers.empty() ? Fixed(r.peakResidentKb / 1024.0, 1) + " MiB"
                                             : Fixed(lowPeak / 1024.0, 1) + " to " +
                                                   Fixed(highPeak / 1024.0, 1) + " MiB a worker");
  s += fact("Log",
            std::to_string(r.warnings) + " warnings, " + std::to_string(r.errors) + " errors");
  s += "</table>";
  for (const Unfinished& u : r.unfinished) {
    // The point is named only when the run has a sweep; -1 stands for none.
    s += "<p class=\"note\">Not finished: attempts " + Esc(AttemptList(u.attempts)) +
         (u.point >= 0 ? " at " + Esc(r.PointName(size_t(u.point))) : "") + " (" + Esc(u.why) +
         ").</p>";
  }
  s += "</section></div>\n";
  if (!r.swept.empty()) {
    s += "<section class=\"card\"><h2>Sweep: the clear rate for each value</h2>\n";
    // One swept member gives a line chart; otherwise the first two span a grid.
    s += r.swept.size() == 1 ? SweepLine(r, j["sweep"]) : SweepGrid(r, j["sweep"]);
    s += "</section>\n";
  }
  s += "<footer>Made by the game's <code>--report</code>. Data: ";
  for (size_t i = 0; i < r.data.size(); ++i) {
    // The hash beside each name tells apart data files that share a name but not their bytes.
    s += (i ? ", " : "") + Esc(r.data[i].file) + " <code>" + Esc(r.data[i].hash) + "</code>";
  }
  s += ".</footer>\n</main>\n</body>\n</html>";
  return s;
}

}  // namespace app
