#pragma once
// "Showcase": every character in every clip, on a stand of steps, one row per clip and one column
// per model (the player's slim, athletic and very muscular bodies, the enemy, the boss). Clips
// that play once are replayed every few seconds. In front, a player walks from side to side with
// its level badge over it, the front row's badges pop as their levels change, dumbbells hop and
// the numbered wall at the top breaks again and again.
//
// "ShowcaseModels": the five models up close, turned a little to the side, playing the clips in
// turn, three seconds each (Idle from 0 s, Move from 3 s, Attack_1 from 6 s, Death from 9 s, Happy
// from 12 s, BlowStart from 15 s, BlowLoop from 18 s, BlowEnd from 21 s).
//
// "ShowcaseFields": the canvas's scroll view holding a button and a column of number fields. A
// drag scrolls it, the wheel too; tapping a field edits it (in the browser through the page's
// own input, so a phone shows its keyboard). The trace's log lines tell where each field lies on
// the screen ("Field F0 at x y width height"), every change ("Field F0 changed to 12.5"), every
// end of an edit ("Field F0 ended at 12.5") and the button's presses ("Button pressed").
//
//   game --scene Showcase
//   game --scene ShowcaseModels --screenshot punch.png --at-frame 380
//   index.html?scene=ShowcaseFields

#include "engine/core/runtime.h"

namespace content {

constexpr const char* kShowcaseScene = "Showcase";
constexpr const char* kShowcaseModelsScene = "ShowcaseModels";
constexpr const char* kShowcaseFieldsScene = "ShowcaseFields";

void RegisterShowcase(engine::Runtime& rt);
void BuildShowcaseScene(engine::Runtime& rt);
void BuildShowcaseModelsScene(engine::Runtime& rt);
void BuildShowcaseFieldsScene(engine::Runtime& rt);

}  // namespace content
