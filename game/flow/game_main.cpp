/*
 * Runs the game's flow as a state machine: each Update samples the input, then calls the current
 * state's handler from a table. A handler returns the next state, or none to stay. Init, FadeIn,
 * FadeInWait and Title lead to Game, which waits for a ChangeState call; Success and Failed go on
 * to Bonus, which waits too, and Reset returns to Init. After Awake, changes pass through
 * SetState, which reports them.
 */
#include "game/flow/game_main.h"

#include "game/analytics/event_sender.h"
#include "game/flow/game_events.h"
#include "game/flow/game_param.h"
#include "game/flow/log_once.h"
#include "game/flow/state_table.h"
#include "game/player/player.h"
#include "game/screens/fade_main.h"
#include "game/screens/result_ui.h"
#include "game/screens/title_ui.h"

namespace game {

namespace {
constexpr int kTargetFrameRate = 60;

}  // namespace

// Indexed by the state's value, so the names must stay in the order of GameState.
const char* GameMain::StateName(GameState s) {
  static const char* const kNames[] = {"none",  "Init",       "FadeIn",  "FadeInWait", "Title",
                                       "Game",  "BossBattle", "Success", "Failed",     "Bonus",
                                       "Reset", "Exit",       "MAX"};
  int v = static_cast<int>(s);
  return (v >= 0 && v <= static_cast<int>(GameState::MAX)) ? kNames[v] : "?";
}

void GameMain::Awake() {
  engine::Time::SetTargetFrameRate(kTargetFrameRate);
  m_gameInput = std::make_unique<GameInput>();
  m_instance = this;
  m_state = GameState::Init;
  ReportStateChange("GameMain", gameObject().name(), StateName(GameState::none),
                    StateName(m_state));
  // Also in GameState order; the null entry makes _Update do nothing in state none.
  m_func = {nullptr,           &GameMain::Init,  &GameMain::FadeIn,     &GameMain::FadeInWait,
            &GameMain::Title,  &GameMain::Game,  &GameMain::BossBattle, &GameMain::Success,
            &GameMain::Failed, &GameMain::Bonus, &GameMain::Reset,      &GameMain::Exit};
}

void GameMain::Update() {
  // Sampled before the state's step, so a handler sees this frame's pointer; input that Title
  // switches on is first sampled on the next frame.
  m_gameInput->InputUpdate();
  _Update();
}

void GameMain::_Update() {
  UPDATE_FUNC f = m_func[static_cast<size_t>(m_state)];
  if (!f) return;
  GameState next = (this->*f)();
  if (next != GameState::none) SetState(next);  // the same state again changes nothing
}

// Takes effect at once. Called from inside a running handler, the change stands if that handler
// returns none; otherwise the returned state replaces it.
void GameMain::ChangeState(GameState state) {
  if (!IsStateValue(state)) {
    engine::Log::Error(
        engine::Format("GameMain.ChangeState: {0} is not a state", static_cast<int>(state)));
    return;
  }
  SetState(state);
}

void GameMain::SetState(GameState next) {
  if (next == m_state) return;
  ReportStateChange("GameMain", gameObject().name(), StateName(m_state), StateName(next));
  m_state = next;
}

// On false, without a GameMain or its overlay root, the transform keeps its parent.
bool HangUnderGameUi(engine::Transform& t) {
  GameMain* gm = GameMain::Instance();
  engine::Transform* ui = gm ? gm->GameUi() : nullptr;
  if (!ui) return false;
  t.SetParent(ui, true);
  return true;
}

// The bit stands for the missing piece, not the caller: FadeIn and FadeInWait share bit 2.
void GameMain::Missing(const char* what, unsigned bit) {
  if (!FirstTime(reportedMissing_, bit)) return;
  engine::Log::Error(std::string("GameMain: ") + what + " is not set");
}

// ---------------------------------------------------------------- states

GameMain::GameState GameMain::Init() {
  // A missing overlay or player is logged and skipped here, whereas a missing fade or title holds
  // the flow in its state.
  if (engine::Transform* ui = m_gameUi.get()) {
    ui->gameObject().SetActive(true);
  } else {
    Missing("the in-game overlay root (m_gameUi)", 1u << 0);
  }
  m_isSuccess = false;
  if (game::Player* p = m_player.get()) {
    p->_Reset();
  } else {
    Missing("the player (m_player)", 1u << 1);
  }
  return GameState::FadeIn;
}

GameMain::GameState GameMain::FadeIn() {
  FadeMain* fade = FadeMain::Instance();
  if (!fade) {
    Missing("the screen fade (FadeMain)", 1u << 2);
    return GameState::none;
  }
  // A refused start returns none, so it is tried again next frame.
  return fade->StartFadeIn(-1.0f, 0.0f, nullptr) ? GameState::FadeInWait : GameState::none;
}

GameMain::GameState GameMain::FadeInWait() {
  FadeMain* fade = FadeMain::Instance();
  if (!fade) {
    Missing("the screen fade (FadeMain)", 1u << 2);
    return GameState::none;
  }
  return fade->EndedFadeIn() ? GameState::Title : GameState::none;
}

GameMain::GameState GameMain::Title() {
  TitleUi* title = m_title.get();
  if (!title) {
    Missing("the title overlay (m_title)", 1u << 3);
    return GameState::none;
  }
  if (!title->EndedFadeOut()) return GameState::none;
  // Until the title has faded out the input stays inactive, so earlier touches do not count as
  // taps.
  m_gameInput->IsActive(true);
  return GameState::Game;
}

GameMain::GameState GameMain::Game() { return GameState::none; }

GameMain::GameState GameMain::BossBattle() { return GameState::none; }

GameMain::GameState GameMain::Success() {
  // Cleared again only by Init. The handler moves straight on to Bonus, so the result and the
  // report start once per entry.
  m_isSuccess = true;
  if (ResultUi* result = m_result.get()) {
    result->StartClearAct(nullptr);
  } else {
    Missing("the result overlay (m_result)", 1u << 4);
  }
  Analytics::EventSender& sender = Analytics::EventSender::Instance();
  if (sender.IsReady()) {
    // The report names the stage that was cleared and scores it with the character's level.
    GameParam* param = GameParam::Instance();
    game::Player* player = m_player.get();
    if (param && player) {
      sender.SendLevelClear(param->CurrentStage(), player->GetLevel());
    } else {
      Missing("the stage counter or the player for the level-clear report", 1u << 5);
    }
  }
  return GameState::Bonus;
}

GameMain::GameState GameMain::Failed() {
  if (ResultUi* result = m_result.get()) {
    result->StartFailedAct(nullptr);
  } else {
    Missing("the result overlay (m_result)", 1u << 4);
  }
  return GameState::Bonus;
}

GameMain::GameState GameMain::Bonus() { return GameState::none; }

GameMain::GameState GameMain::Reset() {
  if (ResultUi* result = m_result.get()) {
    result->_Reset();
  } else {
    Missing("the result overlay (m_result)", 1u << 4);
  }
  // Stays off through Init and the fade until Title switches it on again; the player is reset a
  // frame later, in Init.
  m_gameInput->IsActive(false);
  return GameState::Init;
}

GameMain::GameState GameMain::Exit() { return GameState::none; }

}  // namespace game
