#pragma once
// The chain of smaller pictures a texture is sampled from when drawn smaller than its texels (its
// mip chain), made on the CPU so that every GPU gets the same, and quickly (a software GL makes
// them by drawing, some ten milliseconds a texture). Textures go to the GPU with their colours
// multiplied by their alpha and the shaders divide it out again after sampling: filtering
// premultiplied texels weighs each colour by how much of it there is, so a clear texel adds
// nothing to its neighbours' colour, whatever colour it holds (the screens' art is clear black,
// the font's and the particles' clear white), and an edge keeps its colour where it is filtered,
// at every level, instead of darkening or paling.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// `texels` RGBA8 texels with r, g and b multiplied by a (rounded), into `out`.
void PremultiplyAlpha(const uint8_t* rgba, size_t texels, std::vector<uint8_t>& out);

// The level below a premultiplied RGBA8 picture of `width` x `height` (rows bottom-up), into
// `out`, with its size: half, rounded down, at least 1, as GL counts levels. Each texel is the
// mean of the 2 x 2 texels above it; at the end of an odd row or column, of 3.
void HalveTexels(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& out,
                 int& outWidth, int& outHeight);

}  // namespace engine
