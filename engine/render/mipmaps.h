#pragma once
// The smaller pictures a texture is sampled from when it is drawn smaller than its pixels (its
// mip chain), made on the CPU so that every GPU gets the same ones. Each texel of a level is the
// mean of the texels of the level above that it covers, the colours weighted by their alpha: a
// transparent texel (the art's empty background, black and clear) adds nothing to its
// neighbours' colour, so an edge keeps its colour as it shrinks instead of darkening. Sizes need
// not be powers of two: a level is half the one above, rounded down (at least 1), as GL counts.

#include <cstdint>
#include <vector>

namespace engine {

struct MipLevel {
  int width = 1;
  int height = 1;
  std::vector<uint8_t> pixels;  // RGBA8, rows bottom-up
};

// The level below `pixels` (RGBA8, `width` x `height`, rows bottom-up). A 1 x 1 picture gives
// itself.
MipLevel HalveTexels(const uint8_t* pixels, int width, int height);

}  // namespace engine
