#pragma once
// The game's scenes: "Boot" (start-up of the outside services) and "MainScene" (one attempt at
// the stage), plus the showcase of models when it exists.

#include "engine/core/runtime.h"

namespace content {

constexpr const char* kBootScene = "Boot";
constexpr const char* kMainScene = "MainScene";

void RegisterScenes(engine::Runtime& rt);

void BuildBootScene(engine::Runtime& rt);
void BuildMainScene(engine::Runtime& rt);

}  // namespace content
