#pragma once
// The follow camera rig. A placeholder until the rig itself is built: the game flow only hands
// out a reference to it.

#include "engine/engine.h"

namespace game {

class CameraMain : public engine::Behaviour {};

}  // namespace game
