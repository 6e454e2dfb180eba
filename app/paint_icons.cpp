// Paints the browser build's icons from the game's own art: the title's dumbbell over the loading
// screen's sky, with "Dash" in the look of the game's name under it. Writes into FOLDER:
//   icon-192.png, icon-512.png   a rounded tile, transparent outside it ("any" purpose)
//   icon-maskable-512.png        the sky to every edge, the art inside the middle 80 %, which a
//                                launcher's mask (a circle, a squircle) never cuts into
// usage: paint_icons FOLDER      (scripts/paint-icons runs it into web/icons)

#include <cstdio>
#include <string>
#include <vector>

#include "content/screens/screen_art.h"
#include "content/screens/screens.h"
#include "engine/render/png.h"

namespace {

using engine::Color;

// The loading screen's colour (web/index.html) at the bottom, lighter toward the top.
const Color kSkyTop(0.84f, 0.93f, 1.0f), kSkyBottom(0.612f, 0.788f, 0.937f);  // #9cc9ef

// `size` texels square; `maskable` fills every edge and keeps the art in the mask's safe zone.
content::Picture PaintIcon(int size, bool maskable) {
  content::Picture p(size, size);
  const float s = float(size);
  p.FillRoundedRect({0, 0, s, s}, maskable ? 0.0f : s * 0.2f, kSkyTop, kSkyBottom);
  // The safe zone of a maskable icon is the circle of 40 % of its size around the middle.
  const float art = maskable ? 0.6f : 0.84f;
  const float scale = s * art / content::kDumbbellArt.x;
  const float dumbbellY = s * (maskable ? 0.5f : 0.47f);
  content::PaintDumbbell(p, {(s - content::kDumbbellArt.x * scale) * 0.5f, dumbbellY}, scale);
  content::PaintNameText(p, "Dash", s * art * 0.4f, {s * 0.5f, s * (maskable ? 0.37f : 0.3f)});
  return p;
}

bool Write(const content::Picture& p, const std::string& path) {
  engine::Texture2D texture(p.width(), p.height());
  p.CopyTo(texture);
  std::string error;
  if (!engine::WritePng(path, p.width(), p.height(), texture.pixels(), &error)) {
    std::fprintf(stderr, "paint_icons: %s cannot be written: %s\n", path.c_str(), error.c_str());
    return false;
  }
  std::printf("%s\n", path.c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: paint_icons FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  const struct {
    const char* name;
    int size;
    bool maskable;
  } icons[] = {{"icon-192.png", 192, false},
               {"icon-512.png", 512, false},
               {"icon-maskable-512.png", 512, true}};
  for (const auto& icon : icons) {
    if (!Write(PaintIcon(icon.size, icon.maskable), folder + "/" + icon.name)) return 1;
  }
  return 0;
}
