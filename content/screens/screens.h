#pragma once
// The overlays of the main scene.

#include "content/data.h"
#include "engine/engine.h"

namespace game {
class ResultUi;
class TitleUi;
}  // namespace game

namespace content {

class Picture;

// The result overlay (clear and failed sequences, Next and Retry) under `canvas`.
game::ResultUi* BuildResultOverlay(engine::Transform& canvas, const GameData& data);

// The title overlay's pictures and texts under `overlay` (the object with the title's canvas
// group); `onTap` is what a tap anywhere on it does.
void StyleTitleOverlay(engine::Transform& overlay, const GameData& data,
                       std::function<void()> onTap);

// Paints now the pictures the first frame shows (the game's name, the dumbbell over it, the
// digits of the badges and the walls), which are otherwise painted when first drawn. A run that
// draws calls it before it makes its window or WebGL context: a browser just started readies its
// GPU meanwhile, so the painting costs the first frame nothing there.
void PaintFirstFrameArt();

// The title's dumbbell, kDumbbellArt texels at `scale` 1, painted into `p` with its bottom-left
// corner at `at` (for the title, and for the browser build's icons).
constexpr engine::Vector2 kDumbbellArt{520.0f, 200.0f};
void PaintDumbbell(Picture& p, const engine::Vector2& at, float scale);
// `text` in the look of the game's name on the title (its gradient, ink outline and shadow).
void PaintNameText(Picture& p, const std::string& text, float pixelHeight,
                   const engine::Vector2& center);

}  // namespace content
