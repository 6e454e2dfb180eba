#include "game/opponents/enemy.h"

#include "game/player/player.h"

// Placeholder bodies: the enemy's behaviour is being written.

namespace game {

const char* Enemy::StateName(State s) {
  static const char* const kNames[] = {"none",         "Init",       "Move",       "Battle",
                                       "BattleAttack", "BattleLose", "BattleDraw", "Success",
                                       "Goal",         "MAX"};
  int v = static_cast<int>(s);
  return (v >= 0 && v <= static_cast<int>(State::MAX)) ? kNames[v] : "?";
}

void Enemy::_Reset(int level) {
  if (level >= 0) m_EnemyParam.level = level;
}
engine::Color Enemy::GetColor() const { return engine::Color::White(); }
void Enemy::SetColor(const engine::Color&) {}
void Enemy::BattleTarget(game::Player* player) { m_battleTarget = player; }
void Enemy::ChangeState(State state) { m_state = state; }
void Enemy::_Update() {}
void Enemy::Awake() {}
void Enemy::Update() {}

}  // namespace game
