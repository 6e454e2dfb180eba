#include "engine/render/mipmaps.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Which texels of a row (or column) of `from` one texel of the halved `to` covers, and by how much
// of each: two whole ones when `from` is even, parts of up to three when it is odd.
struct Taps {
  int first[3] = {0, 0, 0};
  float weight[3] = {0, 0, 0};
  int count = 0;
};

std::vector<Taps> TapsFor(int from, int to) {
  std::vector<Taps> taps(static_cast<size_t>(to));
  const double step = double(from) / double(to);
  for (int i = 0; i < to; ++i) {
    const double lo = i * step, hi = (i + 1) * step;
    Taps& t = taps[size_t(i)];
    for (int j = int(std::floor(lo)); j < int(std::ceil(hi)) && j < from && t.count < 3; ++j) {
      const double w = std::min(hi, double(j + 1)) - std::max(lo, double(j));
      if (w <= 0.0) continue;
      t.first[t.count] = j;
      t.weight[t.count] = float(w);
      ++t.count;
    }
  }
  return taps;
}

uint8_t Byte(float v) { return uint8_t(std::clamp(std::lround(v), 0L, 255L)); }

// Both sides even: each texel is the mean of a 2 x 2 block, in whole numbers.
void HalveEven(const uint8_t* in, int width, MipLevel& out) {
  const size_t stride = size_t(width) * 4;
  for (int y = 0; y < out.height; ++y) {
    const uint8_t* row0 = in + size_t(2 * y) * stride;
    const uint8_t* row1 = row0 + stride;
    uint8_t* o = out.pixels.data() + size_t(y) * size_t(out.width) * 4;
    for (int x = 0; x < out.width; ++x, o += 4) {
      const uint8_t* p[4] = {row0 + 8 * x, row0 + 8 * x + 4, row1 + 8 * x, row1 + 8 * x + 4};
      const unsigned a = p[0][3] + p[1][3] + p[2][3] + p[3][3];
      for (int c = 0; c < 3; ++c) {
        if (a == 0) {
          o[c] = uint8_t((p[0][c] + p[1][c] + p[2][c] + p[3][c] + 2) / 4);
        } else {
          const unsigned s =
              p[0][c] * p[0][3] + p[1][c] * p[1][3] + p[2][c] * p[2][3] + p[3][c] * p[3][3];
          o[c] = uint8_t((s + a / 2) / a);
        }
      }
      o[3] = uint8_t((a + 2) / 4);
    }
  }
}

void HalveAny(const uint8_t* in, int width, int height, MipLevel& out) {
  const std::vector<Taps> xs = TapsFor(width, out.width), ys = TapsFor(height, out.height);
  for (int y = 0; y < out.height; ++y) {
    const Taps& ty = ys[size_t(y)];
    for (int x = 0; x < out.width; ++x) {
      const Taps& tx = xs[size_t(x)];
      float sum = 0, alpha = 0, weighted[3] = {0, 0, 0}, plain[3] = {0, 0, 0};
      for (int j = 0; j < ty.count; ++j) {
        const uint8_t* row = in + size_t(ty.first[j]) * size_t(width) * 4;
        for (int i = 0; i < tx.count; ++i) {
          const uint8_t* p = row + size_t(tx.first[i]) * 4;
          const float w = ty.weight[j] * tx.weight[i], a = w * float(p[3]);
          sum += w;
          alpha += a;
          for (int c = 0; c < 3; ++c) {
            weighted[c] += a * float(p[c]);
            plain[c] += w * float(p[c]);
          }
        }
      }
      uint8_t* o = out.pixels.data() + (size_t(y) * size_t(out.width) + size_t(x)) * 4;
      for (int c = 0; c < 3; ++c) o[c] = Byte(alpha > 0 ? weighted[c] / alpha : plain[c] / sum);
      o[3] = Byte(alpha / sum);
    }
  }
}

}  // namespace

MipLevel HalveTexels(const uint8_t* pixels, int width, int height) {
  MipLevel out;
  width = std::max(width, 1);
  height = std::max(height, 1);
  out.width = std::max(width / 2, 1);
  out.height = std::max(height / 2, 1);
  out.pixels.resize(size_t(out.width) * size_t(out.height) * 4);
  if (width == 1 && height == 1) {
    std::copy(pixels, pixels + 4, out.pixels.begin());
  } else if (width % 2 == 0 && height % 2 == 0) {
    HalveEven(pixels, width, out);
  } else {
    HalveAny(pixels, width, height, out);
  }
  return out;
}

}  // namespace engine
