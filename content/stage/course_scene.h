#pragma once
// The course of "MainScene", built from the course data: the ground and its low walls, the stage
// with its dumbbell clusters and enemies, the boss with its trigger zone and marked spot, the row
// of numbered walls, the player's character with its body models, and the follow camera. Level
// badges go on the in-game overlay `gameUi`.

#include "content/data.h"
#include "engine/engine.h"

namespace game {
class BreakWalls;
class CameraMain;
class LastBoss;
class Player;
class Stage;
}  // namespace game

namespace content {

struct Course {
  game::Stage* stage = nullptr;
  game::Player* player = nullptr;
  game::CameraMain* camera = nullptr;
  game::LastBoss* boss = nullptr;
  game::BreakWalls* walls = nullptr;
};

// Sets the execution orders the course relies on (before anything is created).
void SetCourseExecutionOrders(engine::Runtime& rt);

Course BuildCourse(const GameData& data, engine::Transform& gameUi);

}  // namespace content
