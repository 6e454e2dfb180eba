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
//   game --scene Showcase
//   game --scene ShowcaseModels --screenshot punch.png --at-frame 380

#include "engine/core/runtime.h"

namespace content {

constexpr const char* kShowcaseScene = "Showcase";
constexpr const char* kShowcaseModelsScene = "ShowcaseModels";

void RegisterShowcase(engine::Runtime& rt);
void BuildShowcaseScene(engine::Runtime& rt);
void BuildShowcaseModelsScene(engine::Runtime& rt);

}  // namespace content
