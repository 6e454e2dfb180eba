#pragma once
// The full-screen cover used for scene transitions. Its fade-out makes the cover opaque, its
// fade-in makes it transparent. The first one made lives for the whole process (kept alive
// across scene loads); the copy each reloaded scene brings destroys itself.

#include <functional>

#include "engine/engine.h"
#include "game/screens/fade_base.h"

namespace game {

enum class FadeMainState : int32_t {
  none = 0,
  delay = 1,
  FadeOut = 2,
  FadeIn = 3,
  FadeOutEnd = 4,
  FadeInEnd = 5,
};

class FadeMain : public FadeBase<FadeMain, FadeMainState> {
 public:
  using State = FadeMainState;

  static FadeMain* Instance() { return m_instance.get(); }

  // Design time.
  engine::Ref<engine::Image> m_fadeImage;  // only its alpha changes
  bool m_StartFadeIn = false;              // the cover starts opaque

  // Start making the cover opaque / transparent. A negative (or not-a-number) fadeTime takes the
  // default duration; delay <= 0 starts at once. False, with nothing changed, while busy.
  bool StartFadeOut(float fadeTime, float delay, std::function<void()> endCallback) {
    return StartFade(false, fadeTime, delay, std::move(endCallback));
  }
  bool StartFadeIn(float fadeTime, float delay, std::function<void()> endCallback) {
    return StartFade(true, fadeTime, delay, std::move(endCallback));
  }
  bool EndedFadeOut() const { return m_state == State::FadeOutEnd; }
  bool EndedFadeIn() const { return m_state == State::FadeInEnd; }

  float alpha() const;

  void Awake() override;

 private:
  friend class FadeBase<FadeMain, FadeMainState>;
  bool& RampsDown() { return m_fadeModeIn; }
  void SetAlpha(float a);
  void OnFadeStart() {}
  void OnRampUpClosed() {}

  static inline engine::Ref<FadeMain> m_instance;
  bool m_fadeModeIn = false;  // the running fade is a fade-in (toward transparent)
};

}  // namespace game
