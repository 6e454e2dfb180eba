#pragma once
// The debug panel of "MainScene": its widget templates (the DebugParam asset), its canvas with
// the background that dims the game while it is open, and the options page bound to the course.

#include <memory>

#include "content/stage/course_scene.h"
#include "engine/engine.h"

namespace game {
class DebugOption;
class DebugParam;
}  // namespace game

namespace content {

// The templates of every kind of element, made once and kept for the whole run.
std::shared_ptr<game::DebugParam> DebugParamAsset();

// The panel's canvas (layer `sortingOrder`), kept inside the safe area, with its page bound to
// the course's stage, player and camera and to the player's parameters.
game::DebugOption& BuildDebugPanel(const Course& course, int sortingOrder);

}  // namespace content
