#include "game/screens/fade_main.h"

#include <cmath>

namespace game {

void FadeMain::Awake() {
  if (FadeMain* live = m_instance.get(); live && live != this) {
    engine::Destroy(gameObject());
    return;
  }
  m_instance = this;
  engine::DontDestroyOnLoad(gameObject());
  SetAlpha(m_StartFadeIn ? 1.0f : 0.0f);
  m_isFade = false;
  m_state = State::none;
  m_delay = 0.0f;
  m_count = 0.0f;
  m_fadeModeIn = false;
}

float FadeMain::alpha() const {
  const engine::Image* img = m_fadeImage.get();
  return img ? img->color.a : 0.0f;
}

void FadeMain::SetAlpha(float a) {
  engine::Image* img = m_fadeImage.get();
  if (!img) {
    engine::Log::Error("FadeMain: the cover image is not set");
    return;
  }
  img->color.a = engine::math::Clamp01(a);
}

bool FadeMain::StartFadeOut(float fadeTime, float delay, std::function<void()> endCallback) {
  return StartFade(false, fadeTime, delay, std::move(endCallback));
}

bool FadeMain::StartFadeIn(float fadeTime, float delay, std::function<void()> endCallback) {
  return StartFade(true, fadeTime, delay, std::move(endCallback));
}

bool FadeMain::StartFade(bool fadeIn, float fadeTime, float delay,
                         std::function<void()> endCallback) {
  if (m_isFade) return false;
  m_fadeEndCallback = std::move(endCallback);
  m_isFade = true;
  float duration = (fadeTime >= 0.0f) ? fadeTime : m_fadeTime;  // also catches not-a-number
  m_delay = delay;
  m_time = duration;
  m_count = 0.0f;
  m_fadeModeIn = fadeIn;
  if (delay > 0.0f) {
    m_state = State::delay;
  } else {
    m_state = fadeIn ? State::FadeIn : State::FadeOut;
  }
  return true;
}

void FadeMain::Update() {
  if (!m_isFade) return;
  const float dt = engine::Time::deltaTime();
  // A zero-length fade reaches its end at once (and never divides by zero).
  auto progress = [this] { return m_time > 0.0f ? m_count / m_time : 1.0f; };
  switch (m_state) {
    case State::none:
      break;
    case State::delay:
      m_delay -= dt;
      if (m_delay < 0.0f) m_state = m_fadeModeIn ? State::FadeIn : State::FadeOut;
      break;
    case State::FadeOut:
      m_count += dt;
      SetAlpha(progress());
      if (m_count >= m_time) FadeEnd();
      break;
    case State::FadeIn:
      m_count += dt;
      SetAlpha(1.0f - progress());
      if (m_count >= m_time) FadeEnd();
      break;
    case State::FadeOutEnd:
    case State::FadeInEnd:
      m_isFade = false;
      break;
  }
}

void FadeMain::FadeEnd() {
  std::function<void()> callback = std::move(m_fadeEndCallback);
  m_fadeEndCallback = nullptr;
  if (callback) callback();
  m_count = 0.0f;
  m_state = m_fadeModeIn ? State::FadeInEnd : State::FadeOutEnd;
}

}  // namespace game
