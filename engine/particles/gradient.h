#pragma once
// A colour that changes along 0..1: colour keys and alpha keys, each interpolated linearly and
// held at the ends. An empty gradient is opaque white.

#include <vector>

#include "engine/math/math.h"

namespace engine {

class Gradient {
 public:
  struct ColorKey {
    float time;
    Color color;  // alpha ignored
  };
  struct AlphaKey {
    float time;
    float alpha;
  };

  Gradient() = default;
  Gradient(std::vector<ColorKey> colors, std::vector<AlphaKey> alphas);
  // From one colour to another, alpha included.
  static Gradient Between(const Color& from, const Color& to);

  Color Evaluate(float t) const;
  bool empty() const { return colors_.empty() && alphas_.empty(); }

 private:
  std::vector<ColorKey> colors_;  // sorted by time
  std::vector<AlphaKey> alphas_;
};

}  // namespace engine
