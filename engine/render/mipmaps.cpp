/*
 * Builds the next smaller level of an RGBA8 picture in two passes over one output buffer. The
 * first averages the block of source texels under each output texel, with a direct path for 2 x 2
 * blocks and an accumulator for the other shapes. The second gives colour to output texels whose
 * alpha came out as 0, reading their neighbours in that same output, so it has to run after the
 * first has finished.
 */
#include "engine/render/mipmaps.h"

#include <algorithm>

namespace engine {

namespace {

// Adds a half and lets the cast truncate, so 63.75 becomes 64. The cap comes before the cast
// because converting a float beyond the byte's range is undefined; `v` must not be negative.
inline uint8_t Round(float v) { return uint8_t(std::min(v + 0.5f, 255.0f)); }

// The mean of `n` texels, colours weighted by alpha (plain where all are clear).
struct Sum {
  // At most 3 x 3 texels are added, so a weighted sum stays within 9 * 255 * 255 = 585225.
  unsigned alpha = 0, weighted[3] = {0, 0, 0}, plain[3] = {0, 0, 0}, n = 0;
  void Add(const uint8_t* p) {
    const unsigned a = p[3];
    alpha += a;
    for (int c = 0; c < 3; ++c) {
      weighted[c] += p[c] * a;
      plain[c] += p[c];
    }
    ++n;
  }
  void Write(uint8_t* o) const {
    const float perAlpha = alpha ? 1.0f / float(alpha) : 0.0f, perTexel = 1.0f / float(n);
    for (int c = 0; c < 3; ++c)
      o[c] = alpha ? Round(float(weighted[c]) * perAlpha) : Round(float(plain[c]) * perTexel);
    o[3] = Round(float(alpha) * perTexel);
  }
};

void Halve(const uint8_t* __restrict in, int width, int height, int ow, int oh,
           uint8_t* __restrict out) {
  // How many source texels an output texel covers along one axis. A width of 5 gives 2 outputs:
  // the first covers columns 0 and 1, the second 2, 3 and 4. A side of 1 covers just itself, which
  // keeps the reads inside the picture.
  auto span = [](int i, int below, int above) {
    return above == 1 ? 1 : (i == below - 1 && above > 2 * below ? 3 : 2);
  };
  const size_t stride = size_t(width) * 4;
  for (int y = 0; y < oh; ++y) {
    const int rows = span(y, oh, height);
    const uint8_t* top = in + size_t(height == 1 ? 0 : 2 * y) * stride;
    uint8_t* o = out + size_t(y) * size_t(ow) * 4;
    for (int x = 0; x < ow; ++x, o += 4) {
      const int cols = span(x, ow, width);
      const uint8_t* first = top + size_t(width == 1 ? 0 : 2 * x) * 4;
      if (rows == 2 && cols == 2) {
        const uint8_t *a = first, *b = first + 4, *c = first + stride, *d = c + 4;
        const unsigned alpha = a[3] + b[3] + c[3] + d[3];
        const float perAlpha = alpha ? 1.0f / float(alpha) : 0.0f;
        for (int k = 0; k < 3; ++k) {
          // One opaque red texel among three clear white ones gives red 255 * 255 / 255 = 255 and
          // green 0, with alpha (255 + 2) >> 2 = 64: the red is thinner but not paler.
          const unsigned weighted = a[k] * a[3] + b[k] * b[3] + c[k] * c[3] + d[k] * d[3];
          o[k] = alpha ? Round(float(weighted) * perAlpha)
                       : uint8_t((a[k] + b[k] + c[k] + d[k] + 2) >> 2);
        }
        o[3] = uint8_t((alpha + 2) >> 2);
        continue;
      }
      Sum s;
      for (int r = 0; r < rows; ++r)
        for (int k = 0; k < cols; ++k) s.Add(first + size_t(r) * stride + size_t(k) * 4);
      s.Write(o);
    }
  }
}

// Clear texels take the colour of the neighbours that have some alpha, weighted by it.
void Bleed(uint8_t* px, int w, int h) {
  // Which rows have a texel with some alpha: a clear texel away from them has nothing to take.
  std::vector<uint8_t> inked(size_t(h), 0);
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = px + size_t(y) * size_t(w) * 4;
    for (int x = 0; x < w && !inked[size_t(y)]; ++x) inked[size_t(y)] = row[x * 4 + 3] != 0;
  }
  for (int y = 0; y < h; ++y) {
    if (!inked[size_t(y)] && !(y > 0 && inked[size_t(y - 1)]) &&
        !(y + 1 < h && inked[size_t(y + 1)]))
      continue;
    for (int x = 0; x < w; ++x) {
      uint8_t* o = px + (size_t(y) * size_t(w) + size_t(x)) * 4;
      if (o[3] != 0) continue;
      unsigned alpha = 0, weighted[3] = {0, 0, 0};
      for (int j = std::max(y - 1, 0); j <= std::min(y + 1, h - 1); ++j) {
        const uint8_t* row = px + size_t(j) * size_t(w) * 4;
        for (int i = std::max(x - 1, 0); i <= std::min(x + 1, w - 1); ++i) {
          const uint8_t* p = row + size_t(i) * 4;
          alpha += p[3];
          for (int c = 0; c < 3; ++c) weighted[c] += p[c] * p[3];
        }
      }
      if (alpha == 0) continue;
      const float perAlpha = 1.0f / float(alpha);
      // Alpha stays 0, so a texel filled here still has no weight for the ones visited later, and
      // working in place gives the same result in any order.
      for (int c = 0; c < 3; ++c) o[c] = Round(float(weighted[c]) * perAlpha);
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
  // `rgba` must not point into `out`: the resize may move the buffer, and Halve relies on the two
  // not overlapping.
  out.resize(size_t(outWidth) * size_t(outHeight) * 4);
  Halve(rgba, width, height, outWidth, outHeight, out.data());
  Bleed(out.data(), outWidth, outHeight);
}

}  // namespace engine
