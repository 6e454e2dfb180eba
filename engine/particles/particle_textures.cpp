/*
 * Turns alpha functions over a square into shared textures and wraps a texture in a see-through
 * material. Each shape getter runs Make on its first call and keeps the result in a function-local
 * static, so later calls return the same object and a change to it shows for all its users.
 */
#include "engine/particles/particle_textures.h"

#include <cmath>
#include <vector>

namespace engine {

namespace {

constexpr int kSize = 64;

// Alpha from a function of the position in [-1, 1]^2; white everywhere. Painted when a particle
// first draws with it.
std::shared_ptr<Texture2D> Make(float (*alpha)(float, float)) {
  // The painter can run after Make has returned, so it captures the function pointer by value.
  auto t = Texture2D::Painted(kSize, kSize, [alpha](Texture2D& tex) {
    std::vector<uint8_t>& px = tex.pixels();
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        // Samples texel centres: x = 0 gives -0.984375 and x = 63 gives 0.984375, so shapes stay
        // symmetric and u never reaches 1 in size.
        float u = (float(x) + 0.5f) / kSize * 2.0f - 1.0f;
        float v = (float(y) + 0.5f) / kSize * 2.0f - 1.0f;
        px[(size_t(y) * kSize + x) * 4 + 3] = ColorByte(alpha(u, v));
      }
    }
  });
  t->repeat = false;
  return t;
}

// The edges must differ, or this divides by zero. Spark's narrowing ray width stays above zero
// because samples stop short of the tips.
float Smooth(float edge0, float edge1, float x) {
  float t = math::Clamp01((x - edge0) / (edge1 - edge0));
  return t * t * (3.0f - 2.0f * t);
}

}  // namespace

std::shared_ptr<Texture2D> ParticleTextures::SoftDot() {
  static const auto t = Make([](float u, float v) {
    float r = std::sqrt(u * u + v * v);
    float a = 1.0f - Smooth(0.0f, 1.0f, r);
    // Squaring tightens the glow: r = 0.5 gives a = 0.5 and alpha 0.3. At the centre the value is
    // 1.2, above full.
    return a * a * 1.2f;
  });
  return t;
}

std::shared_ptr<Texture2D> ParticleTextures::Spark() {
  static const auto t = Make([](float u, float v) {
    float r = std::sqrt(u * u + v * v);
    float core = 1.0f - Smooth(0.0f, 0.35f, r);
    // Two thin crossed rays that taper toward the tips.
    float rayX = (1.0f - Smooth(0.0f, 0.12f * (1.0f - std::fabs(u)), std::fabs(v))) *
                 (1.0f - Smooth(0.6f, 1.0f, std::fabs(u)));
    float rayY = (1.0f - Smooth(0.0f, 0.12f * (1.0f - std::fabs(v)), std::fabs(u))) *
                 (1.0f - Smooth(0.6f, 1.0f, std::fabs(v)));
    return std::max(core, std::max(rayX, rayY));
  });
  return t;
}

std::shared_ptr<Texture2D> ParticleTextures::Square() {
  static const auto t = Make([](float u, float v) {
    float d = std::max(std::fabs(u), std::fabs(v));
    return 1.0f - Smooth(0.82f, 0.98f, d);
  });
  return t;
}

std::shared_ptr<Texture2D> ParticleTextures::Ring() {
  static const auto t = Make([](float u, float v) {
    float r = std::sqrt(u * u + v * v);
    // Peaks at r = 0.82 and reaches zero at 0.70 and 0.94, inside the quad's edge.
    return 1.0f - Smooth(0.0f, 0.12f, std::fabs(r - 0.82f));
  });
  return t;
}

std::shared_ptr<Material> ParticleTextures::MaterialFor(std::shared_ptr<Texture2D> texture,
                                                        const char* name) {
  auto m = Material::Create(Color::White(), name);
  m->mainTexture = std::move(texture);
  m->unlit = true;
  m->transparent = true;
  return m;
}

}  // namespace engine
