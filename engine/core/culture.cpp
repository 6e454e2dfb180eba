#include "engine/core/culture.h"

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "engine/core/format.h"

namespace engine {

namespace {

char g_decimalSeparator = '.';

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

char Culture::DecimalSeparator() { return g_decimalSeparator; }

void Culture::SetDecimalSeparator(char mark) {
  if (mark == '.' || mark == ',') g_decimalSeparator = mark;
}

std::string Culture::FormatInt(int value) { return std::to_string(value); }

std::string Culture::FormatFloat(float value) {
  // The general form has digits, a sign, an exponent and the C library's decimal point, never
  // a grouping: whatever that library's locale, the one mark in it becomes ours.
  std::string s = FormatGeneral(value);
  for (char& c : s) {
    if (c == '.' || c == ',') c = g_decimalSeparator;
  }
  return s;
}

bool Culture::TryParseInt(std::string_view text, int& out) {
  std::string_view s = Trim(text);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return false;
  int64_t v = 0;
  for (char c : s) {
    if (!IsDigit(c)) return false;
    v = v * 10 + (c - '0');
    if (v > int64_t(std::numeric_limits<int>::max()) + 1) return false;
  }
  if (negative) v = -v;
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
  out = static_cast<int>(v);
  return true;
}

bool Culture::TryParseFloat(std::string_view text, float& out) {
  std::string_view s = Trim(text);
  std::string plain;  // the number with '.' as its mark, checked character by character
  plain.reserve(s.size());
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) plain += s[i++];
  auto takeDigits = [&] {
    int n = 0;
    for (; i < s.size() && IsDigit(s[i]); ++i, ++n) plain += s[i];
    return n;
  };
  int digits = takeDigits();
  if (i < s.size() && (s[i] == '.' || s[i] == ',')) {
    plain += '.';
    ++i;
    digits += takeDigits();
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    plain += 'e';
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) plain += s[i++];
    if (takeDigits() == 0) return false;
  }
  if (i != s.size()) return false;

  // strtod reads the C library's decimal point, which its locale may have made another.
  if (const std::lconv* c = std::localeconv(); c && c->decimal_point && c->decimal_point[0] &&
                                               c->decimal_point[0] != '.' && !c->decimal_point[1]) {
    for (char& ch : plain) {
      if (ch == '.') ch = c->decimal_point[0];
    }
  }
  char* end = nullptr;
  const double v = std::strtod(plain.c_str(), &end);
  // An exponent too large for a double (or, below, for a float) is refused rather than read as
  // infinity.
  if (end != plain.c_str() + plain.size() || !std::isfinite(v)) return false;
  float f = static_cast<float>(v);
  if (!std::isfinite(f)) return false;
  out = f;
  return true;
}

}  // namespace engine
