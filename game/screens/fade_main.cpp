/*
 * Keeps the first live cover across scene loads and writes the shared ramp's values to its image's
 * alpha.
 */
#include "game/screens/fade_main.h"

namespace game {

void FadeMain::Awake() {
  if (FadeMain* live = m_instance.get(); live && live != this) {
    engine::Destroy(gameObject());
    return;
  }
  m_instance = this;
  engine::DontDestroyOnLoad(gameObject());
  SetAlpha(m_StartFadeIn ? 1.0f : 0.0f);
  ResetFade();
}

float FadeMain::alpha() const {
  const engine::Image* img = m_fadeImage.get();
  return img ? img->color.a : 0.0f;
}

void FadeMain::SetAlpha(float a) {
  engine::Image* img = m_fadeImage.get();
  if (!img) {
    ReportMissing("FadeMain: the cover image is not set");
    return;
  }
  // A ramp's last step can overshoot: 1.1 s into a 1 s fade gives 1.1 going up, -0.1 going down.
  img->color.a = engine::math::Clamp01(a);
}

}  // namespace game
