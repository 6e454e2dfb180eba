/*
 * Samples colour and alpha from separate key lists, whose times need not match. The constructor
 * sorts both, since Sample stops at the first key at or past t; Evaluate runs Sample on each and
 * joins the results.
 */
#include "engine/particles/gradient.h"

#include <algorithm>

#include "engine/math/small_sort.h"

namespace engine {

Gradient::Gradient(std::vector<ColorKey> colors, std::vector<AlphaKey> alphas)
    : colors_(std::move(colors)), alphas_(std::move(alphas)) {
  SmallStableSort(colors_, [](const ColorKey& a, const ColorKey& b) { return a.time < b.time; });
  SmallStableSort(alphas_, [](const AlphaKey& a, const AlphaKey& b) { return a.time < b.time; });
}

Gradient Gradient::Between(const Color& from, const Color& to) {
  // Alpha gets its own keys because Evaluate discards the alpha of colour keys.
  return Gradient({{0.0f, from}, {1.0f, to}}, {{0.0f, from.a}, {1.0f, to.a}});
}

namespace {

template <typename Key, typename Value, typename Get, typename Mix>
Value Sample(const std::vector<Key>& keys, float t, Value fallback, Get get, Mix mix) {
  if (keys.empty()) return fallback;
  if (t <= keys.front().time) return get(keys.front());
  if (t >= keys.back().time) return get(keys.back());
  for (size_t i = 1; i < keys.size(); ++i) {
    if (t <= keys[i].time) {
      float span = keys[i].time - keys[i - 1].time;
      // Keys at 0.2 and 0.6 with t = 0.3 give u = 0.1 / 0.4 = 0.25.
      float u = span > 0.0f ? (t - keys[i - 1].time) / span : 1.0f;
      return mix(get(keys[i - 1]), get(keys[i]), u);
    }
  }
  return get(keys.back());
}

}  // namespace

Color Gradient::Evaluate(float t) const {
  Color c = Sample(
      colors_, t, Color::White(), [](const ColorKey& k) { return k.color; },
      [](const Color& a, const Color& b, float u) { return Lerp(a, b, u); });
  // With no alpha keys, the fallback of 1 makes the result opaque, whatever alpha the colour keys
  // hold.
  c.a = Sample(
      alphas_, t, 1.0f, [](const AlphaKey& k) { return k.alpha; },
      [](float a, float b, float u) { return a + (b - a) * u; });
  return c;
}

}  // namespace engine
