#pragma once
// The stage: its slots, dumbbell clusters, enemies and boss. A placeholder until the stage is
// built: the game flow only hands out a reference to it.

#include "engine/engine.h"

namespace game {

class Stage : public engine::Behaviour {};

}  // namespace game
