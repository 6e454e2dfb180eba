#pragma once
// The title overlay of the main scene. Its fade-in shows the title, its fade-out hides it; while
// it fades, and once hidden, it lets the pointer through. The game waits for the fade-out before
// play begins; a tap on the overlay starts it (SimpleFadeOut, wired by the scene).

#include <functional>

#include "engine/engine.h"
#include "game/screens/fade_base.h"

namespace game {

// Note: FadeIn and FadeOut stand in the other order than in FadeMain's states.
enum class TitleUiState : int32_t {
  none = 0,
  delay = 1,
  FadeIn = 2,
  FadeOut = 3,
  FadeInEnd = 4,
  FadeOutEnd = 5,
};

class TitleUi : public FadeBase<TitleUi, TitleUiState> {
 public:
  using State = TitleUiState;

  // Design time.
  engine::Ref<engine::CanvasGroup> m_fadeImage;  // the group holding the whole overlay
  bool m_StartFade = false;                      // the title starts visible

  bool StartFadeIn(float fadeTime, float delay, std::function<void()> endCallback) {
    return StartFade(false, fadeTime, delay, std::move(endCallback));
  }
  bool StartFadeOut(float fadeTime, float delay, std::function<void()> endCallback) {
    return StartFade(true, fadeTime, delay, std::move(endCallback));
  }
  // Hide the title now with the default duration, replacing any running fade (its callback stays
  // stored and runs at the end of this fade-out).
  void SimpleFadeOut() { RestartRamp(true); }
  bool EndedFadeIn() const { return m_state == State::FadeInEnd; }
  bool EndedFadeOut() const { return m_state == State::FadeOutEnd; }

  void Awake() override;

 private:
  friend class FadeBase<TitleUi, TitleUiState>;
  bool& RampsDown() { return m_fadeModeOut; }
  void SetAlpha(float a);
  // The overlay lets the pointer through while it fades, and catches it again once shown.
  void OnFadeStart() { SetBlocksPointer(false); }
  void OnRampUpClosed() { SetBlocksPointer(true); }
  void SetBlocksPointer(bool blocks);

  bool m_fadeModeOut = false;  // the running fade is a fade-out (toward hidden)
};

}  // namespace game
