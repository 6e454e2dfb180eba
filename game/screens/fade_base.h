#pragma once
// The fade mechanism shared by the screen cover (FadeMain) and the title overlay (TitleUi): an
// optional start delay, a timed ramp of an alpha up to 1 or down to 0 in scaled time, a callback at
// the end, and an end state that the next step closes.
//
// Both state enumerations number their states alike: 0 none, 1 delay, 2 the ramp up, 3 the ramp
// down, 4 the end of a ramp up, 5 the end of a ramp down; only their names differ (the cover's
// "fade-out" ramps up to opaque, the title's "fade-in" ramps up to visible).
//
// Derived supplies: `bool& RampsDown()` (its direction flag), `void SetAlpha(float)`,
// `void OnFadeStart()` and `void OnRampUpClosed()`. A SetAlpha whose picture is missing reports
// it with ReportMissing, which logs once, however many steps follow.

#include <functional>

#include "engine/engine.h"

namespace game {

template <typename Derived, typename StateT>
class FadeBase : public engine::Behaviour {
 public:
  using State = StateT;

  // Design time: the default duration, seconds.
  float m_fadeTime = 1.0f;

  State state() const { return m_state; }
  bool busy() const { return m_isFade; }

  void Update() override {
    if (!m_isFade) return;
    const float dt = engine::Time::deltaTime();
    switch (static_cast<int>(m_state)) {
      case kDelay:
        m_delay -= dt;
        if (m_delay < 0.0f) m_state = RampState(self().RampsDown());
        break;
      case kRampUp:
        m_count += dt;
        self().SetAlpha(Progress());
        if (m_count >= m_time) FadeEnd();
        break;
      case kRampDown:
        m_count += dt;
        self().SetAlpha(1.0f - Progress());
        if (m_count >= m_time) FadeEnd();
        break;
      case kRampUpEnd:
        self().OnRampUpClosed();
        m_isFade = false;
        break;
      case kRampDownEnd:
        m_isFade = false;
        break;
      default:
        break;
    }
  }

 protected:
  enum : int {
    kNone = 0,
    kDelay = 1,
    kRampUp = 2,
    kRampDown = 3,
    kRampUpEnd = 4,
    kRampDownEnd = 5
  };

  static State RampState(bool down) { return static_cast<State>(down ? kRampDown : kRampUp); }

  // Back to the start: not busy, no fade since creation.
  void ResetFade() {
    m_isFade = false;
    m_state = static_cast<State>(kNone);
    m_delay = 0.0f;
    m_count = 0.0f;
    self().RampsDown() = false;
  }

  // A negative (or not-a-number) fadeTime takes the default duration; delay <= 0 starts at once.
  // False, with nothing changed, while busy.
  bool StartFade(bool down, float fadeTime, float delay, std::function<void()> endCallback) {
    if (m_isFade) return false;
    self().OnFadeStart();
    m_fadeEndCallback = std::move(endCallback);
    m_isFade = true;
    m_delay = delay;
    m_time = (fadeTime >= 0.0f) ? fadeTime : m_fadeTime;
    m_count = 0.0f;
    self().RampsDown() = down;
    m_state = delay > 0.0f ? static_cast<State>(kDelay) : RampState(down);
    return true;
  }

  // Starts a ramp now with the default duration, replacing whatever runs; the stored callback
  // stays and runs at the end of this ramp.
  void RestartRamp(bool down) {
    self().OnFadeStart();
    m_isFade = true;
    m_time = m_fadeTime;
    m_count = 0.0f;
    m_state = RampState(down);
    m_delay = 0.0f;
    self().RampsDown() = down;
  }

  // A missing design-time piece is a scene error: logged the first time, not on every step.
  void ReportMissing(const char* message) {
    if (reportedMissing_) return;
    reportedMissing_ = true;
    engine::Log::Error(message);
  }

  State m_state = static_cast<State>(kNone);
  std::function<void()> m_fadeEndCallback;
  bool m_isFade = false;
  float m_delay = 0.0f;
  float m_time = 0.0f;
  float m_count = 0.0f;

 private:
  bool reportedMissing_ = false;
  Derived& self() { return static_cast<Derived&>(*this); }
  // A zero-length ramp is at its end at once (and never divides by zero).
  float Progress() const { return m_time > 0.0f ? m_count / m_time : 1.0f; }

  // The callback runs before the end state is entered, so it still reads "not ended".
  void FadeEnd() {
    std::function<void()> callback = std::move(m_fadeEndCallback);
    m_fadeEndCallback = nullptr;
    if (callback) callback();
    m_count = 0.0f;
    m_state = static_cast<State>(self().RampsDown() ? kRampDownEnd : kRampUpEnd);
  }
};

}  // namespace game
