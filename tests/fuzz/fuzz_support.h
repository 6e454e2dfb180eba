#pragma once
// What the fuzz targets share: the log kept off the console (odd inputs warn), and the one
// outcome besides success that reading may have: a DataError. Anything else escaping a reader,
// and any crash or sanitizer report, is a fault the fuzzer reports.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/data.h"
#include "engine/core/log.h"

namespace fuzz {

inline void QuietLog() { engine::Log::SetConsole(false); }

inline std::string Text(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// Runs `read`; a refusal must be a DataError of one line.
template <typename F>
void Refused(F&& read) {
  try {
    read();
  } catch (const engine::DataError& e) {
    const std::string what = e.what();
    if (what.empty() || what.find('\n') != std::string::npos) __builtin_trap();
  }
}

}  // namespace fuzz
