#pragma once
// The title overlay of the main scene. Its fade-in shows the title, its fade-out hides it; while
// it fades, and once hidden, it lets the pointer through. The game waits for the fade-out before
// play begins; a tap on the overlay starts it (SimpleFadeOut, wired by the scene).

#include <functional>

#include "engine/engine.h"

namespace game {

class TitleUi : public engine::Behaviour {
 public:
  // Note: FadeIn and FadeOut stand in the other order than in FadeMain::State.
  enum class State : int32_t {
    none = 0,
    delay = 1,
    FadeIn = 2,
    FadeOut = 3,
    FadeInEnd = 4,
    FadeOutEnd = 5,
  };

  // Design time.
  engine::Ref<engine::CanvasGroup> m_fadeImage;  // the group holding the whole overlay
  bool m_StartFade = false;                      // the title starts visible
  float m_fadeTime = 1.0f;

  bool StartFadeIn(float fadeTime, float delay, std::function<void()> endCallback);
  bool StartFadeOut(float fadeTime, float delay, std::function<void()> endCallback);
  // Hide the title now with the default duration, replacing any running fade (its callback stays
  // stored and runs at the end of this fade-out).
  void SimpleFadeOut();
  bool EndedFadeIn() const { return m_state == State::FadeInEnd; }
  bool EndedFadeOut() const { return m_state == State::FadeOutEnd; }

  State state() const { return m_state; }
  bool busy() const { return m_isFade; }

  void Awake() override;
  void Update() override;

 private:
  bool StartFade(bool fadeOut, float fadeTime, float delay, std::function<void()> endCallback);
  void SetAlpha(float a);
  void SetBlocksPointer(bool blocks);
  void FadeEnd();

  State m_state = State::none;
  std::function<void()> m_fadeEndCallback;
  bool m_isFade = false;
  float m_delay = 0.0f;
  float m_time = 0.0f;
  float m_count = 0.0f;
  bool m_fadeModeOut = false;
};

}  // namespace game
