#pragma once
// Composite formats with numbered places, "ID:{0}" and "{0}: {1}".

#ifndef FMT_HEADER_ONLY
#define FMT_HEADER_ONLY
#endif
#include <fmt/format.h>

#include <string>

namespace engine {

template <typename... Args>
std::string Format(fmt::format_string<Args...> format, Args&&... args) {
  return fmt::format(format, std::forward<Args>(args)...);
}

// For formats that are data, not code: a bad format gives the format text back unchanged.
template <typename... Args>
std::string FormatRuntime(std::string_view format, const Args&... args) {
  try {
    return fmt::vformat(format, fmt::make_format_args(args...));
  } catch (const fmt::format_error&) {
    return std::string(format);
  }
}

// General decimal form with at most seven significant digits and no trailing zeros
// (1.0 -> "1", 0.25 -> "0.25").
std::string FormatGeneral(float value);

}  // namespace engine
