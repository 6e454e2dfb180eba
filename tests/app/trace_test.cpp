// The trace writes its lines without building JSON values: every line must be byte for byte what
// nlohmann's dump() made of the same members, whatever the values, so that traces stay the same.

#include "app/trace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "game/flow/game_events.h"

namespace {

using game::EventField;

// The line as the trace has always made it: members gathered in an ordered JSON object (a
// member named twice keeps its first place and its last value), dumped compactly.
std::string AsNlohmannDumps(const engine::Runtime& rt, std::string_view event,
                            std::initializer_list<EventField> fields) {
  nlohmann::ordered_json members{{"event", event}};
  for (const EventField& f : fields) {
    std::visit([&](const auto& v) { members[std::string(f.key)] = v; }, f.value);
  }
  nlohmann::ordered_json j;
  j["frame"] = rt.time().frameCount;
  j["time"] = std::round(rt.time().time * 1e6) / 1e6;
  for (auto it = members.begin(); it != members.end(); ++it) j[it.key()] = it.value();
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

struct TraceFixture : ::testing::Test {
  engine::Runtime rt;
  app::Trace trace;
  std::vector<std::string> lines;
  void SetUp() override {
    trace.SetLineSink([this](const std::string& line) { lines.push_back(line); });
    trace.Attach(rt);
    // A time that is no round number.
    for (int i = 0; i < 7; ++i) rt.Frame(1.0 / 60.0);
    lines.clear();
  }
};

TEST_F(TraceFixture, GameEventsAreWrittenAsNlohmannWroteThem) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const struct {
    std::string_view event;
    std::initializer_list<EventField> fields;
  } cases[] = {
      {"fight",
       {{"enemy", "Enemy_2"}, {"player_level", 7}, {"enemy_level", 3}, {"outcome", "win"}}},
      {"ints",
       {{"a", 0},
        {"b", -1},
        {"c", std::numeric_limits<int>::max()},
        {"d", std::numeric_limits<int>::min()}}},
      {"reals",
       {{"a", 0.1},
        {"b", -0.0},
        {"c", 1e21},
        {"d", 1e-7},
        {"e", 123456789.125},
        {"f", double(0.1f)},
        {"g", double(540.0f)},
        {"h", 5e-324},
        {"i", std::numeric_limits<double>::max()},
        {"j", 1.0 / 3.0},
        {"k", 100.0}}},
      {"not numbers", {{"nan", std::nan("")}, {"inf", kInf}, {"-inf", -kInf}}},
      {"flags", {{"yes", true}, {"no", false}}},
      {"texts",
       {{"empty", ""},
        {"quote", "say \"hi\""},
        {"slash", "a\\b"},
        {"tab", "a\tb"},
        {"control", "\x01\x1f"},
        {"del", "\x7f"},
        {"accent", "\xc3\xa9t\xc3\xa9"},
        {"broken",
         "a\xff"
         "b\xc3"},
        {"newline", "a\nb"}}},
      {"twice", {{"a", 1}, {"b", 2}, {"a", 3}}},
      {"own names", {{"time", 5}, {"frame", "x"}, {"event", "other"}}},
      {"odd \"name\"", {{"k\"ey", 1}}},
      {"empty", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.event));
    lines.clear();
    game::ReportEvent(c.event, c.fields);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], AsNlohmannDumps(rt, c.event, c.fields));
  }
}

TEST_F(TraceFixture, LogLinesAndTheTraceOwnEventsToo) {
  engine::Log::Info("Plain words (and numbers: 1.5)");
  engine::Log::Warning("A \"quoted\" path: C:\\games\\\xc3\xa9");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(
      lines[0],
      AsNlohmannDumps(rt, "log", {{"level", "info"}, {"text", "Plain words (and numbers: 1.5)"}}));
  EXPECT_EQ(lines[1], AsNlohmannDumps(rt, "log",
                                      {{"level", "warning"},
                                       {"text", "A \"quoted\" path: C:\\games\\\xc3\xa9"}}));
  lines.clear();
  trace.Emit({{"event", "attempt"}, {"index", 2}, {"seed", 18446744073709551615ULL}});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "{\"frame\":7,\"time\":" +
                          nlohmann::json(std::round(rt.time().time * 1e6) / 1e6).dump() +
                          ",\"event\":\"attempt\",\"index\":2,\"seed\":18446744073709551615}");
}

// The trace's own writing of numbers against nlohmann's, over the numbers it meets (game times
// rounded to the microsecond, whole numbers, floats widened), any double of their range, and
// those beside them: the doubles next to each, powers of two (whose lower gap is half the
// upper), and random bits.
TEST(TraceNumbers, WrittenAsNlohmannWritesThem) {
  std::vector<double> values = {0.0,
                                -0.0,
                                1.0,
                                -1.0,
                                0.5,
                                1e-7,
                                1e15,
                                1e16,
                                123456789.125,
                                0x1p-7,
                                0x1p31,
                                0x1p53,
                                5e-324,
                                2.2250738585072014e-308,
                                std::numeric_limits<double>::max()};
  for (int frame = 0; frame < 200000; ++frame) {
    const double t = frame / 60.0;
    values.push_back(std::round(t * 1e6) / 1e6);
    values.push_back(std::round(t * 0.37 * 1e6) / 1e6);
  }
  for (int i = -3000; i <= 3000; ++i) values.push_back(i * 0.5);
  std::mt19937_64 random(17);
  for (int i = 0; i < 200000; ++i) {
    const uint64_t micro = random() % (uint64_t(1) << 51);
    values.push_back(double(micro) / 1e6);
    values.push_back(double(static_cast<float>(double(random() % 2000000) / 1000.0)));
    // Any double of the range the trace's numbers lie in, all 53 bits of it.
    values.push_back(std::ldexp(double(random() >> 11), -53 + int(random() % 40) - 7));
    uint64_t bits = random();
    double any;
    std::memcpy(&any, &bits, sizeof any);
    if (std::isfinite(any)) values.push_back(any);
  }
  for (int e = -1074; e <= 1023; ++e) values.push_back(std::ldexp(1.0, e));
  for (size_t i = 0, n = values.size(); i < n; ++i) {
    values.push_back(std::nextafter(values[i], HUGE_VAL));
    values.push_back(std::nextafter(values[i], -HUGE_VAL));
    values.push_back(-values[i]);
  }
  for (double v : values) {
    if (!std::isfinite(v)) continue;
    char mine[64], theirs[64];
    const std::string_view a(mine, app::WriteReal(mine, v) - mine);
    const std::string_view b(theirs, nlohmann::detail::to_chars(theirs, theirs + 64, v) - theirs);
    ASSERT_EQ(a, b) << "for the double " << std::hexfloat << v;
  }
}

}  // namespace
