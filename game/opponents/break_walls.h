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
  // A wall that breaks stands within reach of the target: it breaks in the row's next step (one
  // wall a step). The flying boss waits on this before it lands.
  bool HasWallToBreak() const;

  void Awake() override;
  void Update() override;

 private:
  static constexpr int UNSET_BOSS_LEVEL = 9999;
  static constexpr int UNSET_PLAYER_LEVEL = -1;

  // Where wall `index` stands: its own transform, or the place the row gave it when its
  // animator is missing.
  engine::Vector3 WallPosition(int index) const;
  int WallCount() const { return static_cast<int>(m_wallAnim.size()); }
  void Missing(const char* what, unsigned bit) const;

  int m_currentBreakWall = 0;
  int m_bossLevel = UNSET_BOSS_LEVEL;
  int m_playerLevel = UNSET_PLAYER_LEVEL;
  mutable unsigned reportedMissing_ = 0;  // each missing reference is logged once
};

// A wall's two-digit number, and the part of the wall that the last wall of the row hides.
class BreakWallNum : public engine::Behaviour {
 public:
  // Design time.
  engine::Ref<SpriteListDisplay> m_spriteListDisplay0;  // ones
  engine::Ref<SpriteListDisplay> m_spriteListDisplay1;  // tens
  engine::Ref<engine::GameObject> m_lastWall;

  // Ones digit: num mod 10; tens digit: (num mod 100) div 10.
  void SetNum(int num);
  // Shows or hides m_lastWall.
  void SetActive(bool active);

 private:
  bool missingDigitLogged_ = false;
  bool missingPartLogged_ = false;
};

// Beside a wall's trigger collider: anything entering it starts the wall's break.
class BreakWall : public engine::Behaviour {
 public:
  engine::Ref<engine::Animator> m_anim;  // design time

  void OnTriggerEnter(engine::Collider& other) override;

 private:
  bool missingLogged_ = false;
};

}  // namespace game
