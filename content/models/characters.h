#pragma once
// The game's characters, built on the humanoid rig (see humanoid.h):
// - the player's body models 0, 1 and 2: slim, athletic and very muscular, each step with a
//   bigger chest, broader shoulders and thicker arms, all skinned in the one body material whose
//   colour shows the level;
// - the enemy: a stocky bald brawler with angry brows and black trunks, skinned in a material of
//   its own (each copy gets a fresh one) for its colour;
// - the boss: bigger than anyone, dark crimson, horned, with spiked shoulder pads, a gold belt
//   and glowing eyes.
// Every model carries an Animator with the humanoid clips and an AnimController beside it, a
// blob shadow under its hips and a badge target above its head.

#include <memory>

#include "content/models/humanoid.h"

namespace content {

constexpr int kPlayerModelCount = 3;

// Body model `type` (0 slim, 1 athletic, 2 very muscular; others are clamped) in the shared
// body material `skin`.
HumanoidModel BuildPlayerModel(int type, engine::Transform* parent,
                               std::shared_ptr<engine::Material> skin);

// An enemy; `skin` null makes a fresh material for this copy.
HumanoidModel BuildEnemyModel(engine::Transform* parent,
                              std::shared_ptr<engine::Material> skin = nullptr);

HumanoidModel BuildBossModel(engine::Transform* parent);

// The shapes, for tools and tests.
BodyShape PlayerBodyShape(int type);
BodyShape EnemyBodyShape();
BodyShape BossBodyShape();

}  // namespace content
