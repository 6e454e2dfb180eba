#include "engine/render/mipmaps.h"

#include <algorithm>
#include <cstring>

namespace engine {

void PremultiplyAlpha(const uint8_t* rgba, size_t texels, std::vector<uint8_t>& out) {
  out.resize(texels * 4);
  const uint8_t* __restrict in = rgba;
  uint8_t* __restrict o = out.data();
  for (size_t i = 0; i < texels * 4; i += 4) {
    const unsigned a = in[i + 3];
    // Most texels are opaque or clear, in long runs.
    if (a == 255) {
      std::memcpy(o + i, in + i, 4);
      continue;
    }
    // c * a / 255, rounded: exact for every pair of bytes.
    const unsigned r = in[i] * a + 128, g = in[i + 1] * a + 128, b = in[i + 2] * a + 128;
    o[i] = uint8_t((r + (r >> 8)) >> 8);
    o[i + 1] = uint8_t((g + (g >> 8)) >> 8);
    o[i + 2] = uint8_t((b + (b >> 8)) >> 8);
    o[i + 3] = uint8_t(a);
  }
}

namespace {

// Both sides even: each texel the rounded mean of a 2 x 2 block.
void HalveEven(const uint8_t* __restrict in, int width, int ow, int oh, uint8_t* __restrict o) {
  const size_t stride = size_t(width) * 4;
  for (int y = 0; y < oh; ++y) {
    const uint8_t* a = in + size_t(2 * y) * stride;
    const uint8_t* b = a + stride;
    uint8_t* row = o + size_t(y) * size_t(ow) * 4;
    for (int x = 0; x < ow; ++x, a += 8, b += 8, row += 4) {
      row[0] = uint8_t((a[0] + a[4] + b[0] + b[4] + 2) >> 2);
      row[1] = uint8_t((a[1] + a[5] + b[1] + b[5] + 2) >> 2);
      row[2] = uint8_t((a[2] + a[6] + b[2] + b[6] + 2) >> 2);
      row[3] = uint8_t((a[3] + a[7] + b[3] + b[7] + 2) >> 2);
    }
  }
}

// Each texel of the level below is the mean of the 2 x 2 texels above it; rows and columns of
// one texel stay one, and the last texel of an odd row or column takes in three.
void Halve(const uint8_t* __restrict in, int width, int height, int ow, int oh,
           uint8_t* __restrict o) {
  auto span = [](int i, int below, int above) {
    return above == 1 ? 1 : (i == below - 1 && above > 2 * below ? 3 : 2);
  };
  const size_t stride = size_t(width) * 4;
  for (int y = 0; y < oh; ++y) {
    const int rows = span(y, oh, height);
    const uint8_t* top = in + size_t(height == 1 ? 0 : 2 * y) * stride;
    const uint8_t* next = top + stride;
    uint8_t* row = o + size_t(y) * size_t(ow) * 4;
    for (int x = 0; x < ow; ++x, row += 4) {
      const int cols = span(x, ow, width);
      const uint8_t* a = top + size_t(width == 1 ? 0 : 2 * x) * 4;
      if (rows == 2 && cols == 2) {
        const uint8_t* b = next + size_t(2 * x) * 4;
        row[0] = uint8_t((a[0] + a[4] + b[0] + b[4] + 2) >> 2);
        row[1] = uint8_t((a[1] + a[5] + b[1] + b[5] + 2) >> 2);
        row[2] = uint8_t((a[2] + a[6] + b[2] + b[6] + 2) >> 2);
        row[3] = uint8_t((a[3] + a[7] + b[3] + b[7] + 2) >> 2);
        continue;
      }
      const unsigned n = unsigned(rows * cols);
      for (int c = 0; c < 4; ++c) {
        unsigned sum = 0;
        for (int r = 0; r < rows; ++r)
          for (int k = 0; k < cols; ++k) sum += a[size_t(r) * stride + size_t(k) * 4 + size_t(c)];
        row[c] = uint8_t((sum + n / 2) / n);
      }
    }
  }
}

}  // namespace

void HalveTexels(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& out,
                 int& outWidth, int& outHeight) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  outWidth = std::max(width / 2, 1);
  outHeight = std::max(height / 2, 1);
  out.resize(size_t(outWidth) * size_t(outHeight) * 4);
  if (width % 2 == 0 && height % 2 == 0) {
    HalveEven(rgba, width, outWidth, outHeight, out.data());
  } else {
    Halve(rgba, width, height, outWidth, outHeight, out.data());
  }
}

}  // namespace engine
