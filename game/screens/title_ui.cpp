#include "game/screens/title_ui.h"

namespace game {

void TitleUi::Awake() {
  SetAlpha(m_StartFade ? 1.0f : 0.0f);
  m_isFade = false;
  m_state = State::none;
  m_delay = 0.0f;
  m_count = 0.0f;
  m_fadeModeOut = false;
}

void TitleUi::SetAlpha(float a) {
  engine::CanvasGroup* g = m_fadeImage.get();
  if (!g) {
    engine::Log::Error("TitleUi: the overlay's canvas group is not set");
    return;
  }
  g->alpha = engine::math::Clamp01(a);
}

void TitleUi::SetBlocksPointer(bool blocks) {
  if (engine::CanvasGroup* g = m_fadeImage.get()) g->blocksRaycasts = blocks;
}

bool TitleUi::StartFadeIn(float fadeTime, float delay, std::function<void()> endCallback) {
  return StartFade(false, fadeTime, delay, std::move(endCallback));
}

bool TitleUi::StartFadeOut(float fadeTime, float delay, std::function<void()> endCallback) {
  return StartFade(true, fadeTime, delay, std::move(endCallback));
}

bool TitleUi::StartFade(bool fadeOut, float fadeTime, float delay,
                        std::function<void()> endCallback) {
  if (m_isFade) return false;
  SetBlocksPointer(false);
  m_fadeEndCallback = std::move(endCallback);
  m_isFade = true;
  float duration = (fadeTime >= 0.0f) ? fadeTime : m_fadeTime;  // also catches not-a-number
  m_delay = delay;
  m_time = duration;
  m_count = 0.0f;
  m_fadeModeOut = fadeOut;
  if (delay > 0.0f) {
    m_state = State::delay;
  } else {
    m_state = fadeOut ? State::FadeOut : State::FadeIn;
  }
  return true;
}

void TitleUi::SimpleFadeOut() {
  SetBlocksPointer(false);
  m_isFade = true;
  m_time = m_fadeTime;
  m_count = 0.0f;
  m_state = State::FadeOut;
  m_delay = 0.0f;
  m_fadeModeOut = true;
}

void TitleUi::Update() {
  if (!m_isFade) return;
  const float dt = engine::Time::deltaTime();
  auto progress = [this] { return m_time > 0.0f ? m_count / m_time : 1.0f; };
  switch (m_state) {
    case State::none:
      break;
    case State::delay:
      m_delay -= dt;
      if (m_delay < 0.0f) m_state = m_fadeModeOut ? State::FadeOut : State::FadeIn;
      break;
    case State::FadeIn:
      m_count += dt;
      SetAlpha(progress());
      if (m_count >= m_time) FadeEnd();
      break;
    case State::FadeOut:
      m_count += dt;
      SetAlpha(1.0f - progress());
      if (m_count >= m_time) FadeEnd();
      break;
    case State::FadeInEnd:
      SetBlocksPointer(true);
      m_isFade = false;
      break;
    case State::FadeOutEnd:
      m_isFade = false;
      break;
  }
}

void TitleUi::FadeEnd() {
  std::function<void()> callback = std::move(m_fadeEndCallback);
  m_fadeEndCallback = nullptr;
  if (callback) callback();
  m_count = 0.0f;
  m_state = m_fadeModeOut ? State::FadeOutEnd : State::FadeInEnd;
}

}  // namespace game
