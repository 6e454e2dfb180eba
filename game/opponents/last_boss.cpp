#include "game/opponents/last_boss.h"

// Placeholder bodies: the boss's behaviour is being written.

namespace game {

const char* LastBoss::StateName(State s) {
  static const char* const kNames[] = {"none",           "Init",         "Wait",       "Battle",
                                       "BattleWait",     "BattleAttack", "BattleLose", "BattleBlow",
                                       "BattleBlowStop", "BattleAfter",  "BattleDraw", "SuccessAct",
                                       "Goal",           "MAX"};
  int v = static_cast<int>(s);
  return (v >= 0 && v <= static_cast<int>(State::MAX)) ? kNames[v] : "?";
}

void LastBoss::_Reset(int level) {
  if (level > 0) m_level = level;
}
void LastBoss::EnterBattle(int) {}
void LastBoss::ChangeState(State state) { m_state = state; }
engine::Vector3 LastBoss::MovePos() const {
  engine::Transform* t = m_moveTarget.get();
  return t ? t->position() : transform().position();
}
void LastBoss::_Update() {}
void LastBoss::Awake() {}
void LastBoss::Update() {}

void LastBossTrigger::OnTriggerEnter(engine::Collider&) {}

}  // namespace game
