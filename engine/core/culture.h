#pragma once
// How numbers are written and read for people: the decimal mark of the device's language.
//
// One setting for the whole process, "." unless the platform (or a test) says otherwise. Text
// made here never groups thousands and uses a plain "-" for negative numbers, so what it writes
// it reads back. Reading takes optional white space around the number and an optional sign;
// decimal text takes either mark as the decimal point (it is never a thousands separator here),
// so "0.5" typed on a phone set to a decimal comma still means a half, not five.

#include <string>
#include <string_view>

namespace engine {

class Culture {
 public:
  // '.' or ','; anything else is refused and the setting stays.
  static char DecimalSeparator();
  static void SetDecimalSeparator(char mark);

  // "-12"
  static std::string FormatInt(int value);
  // The general form with at most seven significant digits and no trailing zeros, with the
  // decimal mark: 1.0 gives "1", 0.25 gives "0.25" (or "0,25").
  static std::string FormatFloat(float value);

  // A whole 32-bit number: digits only (no decimal point, no exponent), within the int range.
  static bool TryParseInt(std::string_view text, int& out);
  // A finite 32-bit float: digits with at most one decimal point and an optional exponent
  // ("1e3"); no hexadecimal, infinity or not-a-number, nothing beyond the float range.
  static bool TryParseFloat(std::string_view text, float& out);
};

// Sets the decimal mark for as long as it lives, then puts the previous one back (tests).
class ScopedCulture {
 public:
  explicit ScopedCulture(char mark) : previous_(Culture::DecimalSeparator()) {
    Culture::SetDecimalSeparator(mark);
  }
  ~ScopedCulture() { Culture::SetDecimalSeparator(previous_); }
  ScopedCulture(const ScopedCulture&) = delete;
  ScopedCulture& operator=(const ScopedCulture&) = delete;

 private:
  char previous_;
};

}  // namespace engine
