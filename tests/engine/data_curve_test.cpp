// Data files and curves: what a bad file says (whatever its bytes), and how curves read between
// and beyond their keys.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "engine/core/data.h"
#include "engine/core/random.h"
#include "engine/math/curve.h"
#include "engine/math/small_sort.h"

using namespace engine;

namespace {

// Parsing and reading share one try block, so a refusal from either comes back as its message, and
// an empty string means that nothing was refused. Only DataError is caught; any other exception
// escapes and fails the calling test.
std::string ErrorOf(const std::string& json, const std::function<void(const DataReader&)>& read) {
  try {
    read(DataReader::Parse(json, "t.json"));
  } catch (const DataError& e) {
    return e.what();
  }
  return "";
}

TEST(DataReaderTest, ErrorsNameTheFileThePathAndWhatWasExpected) {
  struct Case {
    const char* json;
    std::function<void(const DataReader&)> read;
    const char* message;
  };
  // The path in a message follows the reads that led to the value, so r["a"]["b"] reports /a/b. A
  // missing member is reported at its parent, and a missing element likewise: index 5 of a list of
  // two asks for at least 6 elements at /l.
  const Case cases[] = {
      {R"({"a": {"b": "x"}})", [](const DataReader& r) { r["a"]["b"].Int(); },
       "t.json: /a/b: expected an integer, found \"x\""},
      {R"({"a": {}})", [](const DataReader& r) { r["a"]["b"].Int(); },
       "t.json: /a: missing the member \"b\""},
      {R"({"c": [0.1, 2, 0.3]})", [](const DataReader& r) { r["c"].ColorValue(); },
       "t.json: /c/1: expected a number from 0 to 1, found 2"},
      {R"({"l": [1, 2]})", [](const DataReader& r) { r["l"][5].Int(); },
       "t.json: /l: expected at least 6 elements, found [1,2]"},
      {R"({"k": [{"time": 1, "value": 0}, {"time": 0, "value": 1}]})",
       [](const DataReader& r) { r["k"].Curve(); },
       "t.json: /k/1/time: expected keys in order of time"},
      {R"({"n": 4000000000})", [](const DataReader& r) { r["n"].Int(); },
       "t.json: /n: expected a 32-bit integer"},
      {R"({"f": true})", [](const DataReader& r) { r.Get("f", 1.0f); },
       "t.json: /f: expected a number"},
      {"{ nope", [](const DataReader&) {}, "t.json: not valid JSON"},
  };
  for (const Case& c : cases) {
    std::string err = ErrorOf(c.json, c.read);
    // Searching backwards from position 0 can match only at the very start, so each expected
    // message is a prefix and the parser's own details may follow it.
    EXPECT_EQ(err.rfind(c.message, 0), 0u) << "got: " << err << "\nwanted: " << c.message;
  }
}

// What parsing alone refuses, whatever a reader would ask: each message is one line naming the
// file, the place and what is wrong.
TEST(DataReaderTest, ParsingRefusesDuplicatesDeepNestingAndNumbersNoReaderCanTake) {
  // The text is well formed, so only its depth can be refused. The object is level 1 and the first
  // bracket, at column 7, is level 2; the 64th bracket is therefore level 65, at column 70, which
  // is where the message points.
  const std::string deep = "{\"a\": " + std::string(70000, '[') + std::string(70000, ']') + "}";
  struct Case {
    // A std::string with an explicit length keeps the NUL bytes of the last rows, where a plain C
    // string would end at the first one.
    std::string json;
    const char* message;
  };
  // Columns count from 1 on each line and point at the last character of the offending token. On
  // the second line of the first row, the repeated "b" fills columns 2 to 4, so column 4 is
  // reported; 1e400 in columns 2 to 6 gives 6.
  const Case cases[] = {
      {"{\"a\": {\"b\": 1,\n \"b\": 2}}",
       "t.json: line 2, column 4: /a: the member \"b\" is given twice"},
      {deep, "t.json: column 70: arrays and objects nested deeper than 64 levels"},
      {"{\"a\": [1,\n 1e400]}",
       "t.json: line 2, column 6: /a/1: expected a number a double can hold, found 1e400"},
      {"{\"a\": [{}, {\"b\": [0, 18446744073709551615]}]}",
       "t.json: column 41: /a/1/b/1: expected a whole number"},
      {"[[], {\"k\": 1, \"k\": 2}]", "t.json: column 17: /1: the member \"k\" is given twice"},
      {"{\"level\": 18446744073709551615}",
       "t.json: column 30: /level: expected a whole number from -2^63 to 2^63 - 1"},
      {"{\"a\": 1}\n{}", "t.json: not valid JSON at line 2, column 1"},
      {"{\"a\": \"\xff\"}", "t.json: not valid JSON at column 8"},
      {"", "t.json: not valid JSON at column 1"},
      // The parser alone would stop at a NUL byte and take what came before it.
      {std::string("{\"a\": 1}\0garbage", 16), "t.json: not valid JSON at column 9: a NUL byte"},
      {std::string("{\"a\":\n 1\0}", 11), "t.json: not valid JSON at line 2, column 3: a NUL byte"},
      {std::string("\0", 1), "t.json: not valid JSON at column 1: a NUL byte"},
  };
  for (const Case& c : cases) {
    std::string err = ErrorOf(c.json, [](const DataReader&) {});
    EXPECT_EQ(err.rfind(c.message, 0), 0u) << "got: " << err << "\nwanted: " << c.message;
    EXPECT_EQ(err.find('\n'), std::string::npos) << err;
  }
  DataLimits small;
  // The nested texts below take 5 and 7 bytes, so they pass this limit and only depth decides. The
  // flat list further down takes 12 bytes at one level, so there only size can refuse it.
  small.maxBytes = 8;
  small.maxDepth = 2;
  try {
    // Two levels are exactly the limit and must pass; the next text opens its third level at
    // column 3.
    DataReader::Parse("[[1]]", "t.json", small);
    DataReader::Parse("[[[1]]]", "t.json", small);
    ADD_FAILURE() << "three levels accepted";
  } catch (const DataError& e) {
    EXPECT_STREQ(e.what(), "t.json: column 3: arrays and objects nested deeper than 2 levels");
  }
  EXPECT_THROW(DataReader::Parse("[1, 2, 3, 4]", "t.json", small), DataError);
  // An escaped NUL is a character of a string like any other.
  EXPECT_EQ(DataReader::Parse(R"({"a": "x\u0000y"})", "t.json")["a"].String(),
            std::string("x\0y", 3));
}

TEST(DataReaderTest, ReadsRefuseWrongKindsAndValuesOutOfRange) {
  struct Case {
    const char* json;
    std::function<void(const DataReader&)> read;
    const char* message;
  };
  // The integer rows guard against narrowing: 4294967295 cut to 32 bits would quietly become -1.
  // Likewise 1e300 is a valid double, so it gets through parsing and is refused only when read as
  // a float.
  const Case cases[] = {
      // A section of the wrong kind is an error, not a section of defaults.
      {R"({"fade": "white"})", [](const DataReader& r) { r.Section("fade"); },
       "t.json: /fade: expected an object, found \"white\""},
      {R"({"fade": [1]})", [](const DataReader& r) { r["fade"].Get("fadeTime", 1.0f); },
       "t.json: /fade: expected an object, found [1]"},
      {R"({"fade": null})", [](const DataReader& r) { r["fade"].Has("color"); },
       "t.json: /fade: expected an object, found null"},
      {R"({"n": 9223372036854775807})", [](const DataReader& r) { r["n"].Int(); },
       "t.json: /n: expected a 32-bit integer"},
      {R"({"n": 4294967295})", [](const DataReader& r) { r["n"].Int(); },
       "t.json: /n: expected a 32-bit integer"},
      {R"({"n": -3e9})", [](const DataReader& r) { r["n"].Int(); },
       "t.json: /n: expected a 32-bit integer"},
      {R"({"x": 1e300})", [](const DataReader& r) { r["x"].Float(); },
       "t.json: /x: expected a finite 32-bit number"},
      {R"({"levelMx": 70})", [](const DataReader& r) { r["levelMax"]; },
       "t.json: /: missing the member \"levelMax\" (\"levelMx\" is given: a misspelling?)"},
  };
  for (const Case& c : cases) {
    std::string err = ErrorOf(c.json, c.read);
    EXPECT_EQ(err.rfind(c.message, 0), 0u) << "got: " << err << "\nwanted: " << c.message;
  }
}

TEST(DataReaderTest, MembersNoReadAskedForAreRefusedWithTheNameProbablyMeant) {
  // Each read also records the name it asked for, and those records supply both the known names
  // and the suggestions.
  auto read = [](const DataReader& r) {
    DataReader game = r.Section("gameParam");
    game.Get("startStage", 1);  // optional and absent: still a known name
    game["stageMax"].Int();
    DataReader colors = r["colors"];
    for (size_t i = 0; i < colors.size(); ++i) colors[i]["level"].Int();
    // Asking for the section makes its own name known but none of its members, so "what" inside it
    // is still refused.
    r.Section("empty");
    // This has to come after all the reads, since a name not yet asked for counts as unknown. One
    // call on the root also covers the sections and list elements read through other readers, as
    // the paths /gameParam and /colors/1 show.
    r.RejectUnknownKeys();
  };
  struct Case {
    const char* json;
    const char* message;  // empty: accepted
  };
  // Case matters: "StageMax" is refused even beside a correct "stageMax". A suggestion appears
  // only when a requested name is close, so "x" and "palete" get none.
  const Case cases[] = {
      {R"({"gameParam": {"stageMax": 5}, "colors": [{"level": 1}], "empty": {}})", ""},
      {R"({"gameParam": {"stageMax": 5, "startStag": 2}, "colors": [], "empty": {}})",
       "t.json: /gameParam: unknown member \"startStag\" (did you mean \"startStage\"?)"},
      {R"({"gameParam": {"StageMax": 5, "stageMax": 5}, "colors": [], "empty": {}})",
       "t.json: /gameParam: unknown member \"StageMax\" (did you mean \"stageMax\"?)"},
      {R"({"gameParam": {"stageMax": 5}, "colors": [{"level": 1}, {"level": 2, "x": 0}],
           "empty": {}})",
       "t.json: /colors/1: unknown member \"x\""},
      {R"({"gameParam": {"stageMax": 5}, "colors": [], "empty": {"what": 1}})",
       "t.json: /empty: unknown member \"what\""},
      {R"({"gameParam": {"stageMax": 5}, "colors": [], "empty": {}, "palete": {}})",
       "t.json: /: unknown member \"palete\""},
  };
  for (const Case& c : cases) {
    std::string err = ErrorOf(c.json, read);
    // The accepted row is compared for equality, because an empty prefix would match every error.
    if (*c.message == '\0') {
      EXPECT_EQ(err, "");
    } else {
      EXPECT_EQ(err, c.message);
    }
  }
  // Names taken whole count as read; what lies below them is the caller's.
  DataReader r = DataReader::Parse(R"({"names": {"a": 1, "b": {"c": 2}}})", "t.json");
  // Listing the keys marks "a" and "b" as read, and the "c" inside "b" is not refused either.
  EXPECT_EQ(r.Section("names").Keys(), (std::vector<std::string>{"a", "b"}));
  EXPECT_NO_THROW(r.RejectUnknownKeys());
}

