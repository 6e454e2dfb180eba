// The game flow's state machine over the real main scene: the road of one attempt, the waits on
// the fade and the title, results, reports, and calls from outside.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "content/scenes.h"
#include "engine/engine.h"
#include "engine/services/services.h"
#include "game/flow/game_events.h"
#include "game/flow/game_main.h"
#include "game/flow/game_param.h"
#include "game/player/player.h"
#include "game/screens/fade_main.h"
#include "game/screens/result_ui.h"
#include "game/screens/title_ui.h"
#include "support/fixture.h"

using namespace engine;
using game::GameMain;
using State = game::GameMain::GameState;

namespace {

// Each test loads the main scene itself through LoadMain, or builds a bare GameMain, so it can
// first prepare services or the log. It then steps the flow with Frames or RunUntil and sometimes
// pushes it with ChangeState. The event sink keeps the history that CurrentState cannot show: the
// states entered and the result sequences started, added up over all scenes of one test.
class GameMainTest : public testsupport::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    content::RegisterScenes(*rt);
    // Registered before any scene exists, so the event for Init, the first state, is recorded too.
    sink = game::AddEventSink([this](const game::GameEvent& e) {
      if (e.name == "state" && e.Str("machine") == "GameMain") states.emplace_back(e.Str("to"));
      if (e.name == "result") results.emplace_back(e.Str("sequence"));
    });
  }
  void TearDown() override {
    // The sink's lambda writes into this fixture's vectors, so it has to go before the fixture
    // does.
    game::RemoveEventSink(sink);
    RuntimeTest::TearDown();
  }
  GameMain& LoadMain() {
    // The load is complete on return, so Instance() is already the new scene's object. The
    // reference holds only until the next scene load.
    rt->LoadSceneNow(content::kMainScene);
    return *GameMain::Instance();
  }
  // Frames until the flow reaches `s` (at most `limit`); false if it never does.
  bool RunUntil(State s, int limit = 600) {
    // The state is looked at before each frame, so a state already reached costs no frame. A state
    // entered and left within one frame, as Reset is, goes unseen.
    for (int i = 0; i < limit; ++i) {
      if (GameMain::Instance()->CurrentState() == s) return true;
      Frames(1);
    }
    return GameMain::Instance()->CurrentState() == s;
  }
  // Call this before the clear: a flow that reaches Success while the services are not ready sends
  // no report.
  void MakeServicesReady() {
    Services& s = Services::Current();
    s.social().Init(nullptr, nullptr);
    s.attribution().Start("");
    Frames(2);  // the social service completes its start-up on a later frame
    ASSERT_TRUE(s.social().IsInitialized());
  }
  // How many result sequences of that kind the overlay started.
  int Results(std::string_view sequence) const {
    return static_cast<int>(std::count(results.begin(), results.end(), sequence));
  }
  std::vector<std::string> states;
  std::vector<std::string> results;  // the "sequence" of each "result" event
  int sink = 0;
};

TEST_F(GameMainTest, TheFirstFrameResetsTheCharacterThenStartsTheFadeIn) {
  GameMain& gm = LoadMain();
  EXPECT_EQ(gm.CurrentState(), State::Init);
  Frames(1);
  EXPECT_EQ(gm.CurrentState(), State::FadeIn);
  // The character steps after the flow: reset to Init, whose step then passed on to Move.
  EXPECT_EQ(gm.Player()->GetLevel(), 1);
  EXPECT_EQ(gm.Player()->CurrentState(), game::Player::State::Move);
  EXPECT_FALSE(game::FadeMain::Instance()->busy());  // the fade is requested in the next frame
  // FadeIn's own step runs only now: it makes the request and, once that is accepted, moves on.
  Frames(1);
  EXPECT_EQ(gm.CurrentState(), State::FadeInWait);
  EXPECT_TRUE(game::FadeMain::Instance()->busy());
}

TEST_F(GameMainTest, OneAttemptRunsFromInitToGameAfterTheTitleTap) {
  GameMain& gm = LoadMain();
  ASSERT_TRUE(RunUntil(State::Title));
  Frames(30);
  EXPECT_EQ(gm.CurrentState(), State::Title);  // waits for the title
  EXPECT_FALSE(gm.GetGameInput().IsActive());
  // A tap anywhere on the title overlay starts its fade-out.
  rt->input().QueuePointer({PointerPhase::Down, 540, 960});
  Frames(1);
  rt->input().QueuePointer({PointerPhase::Up, 540, 960});
  Frames(1);
  ASSERT_TRUE(RunUntil(State::Game, 70));
  EXPECT_TRUE(gm.GetGameInput().IsActive());
  // The exact list shows that no state was skipped or entered twice on the way.
  EXPECT_EQ(states, (std::vector<std::string>{"Init", "FadeIn", "FadeInWait", "Title", "Game"}));
}

