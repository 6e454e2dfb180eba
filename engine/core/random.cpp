/*
 * Draws its numbers from one shared generator, so a result depends on the seed and on how many
 * draws came before it.
 */
#include "engine/core/random.h"

namespace engine {

Pcg32 Random::gen_;

void Random::InitState(uint64_t seed) {
  gen_.state = 0;
  gen_.inc = (0xda3e39cb94b95bdbULL << 1u) | 1u;
  gen_.Next();
  gen_.state += seed;
  gen_.Next();
}

uint32_t Random::NextU32() { return gen_.Next(); }

int Random::Range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
  // Rejection sampling keeps the draw exactly uniform.
  uint64_t limit = (0x100000000ULL / span) * span;
  uint64_t r;
  // For a span of 6 the limit is 4294967292: the top four draws are redrawn, as keeping them would
  // favour the four lowest results.
  do {
    r = NextU32();
  } while (r >= limit);
  return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(r % span));
}

float Random::Value() { return static_cast<float>(NextU32() / 4294967295.0); }

float Random::Range(float min, float maxInclusive) { return min + (maxInclusive - min) * Value(); }

}  // namespace engine
