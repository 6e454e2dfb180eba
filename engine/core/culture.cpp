#include "engine/core/culture.h"

#include <cmath>
#include <cstdint>
#include <iomanip>
#include <limits>
#include <locale>
#include <sstream>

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
  // The classic locale, whatever the C library's is set to: the mark is ours to choose.
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << std::setprecision(7) << static_cast<double>(value);
  std::string s = out.str();
  if (g_decimalSeparator != '.') {
    for (char& c : s) {
      if (c == '.') c = g_decimalSeparator;
    }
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

  std::istringstream in(plain);
  in.imbue(std::locale::classic());
  double v = 0.0;
  in >> v;
  // An exponent too large for a double fails the stream; one too large for a float is refused
  // here rather than read as infinity.
  if (in.fail() || !std::isfinite(v)) return false;
  float f = static_cast<float>(v);
  if (!std::isfinite(f)) return false;
  out = f;
  return true;
}

}  // namespace engine