TEST_F(GameMainTest, InputStaysOffUntilPlayBegins) {
  GameMain& gm = LoadMain();
  // The states stand in the order the flow passes them. RunUntil only moves forward, so one
  // already passed would use up the limit and fail.
  for (State s : {State::FadeIn, State::FadeInWait, State::Title}) {
    ASSERT_TRUE(RunUntil(s));
    EXPECT_FALSE(gm.GetGameInput().IsActive()) << GameMain::StateName(s);
  }
}

TEST_F(GameMainTest, FadeInWaitsWhileTheCoverIsStillBusyThenAsksOnce) {
  GameMain& gm = LoadMain();
  game::FadeMain* fade = game::FadeMain::Instance();
  // The previous attempt's fade-out is still running.
  ASSERT_TRUE(fade->StartFadeOut(0.5f, 0.0f, nullptr));
  Frames(10);
  EXPECT_EQ(gm.CurrentState(), State::FadeIn);
  ASSERT_TRUE(RunUntil(State::FadeInWait, 60));
  EXPECT_EQ(fade->state(), game::FadeMain::State::FadeIn);
  float alphaSoon = fade->alpha();
  Frames(5);
  EXPECT_LT(fade->alpha(), alphaSoon);  // the accepted fade-in runs on, not restarted each frame
}

TEST_F(GameMainTest, ATitleThatFadedOutEarlyIsPassedAtOnce) {
  GameMain& gm = LoadMain();
  // The title begins to fade before the flow gets to it and is gone by the time Title is reached,
  // so Title's first step moves on. Other tests use the same call to reach Game without a tap.
  gm.m_title->SimpleFadeOut();
  ASSERT_TRUE(RunUntil(State::Title));
  Frames(1);
  EXPECT_EQ(gm.CurrentState(), State::Game);
}

TEST_F(GameMainTest, AChangeFromOutsideDuringPlayIsNotUndone) {
  GameMain& gm = LoadMain();
  gm.m_title->SimpleFadeOut();
  ASSERT_TRUE(RunUntil(State::Game));
  // Game's step must not write its own state back over this one; five frames give it the chance
  // to.
  gm.ChangeState(State::BossBattle);
  Frames(5);
  EXPECT_EQ(gm.CurrentState(), State::BossBattle);
}

TEST_F(GameMainTest, ResultsRunOnceThenRestInBonus) {
  struct Case {
    State result;
    int clear, failed;
  };
  for (Case c : {Case{State::Success, 1, 0}, Case{State::Failed, 0, 1}}) {
    SCOPED_TRACE(GameMain::StateName(c.result));
    // The sink goes on collecting across scenes, so the first case's sequence would otherwise be
    // counted in the second.
    results.clear();
    GameMain& gm = LoadMain();
    gm.m_title->SimpleFadeOut();
    ASSERT_TRUE(RunUntil(State::Game));
    gm.ChangeState(c.result);
    Frames(1);
    EXPECT_EQ(gm.CurrentState(), State::Bonus);
    // A sequence started anew in each Bonus frame would bring the count to more than 1 here.
    Frames(10);
    EXPECT_EQ(Results("clear"), c.clear);
    EXPECT_EQ(Results("failed"), c.failed);
    EXPECT_EQ(gm.IsSuccess(), c.result == State::Success);
  }
}

