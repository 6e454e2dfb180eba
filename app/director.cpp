/*
 * Looks at the game's state before each frame and steps in at most twice, once to fade the title
 * and once to force the result.
 */
#include "app/director.h"

#include "game/flow/game_main.h"
#include "game/screens/title_ui.h"

namespace app {

bool ResultDirector::Parse(const std::string& text, Result& out) {
  if (text == "clear") {
    out = Result::Clear;
  } else if (text == "failed") {
    out = Result::Failed;
  } else {
    return false;
  }
  return true;
}

void ResultDirector::Step(engine::Runtime&) {
  using State = game::GameMain::GameState;
  if (result_ == Result::None || ended_) return;
  game::GameMain* gm = game::GameMain::Instance();
  if (!gm) return;
  if (!titleDismissed_ && gm->CurrentState() == State::Title) {
    if (game::TitleUi* title = gm->m_title.get()) title->SimpleFadeOut();
    titleDismissed_ = true;
  }
  if (gm->CurrentState() == State::Game) {
    gm->ChangeState(result_ == Result::Clear ? State::Success : State::Failed);
    // Stays set for the object's life, so a later attempt in the same process is not ended by
    // force.
    ended_ = true;
  }
}

}  // namespace app