TEST(DataReaderTest, FilesThatAreNotPlainFilesAreRefusedWithoutWaiting) {
  const std::string dir = testing::TempDir();
  const std::string fifo = dir + "/data_reader_fifo";
  // A pipe left by an interrupted run would make mkfifo fail.
  std::remove(fifo.c_str());
  // An ordinary open for reading waits until a writer appears, so a reader that opened the pipe
  // that way would hang here instead of failing.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);  // nobody writes to it
  // The file holds 100 spaces and two braces, 102 bytes in all. The stream below is a temporary,
  // so the file is flushed and closed before anything reads it.
  const std::string big = dir + "/data_reader_big.json";
  { std::ofstream(big) << std::string(100, ' ') << "{}"; }
  struct Case {
    std::string path;
    size_t maxBytes;
    std::string message;
  };
  const Case cases[] = {
      {dir, 1000, dir + ": not a regular file (a directory)"},
      {fifo, 1000, fifo + ": not a regular file (a named pipe)"},
      {dir + "/no-such-file.json", 1000,
       dir + "/no-such-file.json: cannot be read: No such file or directory"},
      {big, 64, big + ": larger than the limit of 64 bytes"},
  };
  for (const Case& c : cases) {
    try {
      ReadDataFile(c.path, c.maxBytes);
      ADD_FAILURE() << c.path << " was read";
    } catch (const DataError& e) {
      EXPECT_EQ(e.what(), c.message);
    }
  }
  // A limit equal to the file's size is enough, and the leading spaces come back untouched.
  EXPECT_EQ(ReadDataFile(big, 102), std::string(100, ' ') + "{}");
  std::remove(fifo.c_str());
  std::remove(big.c_str());
}

