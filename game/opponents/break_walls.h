#pragma once
// The row of numbered walls behind the boss. The row lays its walls out and numbers them from 11
// at creation, works out from the player's and the boss's levels how many break, tells the
// flying boss where to stop, and breaks each wall as the boss reaches it (animation, effect,
// sound), slowing the game at the last wall that breaks.

#include <vector>

#include "engine/animation/animator.h"
#include "engine/engine.h"
#include "game/screens/sprite_list_display.h"

namespace game {

class BreakWalls : public engine::Behaviour {
 public:
  static constexpr int FIRST_NUMBER = 11;  // the number on the first wall

  // Design time. Each wall is given by its animator (disabled until the wall breaks; enabling
  // it plays the break); each wall's object also carries a BreakWallNum.
  std::vector<engine::Ref<engine::Animator>> m_wallAnim;
  float m_wallSpace = 3.0f;                 // between neighbouring walls along the course
  engine::Ref<engine::Transform> m_target;  // the boss's root
  float m_wallOffset = 2.0f;

  // (player level - boss level + 1) / 2, clamped to 0 .. walls - 1; 0 while a level is unset.
  int BreakWallCount() const;
  void BossLevel(int value) { m_bossLevel = value; }
  void PlayerLevel(int value) { m_playerLevel = value; }
  // Where the knocked-back boss stops: m_wallOffset short of the first wall that stays whole.
  engine::Vector3 BlowTargetPos() const;
  // The index of the next wall to break.
  int CurrentBreakWall() const { return m_currentBreakWall; }

  void Awake() override;
  void Update() override;

 private:
  int m_currentBreakWall = 0;
  int m_bossLevel = 9999;
  int m_playerLevel = -1;
};

// A wall's two-digit number, and the part of the wall that the last wall of the row hides.
class BreakWallNum : public engine::Behaviour {
 public:
  // Design time.
  engine::Ref<SpriteListDisplay> m_spriteListDisplay0;  // ones
  engine::Ref<SpriteListDisplay> m_spriteListDisplay1;  // tens
  engine::Ref<engine::GameObject> m_lastWall;

  void SetNum(int num);
  void SetActive(bool active);
};

// Beside a wall's trigger collider: anything entering it starts the wall's break.
class BreakWall : public engine::Behaviour {
 public:
  engine::Ref<engine::Animator> m_anim;  // design time

  void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
