#pragma once
// The overlays of the main scene.

#include "content/data.h"
#include "engine/engine.h"

namespace game {
class ResultUi;
class TitleUi;
}  // namespace game

namespace content {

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

}  // namespace content
