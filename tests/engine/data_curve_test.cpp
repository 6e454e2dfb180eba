// Data files and curves: what a bad file says, and how curves read between and beyond their keys.

#include <gtest/gtest.h>

#include "engine/core/data.h"
#include "engine/core/random.h"
#include "engine/math/curve.h"

using namespace engine;

namespace {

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
    EXPECT_EQ(err.rfind(c.message, 0), 0u) << "got: " << err << "\nwanted: " << c.message;
  }
}

TEST(DataReaderTest, OptionalMembersTakeTheirDefaults) {
  DataReader r = DataReader::Parse(R"({"x": 3, "curve": {"linear": [1, 0, 70, 4]}})", "t.json");
  EXPECT_EQ(r.Get("x", 9), 3);
  EXPECT_EQ(r.Get("y", 9), 9);
  EXPECT_FLOAT_EQ(r.Get("z", 0.5f), 0.5f);
  EXPECT_FLOAT_EQ(r["curve"].Curve().Evaluate(35.5f), 2.0f);
}

TEST(CurveTest, HermiteBetweenKeysAndClampedBeyondThem) {
  AnimationCurve flat({{0, 0, 0, 0}, {1, 1, 0, 0}});
  EXPECT_FLOAT_EQ(flat.Evaluate(-5), 0.0f);
  EXPECT_FLOAT_EQ(flat.Evaluate(0.5f), 0.5f);  // smooth step through the middle
  EXPECT_NEAR(flat.Evaluate(0.25f), 0.15625f, 1e-6);
  EXPECT_FLOAT_EQ(flat.Evaluate(1.04f), 1.0f);
  // Tangents shape the inside: a steep start overshoots a straight line early on.
  AnimationCurve easeOut({{0, 0, 2, 2}, {1, 1, 0, 0}});
  EXPECT_GT(easeOut.Evaluate(0.25f), 0.25f);
  AnimationCurve line = AnimationCurve::Linear(0, 1, 2, 5);
  for (float t : {0.0f, 0.5f, 1.0f, 1.5f, 2.0f}) EXPECT_NEAR(line.Evaluate(t), 1 + 2 * t, 1e-5);
  EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(3), 0.0f);
  EXPECT_FLOAT_EQ(AnimationCurve::Constant(2).Evaluate(-1), 2.0f);
}

TEST(RandomTest, RangesAreUniformWithinTheirEndsAndSeedable) {
  Random::InitState(42);
  int counts[5] = {};
  for (int i = 0; i < 5000; ++i) {
    int r = Random::Range(3, 8);
    ASSERT_GE(r, 3);
    ASSERT_LT(r, 8);
    ++counts[r - 3];
  }
  for (int c : counts) EXPECT_NEAR(c, 1000, 150);
  EXPECT_EQ(Random::Range(5, 5), 5);  // an empty range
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
