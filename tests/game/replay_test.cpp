// Replays as the game reads them (app/replay.*): whatever the bytes, a replay is taken or refused
// with one line naming the file and the line.

#include <gtest/gtest.h>

#include <string>

#include "app/replay.h"
#include "engine/core/data.h"

namespace {

// Gives the message of a refused replay; accepted text falls through to the return at the end.
// Another exception type is not caught and fails the test.
std::string ErrorOf(const std::string& text) {
  try {
    app::Replay::Parse(text, "r.jsonl");
  } catch (const engine::DataError& e) {
    return e.what();
  }
  return "";
}

// The NUL cases pass an explicit length because a plain C string would end at the NUL. `down` has
// 47 characters, so a NUL right behind it is reported at column 48, counted from 1.
TEST(ReplayTest, BadLinesAreRefusedNamingTheLineAndThePlace) {
  const std::string down = R"({"frame": 1, "pointer": "down", "x": 5, "y": 5})";
  struct Case {
    const char* what;
    std::string text;
    const char* message;
  } cases[] = {
      {"a NUL byte after a line", down + std::string("\0garbage\n", 9),
       "replay r.jsonl, line 1: not valid JSON at column 48: a NUL byte"},
      {"a NUL byte on a line of its own", down + "\n" + std::string("\0", 1) + "\n",
       "replay r.jsonl, line 2: not valid JSON at column 1: a NUL byte"},
      {"frames out of order", down + "\n" + R"({"frame": 0, "pointer": "up", "x": 5, "y": 5})",
       "replay r.jsonl, line 2: /frame: expected a frame from 1 on"},
      {"an unknown pointer", R"({"frame": 1, "pointer": "sideways", "x": 5, "y": 5})",
       "replay r.jsonl, line 1: /pointer: expected \"down\", \"move\" or \"up\""},
  };
  for (const Case& c : cases) {
    const std::string err = ErrorOf(c.text);
    // Searching backwards from position 0 can match only at the start, so this is a prefix check
    // and more text may follow.
    EXPECT_EQ(err.rfind(c.message, 0), 0u) << c.what << ": " << err;
    EXPECT_EQ(err.find('\n'), std::string::npos) << c.what << ": " << err;
  }
  // Both lines are for frame 1: a repeated frame is accepted, a lower one is not.
  EXPECT_EQ(ErrorOf(down + "\n\n" + down + "\n"), "") << "blank lines are skipped";
}

}  // namespace
