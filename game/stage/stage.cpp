#include "game/stage/stage.h"

// Placeholder bodies: the stage's behaviour is being written.

namespace game {

void DebugId::SetActive(bool active) { gameObject().SetActive(active); }
void DebugId::SetId(int id) { SetText(engine::Format(ID_FMT, id)); }
void DebugId::SetText(const std::string& str) {
  if (engine::TextMesh* t = m_text.get()) t->text = str;
}
void DebugId::Awake() { SetActive(false); }

void Stage::GenerateStage() {}
Stage::GenerateData* Stage::GetGenerateData(int) { return nullptr; }
void Stage::DumbbellSetColor(const engine::Color&, float) {}
void Stage::DumbbellSetColorImmediate(const engine::Color&) {}
void Stage::CreateDebugId() {}
void Stage::ShowDebugId(bool isShow) { m_isShowDebug = isShow; }
void Stage::Start() {}

}  // namespace game
