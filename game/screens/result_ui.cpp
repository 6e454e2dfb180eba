/*
 * Runs the end-of-attempt overlay as a state machine: a Start call stores the callback and picks
 * the first state, and Update does one state's work per frame. Timed states share the one clock
 * m_count and move on through Timed, while the others set the next state themselves. Both
 * sequences finish in ActEnd, which clears the state and then calls the callback. The buttons are
 * separate entry points that lead to the screen fade and the scene load. Scene references are
 * looked up at each use, so a missing piece is logged and skipped while the sequence carries on.
 */
#include "game/screens/result_ui.h"

#include <string>
#include <string_view>

#include "game/flow/game_events.h"
#include "game/flow/log_once.h"
#include "game/screens/fade_main.h"

namespace game {

using engine::Color;
using engine::Vector3;

namespace {

const Color kBannerStart{1.0f, 1.0f, 1.0f, 0.0f};
const Color kBackStart{0.0f, 0.0f, 0.0f, 0.0f};

// Which design-time reference a missing-reference report is about.
enum Missing : unsigned { kClearImage = 1, kLoseImage = 2, kBack = 4, kNext = 8, kRetry = 16 };

// Matches the report's text to its bit, so the wording here and at the callers must stay the same.
// Text that matches nothing shares the Retry button's bit, so a new piece needs its own line and
// its own power of two.
unsigned BitFor(const char* what) {
  std::string_view w(what);
  if (w == "the clear banner") return kClearImage;
  if (w == "the failed banner") return kLoseImage;
  if (w == "the backdrop") return kBack;
  if (w == "the Next button") return kNext;
  return kRetry;
}

}  // namespace

void ResultUi::Missing(const char* what) {
  // A missing piece is a scene error: say so once, not every frame.
  if (FirstTime(reportedMissing_, BitFor(what))) {
    engine::Log::Error(std::string("ResultUi: ") + what + " is not set");
  }
}

engine::Image* ResultUi::Need(engine::Ref<engine::Image>& image, const char* what) {
  if (engine::Image* img = image.get()) return img;
  Missing(what);
  return nullptr;
}

void ResultUi::SetButton(engine::Ref<engine::GameObject>& button, bool shown, const char* what) {
  if (engine::GameObject* go = button.get()) {
    go->SetActive(shown);
    return;
  }
  Missing(what);
}

void ResultUi::Awake() {
  if (engine::Image* lose = Need(m_loseImage, "the failed banner")) {
    // Read before _Reset, which moves the banner up by LOSE_DROP; the other order would store the
    // raised position as the resting place.
    m_loseStartPos = lose->transform().localPosition();
  }
  _Reset();
}

void ResultUi::StartClearAct(std::function<void()> finishCallback) {
  // Replaces the callback of a sequence that is still running, so that earlier callback is not
  // called.
  m_finishCallback = std::move(finishCallback);
  m_actState = ActState::Clear_Init;
  m_count = 0.0f;
  ReportEvent("result", {{"sequence", "clear"}});
}

void ResultUi::StartFailedAct(std::function<void()> finishCallback) {
  m_finishCallback = std::move(finishCallback);
  m_actState = ActState::Failed_Init;
  m_count = 0.0f;
  ReportEvent("result", {{"sequence", "failed"}});
}

void ResultUi::_Reset() {
  m_actState = ActState::none;
  if (engine::Image* clear = Need(m_clearImage, "the clear banner")) {
    clear->color = kBannerStart;
    clear->transform().SetLocalScale(Vector3(0.0f));
  }
  if (engine::Image* back = Need(m_back, "the backdrop")) back->color = kBackStart;
  if (engine::Image* lose = Need(m_loseImage, "the failed banner")) {
    lose->color = kBannerStart;
    // Computed from the stored resting place, not the current position, so repeated resets do not
    // push the banner ever higher.
    lose->transform().SetLocalPosition(m_loseStartPos + Vector3(0.0f, LOSE_DROP, 0.0f));
  }
  SetButton(m_nextButton, false, "the Next button");
  SetButton(m_retryButton, false, "the Retry button");
}

void ResultUi::Timed() {
  m_count += engine::Time::deltaTime();
  // The time past the limit is dropped: 0.99 s plus a 0.02 s frame gives 1.01, and the next state
  // starts at 0, not 0.01. A count of exactly 1 stays for another frame.
  if (m_count > TIMED_STATE_LENGTH) {
    m_count = 0.0f;
    // Relies on the enum's numbering: the state after a timed one must have the next value, as
    // Clear_Interval (4) leads to Clear_FInish (5). Inserting or reordering states changes the
    // sequence.
    m_actState = static_cast<ActState>(static_cast<int32_t>(m_actState) + 1);
  }
}

void ResultUi::ActEnd() {
  m_count = 0.0f;
  // The state is none before the callback runs, so a callback may start another sequence. That
  // replaces the stored callback, so the one called is a copy: the stored one would be freed
  // while it runs.
  m_actState = ActState::none;
  // An empty callback is skipped; calling an empty std::function would throw.
  if (std::function<void()> finished = m_finishCallback) finished();
}

void ResultUi::Update() {
  switch (m_actState) {
    case ActState::Clear_Init:
      // Sets its pieces again, so a sequence can start over without a _Reset in between.
      if (engine::Image* clear = Need(m_clearImage, "the clear banner")) {
        clear->color = kBannerStart;
        clear->transform().SetLocalScale(Vector3(0.0f));
      }
      SetButton(m_nextButton, false, "the Next button");
      m_actState = ActState::Clear_FadeIn;
      break;
    case ActState::Clear_FadeIn: {
      float v = m_outQuad.Evaluate(m_count);
      if (engine::Image* clear = Need(m_clearImage, "the clear banner")) {
        clear->color.a = v;
        clear->transform().SetLocalScale(Vector3(v));
      }
      Timed();
      break;
    }
    // Lasts a single frame, so the effects are started once; the pause after it begins at count 0,
    // left by the fade-in's Timed.
    case ActState::Clear_Particle:
      for (auto& ps : m_clearParticle) {
        if (engine::ParticleSystem* p = ps.get()) p->Play();
      }
      m_actState = ActState::Clear_Interval;
      break;
    case ActState::Clear_Interval:
    // Both pauses share this code because Timed goes to the next value, which is each sequence's
    // own finish state.
    case ActState::Failed_Interval:
      Timed();
      break;
    case ActState::Clear_FInish:
      SetButton(m_nextButton, true, "the Next button");
      ActEnd();
      break;
    case ActState::Failed_Init:
      if (engine::Image* back = Need(m_back, "the backdrop")) back->color = kBackStart;
      if (engine::Image* lose = Need(m_loseImage, "the failed banner")) {
        lose->color = kBannerStart;
        lose->transform().SetLocalPosition(m_loseStartPos + Vector3(0.0f, LOSE_DROP, 0.0f));
      }
      SetButton(m_retryButton, false, "the Retry button");
      m_actState = ActState::Failed_FadeIn;
      break;
    case ActState::Failed_FadeIn:
      if (engine::Image* back = Need(m_back, "the backdrop")) {
        // Timed leaves the count at 1 or less, so the alpha stays within BACK_ALPHA_MAX; at 0.8 s
        // it is 0.4.
        back->color.a = BACK_ALPHA_MAX * m_count;
      }
      Timed();
      break;
    case ActState::Failed_Lose: {
      float v = m_outSine.Evaluate(m_count);
      if (engine::Image* lose = Need(m_loseImage, "the failed banner")) {
        lose->color.a = v;
        Vector3 from = m_loseStartPos + Vector3(0.0f, LOSE_DROP, 0.0f);
        // A curve value of 0.25 puts the banner 75 units above its resting place, and 1 puts it
        // exactly there.
        lose->transform().SetLocalPosition(engine::math::Lerp(from, m_loseStartPos, v));
      }
      Timed();
      break;
    }
    case ActState::Failed_FInish:
      SetButton(m_retryButton, true, "the Retry button");
      ActEnd();
      break;
    case ActState::none:
    default:
      break;
  }
}

void ResultUi::FadeOutAndReload() {
  FadeMain* fade = FadeMain::Instance();
  if (!fade) {
    engine::Log::Error("ResultUi: there is no screen fade to go through");
    return;
  }
  // Refused while the fade is busy: the press is lost and the player may press again.
  fade->StartFadeOut(-1.0f, 0.0f, [] { engine::Runtime::Current().LoadScene(RELOAD_SCENE); });
}

void ResultUi::OnNextButton() {
  for (auto& ps : m_clearParticle) {
    if (engine::ParticleSystem* p = ps.get()) {
      p->Stop(true, engine::ParticleSystem::StopBehavior::StopEmittingAndClear);
      p->Clear(true);
    }
  }
  FadeOutAndReload();
}

void ResultUi::OnRetryButton() { FadeOutAndReload(); }

}  // namespace game
