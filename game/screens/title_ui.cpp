/*
 * Puts the fade's alpha, clamped to 0..1, and the pointer blocking on one canvas group; only
 * SetAlpha reports a missing group.
 */
#include "game/screens/title_ui.h"

namespace game {

void TitleUi::Awake() {
  SetAlpha(m_StartFade ? 1.0f : 0.0f);
  ResetFade();
}

void TitleUi::SetAlpha(float a) {
  engine::CanvasGroup* g = m_fadeImage.get();
  if (!g) {
    ReportMissing("TitleUi: the overlay's canvas group is not set");
    return;
  }
  g->alpha = engine::math::Clamp01(a);
}

void TitleUi::SetBlocksPointer(bool blocks) {
  if (engine::CanvasGroup* g = m_fadeImage.get()) g->blocksRaycasts = blocks;
}

}  // namespace game
