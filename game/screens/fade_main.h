#pragma once
// The full-screen cover used for scene transitions. Its fade-out makes the cover opaque, its
// fade-in makes it transparent. The first one made lives for the whole process (kept alive
// across scene loads); the copy each reloaded scene brings destroys itself.

#include <functional>

#include "engine/engine.h"

namespace game {

class FadeMain : public engine::Behaviour {
 public:
  enum class State : int32_t {
    none = 0,
    delay = 1,
    FadeOut = 2,
    FadeIn = 3,
    FadeOutEnd = 4,
    FadeInEnd = 5,
  };

  static FadeMain* Instance() { return m_instance.get(); }

  // Design time.
  engine::Ref<engine::Image> m_fadeImage;  // only its alpha changes
  bool m_StartFadeIn = false;              // the cover starts opaque
  float m_fadeTime = 1.0f;                 // default duration, seconds

  // Start making the cover opaque / transparent. A negative (or not-a-number) fadeTime takes the
  // default duration; delay <= 0 starts at once. False, with nothing changed, while busy.
  bool StartFadeOut(float fadeTime, float delay, std::function<void()> endCallback);
  bool StartFadeIn(float fadeTime, float delay, std::function<void()> endCallback);
  bool EndedFadeOut() const { return m_state == State::FadeOutEnd; }
  bool EndedFadeIn() const { return m_state == State::FadeInEnd; }

  State state() const { return m_state; }
  bool busy() const { return m_isFade; }
  float alpha() const;

  void Awake() override;
  void Update() override;

 private:
  bool StartFade(bool fadeIn, float fadeTime, float delay, std::function<void()> endCallback);
  void SetAlpha(float a);
  void FadeEnd();

  static inline engine::Ref<FadeMain> m_instance;

  State m_state = State::none;
  std::function<void()> m_fadeEndCallback;
  bool m_isFade = false;
  float m_delay = 0.0f;
  float m_time = 0.0f;
  float m_count = 0.0f;
  bool m_fadeModeIn = false;
};

}  // namespace game