TEST_F(GameMainTest, AClearWithTheServicesNotReadyReportsNothingAndGoesOn) {
  GameMain& gm = LoadMain();
  LogCapture log;
  gm.ChangeState(State::Success);
  Frames(1);
  EXPECT_EQ(gm.CurrentState(), State::Bonus);
  EXPECT_EQ(Results("clear"), 1);
  EXPECT_EQ(Services::Current().journal().Count("social", "logAppEvent"), 0);
  EXPECT_EQ(Services::Current().journal().Count("attribution", "sendEvent"), 0);
  // Services that are not ready count as a normal condition, so the skipped reports must not
  // appear as errors.
  for (const auto& l : log.lines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
}

TEST_F(GameMainTest, AClearReportsTheStageAndTheCharactersLevel) {
  MakeServicesReady();
  GameMain& gm = LoadMain();
  game::GameParam::Instance()->ForceStage(3);
  gm.ChangeState(State::Success);
  Frames(1);
  const auto& calls = Services::Current().journal().calls();
  const ServiceCall* fb = nullptr;
  const ServiceCall* af = nullptr;
  // The journal may hold other calls too, so the two reports are picked by name. The pointers lead
  // into the journal's own list and are used before another frame can add to it.
  for (const auto& c : calls) {
    if (c.call == "logAppEvent") fb = &c;
    if (c.call == "sendEvent") af = &c;
  }
  ASSERT_TRUE(fb && af);
  EXPECT_EQ(fb->params, (EventParams{{"fb_level", "3"}}));
  // The stage forced above goes out as the level, 3, while the score is the character's level,
  // still 1.
  EXPECT_EQ(af->params, (EventParams{{"af_level", "3"}, {"af_score", "1"}}));
}

TEST_F(GameMainTest, ResetHidesTheResultSwitchesInputOffAndStartsAgain) {
  GameMain& gm = LoadMain();
  gm.m_title->SimpleFadeOut();
  ASSERT_TRUE(RunUntil(State::Game));
  gm.m_result->StartFailedAct(nullptr);  // the overlay is busy when the reset comes
  Frames(1);
  ASSERT_NE(gm.m_result->actState(), game::ResultUi::ActState::none);
  gm.ChangeState(State::Reset);
  // One step of Reset hides the overlay, switches input off and passes on to Init. The character
  // is reset a frame later, by Init's step.
  Frames(1);
  EXPECT_EQ(gm.CurrentState(), State::Init);
  EXPECT_EQ(gm.m_result->actState(), game::ResultUi::ActState::none);
  EXPECT_FALSE(gm.GetGameInput().IsActive());
  Frames(1);
  EXPECT_EQ(gm.CurrentState(), State::FadeIn);
  EXPECT_EQ(gm.Player()->GetLevel(), 1);
}

TEST_F(GameMainTest, ChangeStateRefusesValuesThatAreNotStates) {
  GameMain& gm = LoadMain();
  Frames(1);
  LogCapture log;
  // Both ends of the enum and a number beyond each are tried; every refusal leaves the state alone
  // and writes one log line, hence 4.
  for (State bad : {State::none, State::MAX, static_cast<State>(42), static_cast<State>(-1)}) {
    gm.ChangeState(bad);
  }
  EXPECT_EQ(gm.CurrentState(), State::FadeIn);
  EXPECT_EQ(static_cast<int>(log.lines().size()), 4);
  Frames(3);  // and the machine goes on
  EXPECT_NE(gm.CurrentState(), State::FadeIn);
}

TEST_F(GameMainTest, MissingSceneReferencesAreLoggedOnceAndNeverDereferenced) {
  GameMain* gm = nullptr;
  Build([&] { gm = &GameObject::Create("GameMain").AddComponent<GameMain>(); });
  LogCapture log;
  // Thirty frames would give far more than three errors if a missing reference were reported on
  // each step.
  Frames(30);
  EXPECT_EQ(gm->CurrentState(), State::FadeIn);  // no screen fade: it keeps waiting
  int errors = 0;
  for (const auto& l : log.lines()) errors += l.level == LogLevel::Error;
  EXPECT_EQ(errors, 3);  // overlay root, player, screen fade
  gm->ChangeState(State::Success);
  Frames(1);
  EXPECT_EQ(gm->CurrentState(), State::Bonus);
}

TEST_F(GameMainTest, EachNewSceneHasItsOwnGameMainAndInput) {
  GameMain& first = LoadMain();
  // The Ref turns false when its object is destroyed. The plain reference `first` must not be
  // touched after the new scene has come.
  Ref<GameMain> firstRef(&first);
  first.m_title->SimpleFadeOut();
  ASSERT_TRUE(RunUntil(State::Game));
  // Unlike LoadSceneNow, this load is carried out during the next frame.
  rt->LoadScene(content::kMainScene);
  Frames(1);
  EXPECT_FALSE(firstRef);
  GameMain* second = GameMain::Instance();
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(second->GetGameInput().IsActive());
  EXPECT_FALSE(second->IsSuccess());
}

}  // namespace
