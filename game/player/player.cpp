#include "game/player/player.h"

#include "game/opponents/last_boss.h"

// Placeholder bodies: the character's behaviour is being written.

namespace game {

const char* Player::StateName(State s) {
  static const char* const kNames[] = {"none",
                                       "Init",
                                       "Move",
                                       "Battle",
                                       "BattleAttack",
                                       "BattleLose",
                                       "BattleDraw",
                                       "BossBattleMove",
                                       "BossBattleRot",
                                       "BossBattleAttack",
                                       "BossBattleLose",
                                       "BossBattleDraw",
                                       "BossBattleAfter",
                                       "Success",
                                       "Goal",
                                       "MAX"};
  int v = static_cast<int>(s);
  return (v >= 0 && v <= static_cast<int>(State::MAX)) ? kNames[v] : "?";
}

void Player::_Reset() { m_level = 1; }
void Player::_Update() {}
void Player::SetLevel(int level) { m_level = level; }
void Player::ChangeState(State state) { m_state = state; }
void Player::TriggerLastBoss(game::LastBoss* boss) { m_lastBoss = boss; }
void Player::Awake() {}
void Player::Update() {}
void Player::FixedUpdate() {}
void Player::OnTriggerEnter(engine::Collider&) {}

}  // namespace game
