#include "game/stage/dumbbell.h"

// Placeholder bodies: the dumbbells' behaviour is being written.

namespace game {

void Dumbbell::ChangeAnim(float) {}
void Dumbbell::StartGetAct() {
  m_isActive = false;
  gameObject().SetActive(false);
}
void Dumbbell::_Reset() {
  m_isActive = true;
  gameObject().SetActive(true);
}
void Dumbbell::Awake() { _Reset(); }

void DumbbellGenerator::Init(int) {}
void DumbbellGenerator::SetColor(const engine::Color&) {}
void DumbbellGenerator::ChangeAct(const engine::Color&, float) {}
engine::Color DumbbellGenerator::GetColor() const { return engine::Color::White(); }
void DumbbellGenerator::Awake() {}
void DumbbellGenerator::Update() {}
void DumbbellGenerator::Generate(int) {}
std::vector<engine::Vector3> DumbbellGenerator::GeneratePos(int, int, int) { return {}; }

}  // namespace game
