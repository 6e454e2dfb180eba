#pragma once
// The shared random generator. Its own algorithm (PCG32) and its own mapping to ranges, so a seed
// gives the same game on every platform and standard library.

#include <cstdint>

namespace engine {

// One PCG32 stream (XSH RR): a 64-bit state stepped by a fixed odd increment. The shared
// generator below is one; tools that want numbers of their own (a random player) keep another.
struct Pcg32 {
  uint64_t state = 0x853c49e6748fea9bULL;
  uint64_t inc = 0xda3e39cb94b95bdbULL;  // odd

  uint32_t Next() {
    const uint64_t old = state;
    state = old * 6364136223846793005ULL + inc;
    const uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const uint32_t rot = static_cast<uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
  }
};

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
  static Pcg32 gen_;
};

}  // namespace engine