TEST(DataReaderTest, OptionalMembersTakeTheirDefaults) {
  DataReader r = DataReader::Parse(R"({"x": 3, "curve": {"linear": [1, 0, 70, 4]}})", "t.json");
  EXPECT_EQ(r.Get("x", 9), 3);
  EXPECT_EQ(r.Get("y", 9), 9);
  EXPECT_FLOAT_EQ(r.Get("z", 0.5f), 0.5f);
  // The four numbers are start time, start value, end time and end value. Time 35.5 lies 34.5 into
  // a span of 69, exactly halfway, so the value is half of 4.
  EXPECT_FLOAT_EQ(r["curve"].Curve().Evaluate(35.5f), 2.0f);
}

TEST(CurveTest, HermiteBetweenKeysAndClampedBeyondThem) {
  // A key is its time and value followed by two tangents. With flat tangents the curve is 3t² -
  // 2t³, so at 0.25 it gives 0.1875 - 0.03125 = 0.15625.
  AnimationCurve flat({{0, 0, 0, 0}, {1, 1, 0, 0}});
  EXPECT_FLOAT_EQ(flat.Evaluate(-5), 0.0f);
  EXPECT_FLOAT_EQ(flat.Evaluate(0.5f), 0.5f);  // smooth step through the middle
  EXPECT_NEAR(flat.Evaluate(0.25f), 0.15625f, 1e-6);
  EXPECT_FLOAT_EQ(flat.Evaluate(1.04f), 1.0f);
  // Tangents shape the inside: a steep start overshoots a straight line early on.
  AnimationCurve easeOut({{0, 0, 2, 2}, {1, 1, 0, 0}});
  // The starting slope of 2 adds 2 × 0.140625 to the flat curve's 0.15625, giving 0.4375, well
  // above the line.
  EXPECT_GT(easeOut.Evaluate(0.25f), 0.25f);
  AnimationCurve line = AnimationCurve::Linear(0, 1, 2, 5);
  for (float t : {0.0f, 0.5f, 1.0f, 1.5f, 2.0f}) EXPECT_NEAR(line.Evaluate(t), 1 + 2 * t, 1e-5);
  // A curve without keys has no end value to hold, so it reads as zero.
  EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(3), 0.0f);
  EXPECT_FLOAT_EQ(AnimationCurve::Constant(2).Evaluate(-1), 2.0f);
}

