#pragma once
// The course's props: the dumbbell pickup and the breakable numbered wall.

#include <memory>

#include "engine/animation/animator.h"
#include "engine/engine.h"
#include "game/screens/sprite_list_display.h"

namespace content {

// A dumbbell lying on the ground: a steel bar with a weight at each end, across the course (x).
struct DumbbellModel {
  engine::GameObject* root = nullptr;
  engine::Transform* animTarget = nullptr;   // hops and spins the visual; at rest on the ground
  engine::MeshRenderer* renderer = nullptr;  // both weights, in the material passed in
};

// `material` colours the weights (a generator's dumbbells share theirs).
DumbbellModel BuildDumbbell(engine::Transform* parent, std::shared_ptr<engine::Material> material);

// A wall across the course made of blocks, numbered on the face toward the oncoming boss (-z).
// Its animator is disabled until the wall breaks; enabling it plays "Break": the blocks fly
// apart away from -z, tumble, drop and shrink away, the digits riding on their blocks.
struct BreakWallModel {
  engine::GameObject* root = nullptr;
  engine::Animator* animator = nullptr;
  game::SpriteListDisplay* onesDigit = nullptr;  // digit sprites 0-9 and the blank
  game::SpriteListDisplay* tensDigit = nullptr;
  engine::GameObject* lastWall = nullptr;  // the strip toward the next wall; the last one hides it
};

constexpr float kWallWidth = 7.6f;
constexpr float kWallHeight = 3.2f;
constexpr float kWallThickness = 0.5f;

BreakWallModel BuildBreakWall(engine::Transform* parent);

// Shared by every wall.
std::shared_ptr<const engine::AnimatorController> WallController();

}  // namespace content
