#include "game/opponents/break_walls.h"

// Placeholder bodies: the wall row's behaviour is being written.

namespace game {

int BreakWalls::BreakWallCount() const { return 0; }
engine::Vector3 BreakWalls::BlowTargetPos() const { return transform().position(); }
void BreakWalls::Awake() {}
void BreakWalls::Update() {}

void BreakWallNum::SetNum(int) {}
void BreakWallNum::SetActive(bool) {}

void BreakWall::OnTriggerEnter(engine::Collider&) {}

}  // namespace game
