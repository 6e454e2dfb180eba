#pragma once
// The chain of smaller pictures a texture is sampled from when it is drawn smaller than its texels
// (its mip chain), made on the CPU so that every GPU gets the same, and quickly (a software GL
// makes them by drawing, some ten milliseconds a texture). Each texel of a level is the mean of
// the texels of the level above that it covers, their colours weighted by their alpha: a clear
// texel adds nothing to its neighbours' colour, whatever colour it holds (the screens' art is
// clear black, the font's and the particles' clear white). And a clear texel of a smaller level
// takes the colour of its neighbours, so that filtering across an edge mixes in the edge's own
// colour. So an edge keeps its colour in every smaller level instead of darkening or paling.

#include <cstdint>
#include <vector>

namespace engine {

// The level below an RGBA8 picture of `width` x `height` (rows bottom-up), into `out`, with its
// size: half, rounded down, at least 1, as GL counts levels. A texel covers the 2 x 2 texels
// above it; at the end of an odd row or column, 3.
void HalveTexels(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& out,
                 int& outWidth, int& outHeight);

}  // namespace engine