TEST(RandomTest, RangesAreUniformWithinTheirEndsAndSeedable) {
  // A fixed seed makes the counts below the same on every run, so the tolerance cannot fail by
  // chance now and then.
  Random::InitState(42);
  int counts[5] = {};
  for (int i = 0; i < 5000; ++i) {
    int r = Random::Range(3, 8);
    ASSERT_GE(r, 3);
    // The integer range leaves out its upper end, which also keeps the index into counts below 5;
    // the float range further down may reach its upper end.
    ASSERT_LT(r, 8);
    ++counts[r - 3];
  }
  // An even spread puts 5000 / 5 = 1000 draws in each slot with a standard deviation of about 28,
  // so 150 leaves wide room yet still catches a skewed range.
  for (int c : counts) EXPECT_NEAR(c, 1000, 150);
  EXPECT_EQ(Random::Range(5, 5), 5);  // an empty range
  // With the ends reversed, the first argument is returned, as for an empty range.
  EXPECT_EQ(Random::Range(5, 2), 5);
  for (int i = 0; i < 1000; ++i) {
    float f = Random::Range(0.99f, 1.01f);
    ASSERT_GE(f, 0.99f);
    ASSERT_LE(f, 1.01f);
  }
  Random::InitState(7);
  int a = Random::Range(0, 1000000);
  Random::InitState(7);
  EXPECT_EQ(Random::Range(0, 1000000), a);
}

}  // namespace

// The sort of long lists (the renderer's transparent items) gives what std::stable_sort gives:
// equal keys stay in the order they came, at every length round the runs and merges.
TEST(StableSortTest, GivesWhatTheStandardStableSortGives) {
  struct Item {
    int key;
    // The position in the input, which the comparison ignores. It tells equal keys apart, so a
    // sort that swaps them is caught.
    int came;
  };
  const auto less = [](const Item& a, const Item& b) { return a.key < b.key; };
  // One buffer serves all the sorts, so whatever an earlier one left in it must not affect the
  // next.
  std::vector<Item> scratch;
  for (int n : {0, 1, 2, 7, 8, 9, 16, 17, 31, 64, 100, 1000}) {
    // One key makes every item equal, so the order must not change at all; three keys give many
    // ties. With 1000, no key repeats even in the longest list, because 7919 shares no factor with
    // 1000.
    for (int keys : {1, 3, 1000}) {
      std::vector<Item> v;
      for (int i = 0; i < n; ++i) v.push_back({(i * 7919 + n) % keys, i});
      std::vector<Item> want = v;
      std::stable_sort(want.begin(), want.end(), less);
      StableSort(v, scratch, less);
      ASSERT_EQ(v.size(), want.size());
      for (size_t i = 0; i < v.size(); ++i) {
        ASSERT_EQ(v[i].key, want[i].key) << "n " << n << " keys " << keys << " at " << i;
        ASSERT_EQ(v[i].came, want[i].came) << "n " << n << " keys " << keys << " at " << i;
      }
    }
  }
}
