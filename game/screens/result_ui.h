#pragma once
// The result overlay at the end of an attempt. It plays one of two short timed sequences:
//   clear:  the "CLEAR!" banner grows in and becomes opaque, the celebration effects start,
//           and after a pause the Next button appears;
//   failed: the screen dims to half, the "FAILED" banner drops into place from 100 units above
//           while becoming opaque, and after a pause the Retry button appears.
// Next (which also stops and clears the celebration effects) and Retry fade the screen out and
// then load "MainScene" again; a press while the screen fade is busy does nothing.
//
// The sequence is a small state machine stepped in the per-frame step with scaled time. Every
// timed state lasts until its elapsed time passes 1 s; its curve or ramp is sampled at the
// elapsed time before the frame's time is added, so a long frame ends the state after that one
// sample and a time scale of 0 holds it where it is.

#include <functional>
#include <vector>

#include "engine/engine.h"
#include "engine/particles/particle_system.h"

namespace game {

class ResultUi : public engine::Behaviour {
 public:
  enum class ActState : int32_t {
    none = 0,
    Clear_Init = 1,
    Clear_FadeIn = 2,
    Clear_Particle = 3,
    Clear_Interval = 4,
    Clear_FInish = 5,
    Failed_Init = 6,
    Failed_FadeIn = 7,
    Failed_Lose = 8,
    Failed_Interval = 9,
    Failed_FInish = 10,
  };

  static constexpr float TIMED_STATE_LENGTH = 1.0f;  // seconds each timed state lasts
  static constexpr float LOSE_DROP = 100.0f;         // the failed banner's drop, overlay units
  static constexpr float BACK_ALPHA_MAX = 0.5f;      // how far the backdrop dims
  static constexpr const char* RELOAD_SCENE = "MainScene";

  // Design time.
  engine::AnimationCurve m_outQuad;  // the clear banner's growth, 0 to 1 over 1 s (ease-out)
  engine::AnimationCurve m_outSine;  // the failed banner's drop, 0 to 1 over 1 s
  engine::Ref<engine::Image> m_clearImage;
  engine::Ref<engine::Image> m_loseImage;
  engine::Ref<engine::Image> m_back;  // dims the screen in the failed sequence
  engine::Ref<engine::GameObject> m_nextButton;
  engine::Ref<engine::GameObject> m_retryButton;
  std::vector<engine::Ref<engine::ParticleSystem>> m_clearParticle;  // may be empty

  // Start a sequence from its first state (also while another one runs), reporting a "result"
  // event with "sequence" "clear" or "failed". The callback runs when the sequence has finished,
  // after the state is back to none.
  void StartClearAct(std::function<void()> finishCallback);
  void StartFailedAct(std::function<void()> finishCallback);
  // Stop any sequence and hide the overlay's pieces (banners clear, backdrop clear, buttons
  // hidden). The elapsed time and the stored callback are left as they are.
  void _Reset();
  void OnNextButton();
  void OnRetryButton();

  ActState actState() const { return m_actState; }
  float count() const { return m_count; }
  const engine::Vector3& loseStartPos() const { return m_loseStartPos; }

  void Awake() override;
  void Update() override;

 private:
  void ActEnd();
  // Adds the frame's time; past the state's length, starts the next state's clock.
  void Timed();
  void SetButton(engine::Ref<engine::GameObject>& button, bool shown, const char* what);
  engine::Image* Need(engine::Ref<engine::Image>& image, const char* what);
  void Missing(const char* what);
  static void FadeOutAndReload();

  engine::Vector3 m_loseStartPos{0.0f};
  ActState m_actState = ActState::none;
  float m_count = 0.0f;
  std::function<void()> m_finishCallback;

  unsigned reportedMissing_ = 0;  // which missing references have been logged
};

}  // namespace game
