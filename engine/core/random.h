#pragma once
// The shared random generator. Its own algorithm (PCG32) and its own mapping to ranges, so a seed
// gives the same game on every platform and standard library.

#include <cstdint>

namespace engine {

class Random {
 public:
  static void InitState(uint64_t seed);
  // Uniform integer with min <= r < maxExclusive; an empty range returns min.
  static int Range(int min, int maxExclusive);
  // Uniform float with min <= r <= max (both ends possible).
  static float Range(float min, float maxInclusive);
  // Uniform in [0, 1].
  static float Value();
  static uint32_t NextU32();

 private:
  static uint64_t state_;
  static uint64_t inc_;
};

}  // namespace engine
