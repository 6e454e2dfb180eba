// Paints the browser build's icons from the game's own art: the title's dumbbell over the loading
// screen's sky, with "Dash" in the look of the game's name under it.
//   icon-192.png, icon-512.png   a rounded tile, transparent outside it ("any" purpose)
//   icon-maskable-512.png        the sky to every edge, the art inside the middle 80 %, which a
//                                launcher's mask (a circle, a squircle) never cuts into
// usage: paint_icons FOLDER           writes the three into FOLDER (scripts/paint-icons, which
//                                     then makes the files smaller without changing a pixel)
//        paint_icons --check FOLDER   whether the PNGs in FOLDER have the very pixels it paints

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "content/screens/screen_art.h"
#include "content/screens/screens.h"
#include "engine/render/png.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace {

using engine::Color;

// The loading screen's colour (web/index.html) at the bottom, lighter toward the top.
const Color kSkyTop(0.84f, 0.93f, 1.0f), kSkyBottom(0.612f, 0.788f, 0.937f);  // #9cc9ef

// RGBA8, rows bottom-up, `size` texels square; `maskable` fills every edge and keeps the art in
// the mask's safe zone, the circle of 40 % of the size around the middle.
std::vector<uint8_t> PaintIcon(int size, bool maskable) {
  content::Picture p(size, size);
  const float s = float(size);
  p.FillRoundedRect({0, 0, s, s}, maskable ? 0.0f : s * 0.2f, kSkyTop, kSkyBottom);
  const float art = maskable ? 0.6f : 0.84f;
  const float scale = s * art / content::kDumbbellArt.x;
  const float dumbbellY = s * (maskable ? 0.5f : 0.47f);
  content::PaintDumbbell(p, {(s - content::kDumbbellArt.x * scale) * 0.5f, dumbbellY}, scale);
  content::PaintNameText(p, "Dash", s * art * 0.4f, {s * 0.5f, s * (maskable ? 0.37f : 0.3f)});
  engine::Texture2D texture(size, size);
  p.CopyTo(texture);
  return texture.pixels();
}

// How far the checked-in icons may be from the painting: scripts/paint-icons keeps them to 256
// colours (a palette: under half the bytes, and nothing an eye can tell), so a texel
// may differ by a few steps and one now and then by more; the art changed shows far beyond that.
constexpr int kMostTexelDifference = 32;     // of 255, on any channel
constexpr double kMostMeanDifference = 1.0;  // of 255, over every channel of every texel

// Why the PNG at `path` does not hold `rgba` (rows bottom-up), or empty when it does. Colours
// count as much as they show: under full transparency not at all (an optimiser may change them).
std::string Differs(const std::string& path, int size, const std::vector<uint8_t>& rgba) {
  int w = 0, h = 0, channels = 0;
  stbi_uc* read = stbi_load(path.c_str(), &w, &h, &channels, 4);
  if (!read) return std::string("it cannot be read: ") + stbi_failure_reason();
  std::string why;
  if (w != size || h != size) {
    why = "it is " + std::to_string(w) + " x " + std::to_string(h);
  } else {
    double total = 0.0;
    for (int y = 0; y < size && why.empty(); ++y) {
      for (int x = 0; x < size; ++x) {
        const uint8_t* a = read + (size_t(y) * size + x) * 4;  // rows top-down
        const uint8_t* b = rgba.data() + (size_t(size - 1 - y) * size + x) * 4;
        int most = std::abs(a[3] - b[3]);
        total += most;
        // Colours as they show over a background: a faint texel's colour shows little.
        for (int c = 0; c < 3; ++c) {
          const int d = std::abs(a[c] * a[3] - b[c] * b[3]) / 255;
          most = std::max(most, d);
          total += d;
        }
        if (most > kMostTexelDifference) {
          why = "its pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") differs by " +
                std::to_string(most);
          break;
        }
      }
    }
    const double mean = total / (double(size) * size * 4);
    if (why.empty() && mean > kMostMeanDifference)
      why = "its pixels differ by " + std::to_string(mean) + " on average";
  }
  stbi_image_free(read);
  return why;
}

}  // namespace

int main(int argc, char** argv) {
  const bool check = argc == 3 && std::string(argv[1]) == "--check";
  if (argc != 2 && !check) {
    std::fprintf(stderr, "usage: paint_icons [--check] FOLDER\n");
    return 2;
  }
  const std::string folder = argv[argc - 1];
  const struct {
    const char* name;
    int size;
    bool maskable;
  } icons[] = {{"icon-192.png", 192, false},
               {"icon-512.png", 512, false},
               {"icon-maskable-512.png", 512, true}};
  int status = 0;
  for (const auto& icon : icons) {
    const std::string path = folder + "/" + icon.name;
    const std::vector<uint8_t> rgba = PaintIcon(icon.size, icon.maskable);
    if (check) {
      std::string why = Differs(path, icon.size, rgba);
      if (!why.empty()) {
        std::fprintf(stderr,
                     "paint_icons: %s is not what the art paints now (%s): run "
                     "scripts/paint-icons\n",
                     path.c_str(), why.c_str());
        status = 1;
      }
      continue;
    }
    std::string error;
    if (!engine::WritePng(path, icon.size, icon.size, rgba, &error)) {
      std::fprintf(stderr, "paint_icons: %s cannot be written: %s\n", path.c_str(), error.c_str());
      return 1;
    }
  }
  return status;
}
