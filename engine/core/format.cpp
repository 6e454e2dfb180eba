/*
 * Prints a float through snprintf; from 1e7 up the text turns exponential, as 1e+07.
 */
#include "engine/core/format.h"

#include <cstdio>

namespace engine {

std::string FormatGeneral(float value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(value));
  return buf;
}

}  // namespace engine
