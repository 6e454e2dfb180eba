/*
 * Drives the game through queued pointer events, one decision per frame. Step first finishes a
 * pending tap, then notices a new GameMain and resets the per-attempt state, and last acts on the
 * game's state: a tap on the title, the subclass's Play during the game, a button press on the
 * result. Waits are counted in frames from when a screen was first seen, so Step has to run each
 * frame.
 */
#include "app/pointer_player.h"

#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/flow/game_main.h"
#include "game/screens/result_ui.h"

namespace app {

using engine::PointerPhase;
using engine::Vector2;
using State = game::GameMain::GameState;

namespace {

constexpr int kTitleWait = 40;   // frames a person looks at the title before tapping
constexpr int kResultWait = 30;  // and at the result before pressing its button

// The screen point of a control, when it is shown and can be pressed.
bool ButtonAt(const engine::GameObject* go, Vector2& at) {
  // `at` is written only on success, so a caller can try one control after another with the same
  // variable. A control without a Selectable still counts as pressable.
  if (!go || !Alive(*go)) return false;
  auto* sel = go->GetComponent<engine::Selectable>();
  if (sel && !sel->interactable) return false;
  auto* rect = dynamic_cast<engine::RectTransform*>(&go->transform());
  if (!rect) return false;
  engine::Rect r = rect->screenRect();
  if (r.width <= 0 || r.height <= 0) return false;
  at = {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
  return true;
}

}  // namespace

bool PointerPlayer::OnNextTitle() const {
  game::GameMain* gm = game::GameMain::Instance();
  // Right after the result is pressed both counts are equal; they part again once BeginAttempt has
  // run for the next GameMain.
  return attemptsEnded_ > 0 && attemptsStarted_ > attemptsEnded_ && gm && attempt_.get() == gm &&
         gm->CurrentState() == State::Title;
}

void PointerPlayer::BeginAttempt(game::GameMain* gm) {
  attempt_ = gm;
  titleSeen_ = -1;
  resultSeen_ = -1;
  resultPressed_ = false;
  held_ = false;
  // A number passed on serves one attempt only: given 7 for the first, the second without a number
  // gets 1.
  NewAttempt(nextIndex_ >= 0 ? nextIndex_ : attemptsStarted_);
  ++attemptsStarted_;
  nextIndex_ = -1;
}

void PointerPlayer::Press(engine::Runtime& rt, Vector2 at) {
  if (held_) return;
  rt.input().QueuePointer({PointerPhase::Down, at.x, at.y});
  held_ = true;
}

void PointerPlayer::MoveTo(engine::Runtime& rt, Vector2 at) {
  if (held_) rt.input().QueuePointer({PointerPhase::Move, at.x, at.y});
}

void PointerPlayer::Release(engine::Runtime& rt) {
  if (!held_) return;
  Vector2 p = rt.input().pointerPosition();
  rt.input().QueuePointer({PointerPhase::Up, p.x, p.y});
  held_ = false;
}

void PointerPlayer::Tap(engine::Runtime& rt, Vector2 at, int frame) {
  rt.input().QueuePointer({PointerPhase::Down, at.x, at.y});
  tapAt_ = at;
  tapUpFrame_ = frame + 1;
}

void PointerPlayer::Step(engine::Runtime& rt) {
  const int frame = rt.time().frameCount;
  // Comes before the look at GameMain, so a tap's Up is queued even when the scene it was made in
  // has gone.
  if (tapUpFrame_ >= 0 && frame >= tapUpFrame_) {
    rt.input().QueuePointer({PointerPhase::Up, tapAt_.x, tapAt_.y});
    tapUpFrame_ = -1;
    return;
  }
  if (tapUpFrame_ >= 0) return;

  game::GameMain* gm = game::GameMain::Instance();
  if (!gm) return;
  if (attempt_.get() != gm) {
    // A finger held when the scene loaded again is lifted before the new attempt.
    Release(rt);
    // Has to follow Release: it clears held_, after which Release would queue no Up.
    BeginAttempt(gm);
  }
  switch (gm->CurrentState()) {
    case State::Title: {
      if (titleSeen_ < 0) titleSeen_ = frame;
      const engine::Screen& screen = rt.screen();
      // Equality gives one tap per attempt: title seen at frame 100, Down at 140, Up at 141.
      if (frame - titleSeen_ == kTitleWait) {
        Tap(rt, {screen.width() * 0.5f, screen.height() * 0.5f}, frame);
      }
      return;
    }
    case State::Game:
      Play(rt, *gm, frame);
      return;
    case State::Bonus:
      Release(rt);
      OnResult(rt, *gm, frame);
      return;
    default:
      // The boss fight and the fades play themselves; the finger comes off the screen.
      Release(rt);
      return;
  }
}

void PointerPlayer::OnResult(engine::Runtime& rt, game::GameMain& gm, int frame) {
  if (resultPressed_) return;
  game::ResultUi* result = gm.m_result.get();
  if (!result) return;
  Vector2 at;
  if (!ButtonAt(result->m_nextButton.get(), at) && !ButtonAt(result->m_retryButton.get(), at)) {
    return;
  }
  // The wait starts when a button can first be pressed, not when the state changes.
  if (resultSeen_ < 0) resultSeen_ = frame;
  if (frame - resultSeen_ < kResultWait) return;
  Tap(rt, at, frame);
  resultPressed_ = true;
  ++attemptsEnded_;
}

}  // namespace app
