// Numbers as people read and write them: the decimal mark of the device's language, whole and
// decimal text read strictly, and what is written read back.

#include "engine/core/culture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using engine::Culture;
using engine::ScopedCulture;

namespace {

// Each value is formatted under both marks, so the two text columns differ only where a decimal
// mark is written. Digits are counted from the first significant one: 3.1415927f gives 3.141593,
// and 1234567 uses all seven without an exponent. Whole values get neither a mark nor trailing
// zeros.
TEST(CultureTest, FloatsAreWrittenWithSevenDigitsAtMostAndTheDevicesMark) {
  const struct {
    float value;
    const char* point;
    const char* comma;
  } cases[] = {
      {1.0f, "1", "1"},     {0.25f, "0.25", "0,25"},
      {0.5f, "0.5", "0,5"}, {-2.5f, "-2.5", "-2,5"},
      {0.0f, "0", "0"},     {1234567.0f, "1234567", "1234567"},
      {0.1f, "0.1", "0,1"}, {3.1415927f, "3.141593", "3,141593"},
  };
  for (const auto& c : cases) {
    {
      // The inner braces end this scope, which puts the previous mark back, before the comma scope
      // below begins.
      ScopedCulture culture('.');
      EXPECT_EQ(Culture::FormatFloat(c.value), c.point) << c.value;
    }
    ScopedCulture culture(',');
    EXPECT_EQ(Culture::FormatFloat(c.value), c.comma) << c.value;
  }
  EXPECT_EQ(Culture::FormatInt(-12), "-12");
}

TEST(CultureTest, OnlyTheTwoMarksCanBeSetAndAScopeGivesTheOldOneBack) {
  // The last check compares with this starting mark, so the test stops here if another mark is
  // already set.
  ASSERT_EQ(Culture::DecimalSeparator(), '.');
  {
    ScopedCulture culture(',');
    EXPECT_EQ(Culture::DecimalSeparator(), ',');
    // A refused mark leaves the current one alone: the comma stays, with no fall back to the
    // point.
    Culture::SetDecimalSeparator(';');
    EXPECT_EQ(Culture::DecimalSeparator(), ',');
  }
  EXPECT_EQ(Culture::DecimalSeparator(), '.');
}

TEST(CultureTest, WholeNumbersAreReadStrictly) {
  // The least int is written as -2147483647 - 1 because 2147483648 alone does not fit an int. The
  // rows on either side of the limits show that overflow is refused, not clamped or wrapped.
  const struct {
    const char* text;
    bool ok;
    int value;
  } cases[] = {
      {"7", true, 7},
      {"  42 ", true, 42},
      {"-3", true, -3},
      {"+8", true, 8},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},
      {"2147483648", false, 0},
      {"99999999999999999999", false, 0},
      {"7.5", false, 0},
      {"7,5", false, 0},
      {"1e3", false, 0},
      {"abc", false, 0},
      {"", false, 0},
      {"   ", false, 0},
      {"-", false, 0},
      {"4 2", false, 0},
      {"0x10", false, 0},
  };
  for (const auto& c : cases) {
    // No row expects -99, so a failed read that still wrote to its output would show up below.
    int v = -99;
    EXPECT_EQ(Culture::TryParseInt(c.text, v), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(v, c.ok ? c.value : -99) << '"' << c.text << '"';
  }
}

TEST(CultureTest, DecimalsTakeEitherMarkAsTheDecimalPointAndNeverAsGrouping) {
  for (char mark : {'.', ','}) {
    ScopedCulture culture(mark);
    // One table serves both marks, because the mark in force must not change what is accepted. A
    // text holding both marks fails whichever comes first, and 1e39 fails although a double could
    // hold it, since the result is a float.
    const struct {
      const char* text;
      bool ok;
      float value;
    } cases[] = {
        {"0.5", true, 0.5f}, {"0,5", true, 0.5f},   {" 2 ", true, 2.0f},    {"-0,25", true, -0.25f},
        {".5", true, 0.5f},  {"5.", true, 5.0f},    {"1e3", true, 1000.0f}, {"1,5e-1", true, 0.15f},
        {"+1", true, 1.0f},  {"1.000,5", false, 0}, {"1,000.5", false, 0},  {"abc", false, 0},
        {"", false, 0},      {".", false, 0},       {"1e", false, 0},       {"inf", false, 0},
        {"nan", false, 0},   {"0x1p3", false, 0},   {"1e39", false, 0},     {"1e999", false, 0},
        {"2 3", false, 0},
    };
    for (const auto& c : cases) {
      float v = -99.0f;
      EXPECT_EQ(Culture::TryParseFloat(c.text, v), c.ok) << '"' << c.text << "\" with " << mark;
      if (c.ok) {
        EXPECT_FLOAT_EQ(v, c.value) << '"' << c.text << "\" with " << mark;
      } else {
        EXPECT_EQ(v, -99.0f) << '"' << c.text << "\" with " << mark;
      }
    }
  }
}

TEST(CultureTest, WhatIsWrittenIsReadBack) {
  for (char mark : {'.', ','}) {
    ScopedCulture culture(mark);
    for (float value : {0.0f, 1.0f, 0.25f, -7.125f, 0.1f, 123.4567f}) {
      float back = 0.0f;
      ASSERT_TRUE(Culture::TryParseFloat(Culture::FormatFloat(value), back)) << value;
      // Seven digits need not name the same float again, so the allowed error grows with the
      // value: about 0.00012 for 123.4567, and 0.000001 for values up to one.
      EXPECT_NEAR(back, value, 1e-6f * std::max(1.0f, std::abs(value)));
    }
  }
}

}  // namespace
