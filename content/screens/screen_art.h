#pragma once
// Pictures for the overlays: rounded panels and buttons, banners with outlined text, text with a
// gradient fill. Straight (not premultiplied) alpha, composited "over"; every edge is
// anti-aliased. The sprites below are painted the first time they are drawn (Texture2D::Painted):
// a run that never shows them, headless or never reaching the result, never draws them.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace content {

class Picture {
 public:
  Picture(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }

  // A rounded rectangle (texels, y up) filled with a vertical gradient from `top` to `bottom`.
  void FillRoundedRect(const engine::Rect& r, float radius, const engine::Color& top,
                       const engine::Color& bottom);
  // `text` centred on `center`, filled with a vertical gradient, with an outline `outline`
  // texels wide (0: none) and a drop shadow `shadow` texels down (0: none).
  void DrawText(const std::string& text, float pixelHeight, const engine::Vector2& center,
                const engine::Color& top, const engine::Color& bottom,
                const engine::Color& outlineColor, float outline, float shadow);

  // Copies the picture into `texture`, which has the picture's size.
  void CopyTo(engine::Texture2D& texture) const;

 private:
  int width_, height_;
  std::vector<engine::Color> pixels_;  // rows bottom-up
};

// A sprite of a `width` x `height` picture that `draw` paints when the sprite is first drawn.
std::shared_ptr<engine::Sprite> PaintedSprite(int width, int height,
                                              std::function<void(Picture&)> draw);

// A button face: a white rounded top over a grey lip (tinted by the image's colour).
std::shared_ptr<engine::Sprite> ButtonSprite(int width, int height);
// A banner: a ribbon in `fill` shades with `text` on it in white with a dark outline.
std::shared_ptr<engine::Sprite> BannerSprite(const std::string& text, int width, int height,
                                             const engine::Color& fillTop,
                                             const engine::Color& fillBottom,
                                             const engine::Color& edge);
// Big outlined text with a gradient, as a sprite of its own size.
std::shared_ptr<engine::Sprite> TitleSprite(const std::string& text, float pixelHeight,
                                            const engine::Color& top, const engine::Color& bottom,
                                            const engine::Color& outline);

}  // namespace content
