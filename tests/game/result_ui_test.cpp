// The result overlay: the clear and failed timelines frame by frame, a long frame, a stopped
// clock, switching sequences, the reset look, and Next and Retry going through the screen fade
// to exactly one reload.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/particles/particle_system.h"
#include "game/flow/game_events.h"
#include "game/screens/fade_main.h"
#include "game/screens/result_ui.h"
#include "support/fixture.h"

using namespace engine;
using game::ResultUi;
using Act = game::ResultUi::ActState;

namespace {

constexpr double kStep = 0.25;  // exact in binary: the timelines come out frame-exact

class ResultUiTest : public testsupport::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    // The scene builder does nothing but count, so `loads` is the number of times the scene was
    // loaded.
    rt->RegisterScene("MainScene", [this](Runtime&) { ++loads; });
    sink = game::AddEventSink([this](const game::GameEvent& e) {
      if (e.name == "result") results.emplace_back(e.Str("sequence"));
    });
  }
  void TearDown() override {
    // The sink captures this fixture, so it has to be removed before the fixture goes away.
    game::RemoveEventSink(sink);
    RuntimeTest::TearDown();
  }
  // An overlay with plain pictures, straight-line curves and `particles` celebration systems.
  ResultUi& MakeOverlay(int particles = 1) {
    ResultUi* ui = nullptr;
    Build([&] {
      GameObject& canvas = CreateCanvas("Result");
      auto image = [&](const char* name, Vector2 pos) -> Image& {
        GameObject& go = CreateUIObject(name, &canvas.transform());
        static_cast<RectTransform&>(go.transform()).anchoredPosition = pos;
        return go.AddComponent<Image>();
      };
      // The y of 250 is the place where the Lose banner comes to rest. The overlay remembers it
      // and lifts the banner by 100, to 350, until the failed sequence drops it.
      clear = &image("Clear", {0, 300});
      lose = &image("Lose", {0, 250});
      back = &image("Back", {0, 0});
      next = &CreateUIObject("Next", &canvas.transform());
      retry = &CreateUIObject("Retry", &canvas.transform());
      ui = &canvas.AddComponent<ResultUi>();
      // Straight lines make a curve's value equal to the seconds elapsed, so 0.25 s reads as 0.25
      // in the timelines below.
      ui->m_outQuad = AnimationCurve::Linear(0, 0, 1, 1);
      ui->m_outSine = AnimationCurve::Linear(0, 0, 1, 1);
      ui->m_clearImage = clear;
      ui->m_loseImage = lose;
      ui->m_back = back;
      ui->m_nextButton = next;
      ui->m_retryButton = retry;
      for (int i = 0; i < particles; ++i) {
        GameObject& fx = GameObject::Create("Confetti");
        auto& ps = fx.AddComponent<ParticleSystem>();
        ps.looping = true;
        ps.rateOverTime = 20;
        // Particles live longer than the tests wait after the effects start, so some are still
        // there when Next has to clear them.
        ps.startLifetime = 5;
        // The child system shows whether starting and clearing reach the whole hierarchy and not
        // just the system in the list.
        GameObject& child = GameObject::Create("Sparkle", &fx.transform());
        auto& cps = child.AddComponent<ParticleSystem>();
        cps.looping = true;
        cps.rateOverTime = 20;
        cps.startLifetime = 5;
        ui->m_clearParticle.emplace_back(&ps);
        celebration.push_back(&ps);
      }
    });
    return *ui;
  }
  game::FadeMain& MakeFade() {
    game::FadeMain* f = nullptr;
    Build([&] {
      GameObject& canvas = CreateCanvas("Fade", 100);
      f = &canvas.AddComponent<game::FadeMain>();
      GameObject& cover = CreateUIObject("Cover", &canvas.transform());
      f->m_fadeImage = &cover.AddComponent<Image>();
      // The fade then starts out idle, so a button can use it at once, as the Retry test does.
      f->m_StartFadeIn = false;
    });
    return *f;
  }
  float LoseY() const { return lose->transform().localPosition().y; }

  Image* clear = nullptr;
  Image* lose = nullptr;
  Image* back = nullptr;
  GameObject* next = nullptr;
  GameObject* retry = nullptr;
  std::vector<ParticleSystem*> celebration;
  int loads = 0;
  std::vector<std::string> results;  // the "sequence" of each "result" event
  int sink = 0;
};

// No frame is stepped here: the hidden look has to be in place as soon as the overlay is created,
// or it would flash up before a sequence starts.
TEST_F(ResultUiTest, CreationCapturesTheBannerPlaceAndHidesEverything) {
  ResultUi& ui = MakeOverlay();
  EXPECT_EQ(ui.loseStartPos().y, 250.0f);
  EXPECT_FLOAT_EQ(LoseY(), 350.0f);
  EXPECT_EQ(clear->color, Color(1, 1, 1, 0));
  EXPECT_EQ(clear->transform().localScale(), Vector3(0.0f));
  EXPECT_EQ(back->color, Color(0, 0, 0, 0));
  EXPECT_FALSE(next->activeSelf());
  EXPECT_FALSE(retry->activeSelf());
  EXPECT_EQ(ui.actState(), Act::none);
}

TEST_F(ResultUiTest, TheClearSequenceGrowsTheBannerStartsTheEffectsThenShowsNext) {
  for (int particles : {1, 0}) {
    SCOPED_TRACE(particles ? "with celebration effects" : "with none");
    ResultUi& ui = MakeOverlay(particles);
    int finished = 0;
    // Starts as a state the callback must not see, so reading `none` afterwards proves that the
    // callback ran and that the sequence had already ended by then.
    Act stateInCallback = Act::Clear_FInish;
    ui.StartClearAct([&] {
      ++finished;
      stateInCallback = ui.actState();
    });
    struct Frame {
      Act after;    // the state once the frame is done
      float grown;  // banner alpha and scale
      bool playing, nextShown;
    };
    // Frame 1 is Clear_Init; then five frames of growth sampled at 0, 0.25 ... 1.0; one frame
    // to start the effects; five frames of pause; the end.
    const Frame timeline[] = {
        {Act::Clear_FadeIn, 0, false, false},
        {Act::Clear_FadeIn, 0, false, false},
        {Act::Clear_FadeIn, 0.25f, false, false},
        {Act::Clear_FadeIn, 0.5f, false, false},
        {Act::Clear_FadeIn, 0.75f, false, false},
        {Act::Clear_Particle, 1, false, false},
        {Act::Clear_Interval, 1, true, false},
        {Act::Clear_Interval, 1, true, false},
        {Act::Clear_Interval, 1, true, false},
        {Act::Clear_Interval, 1, true, false},
        {Act::Clear_Interval, 1, true, false},
        {Act::Clear_FInish, 1, true, false},
        {Act::none, 1, true, true},
    };
    int i = 0;
    // A timed state samples its curve first and adds the frame's time afterwards, and reaching
    // exactly 1.0 does not end it. That is why one second at 0.25 s a frame takes five frames,
    // with samples at 0, 0.25, 0.5, 0.75 and 1.0. The whole clear sequence takes 13 frames, a
    // number the later tests rely on.
    for (const Frame& f : timeline) {
      SCOPED_TRACE("frame " + std::to_string(++i));
      Frames(1, kStep);
      EXPECT_EQ(ui.actState(), f.after);
      EXPECT_FLOAT_EQ(clear->color.a, f.grown);
      EXPECT_FLOAT_EQ(clear->transform().localScale().x, f.grown);
      EXPECT_EQ(next->activeSelf(), f.nextShown);
      // Without celebration effects the list is empty, and back() on an empty vector is undefined.
      if (particles) {
        EXPECT_EQ(celebration.back()->isEmitting(), f.playing);
      }
    }
    EXPECT_EQ(clear->color.r, 1.0f);  // only the alpha is faded
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(stateInCallback, Act::none);
    EXPECT_FALSE(retry->activeSelf());
    // More frames after the end must neither call the callback again nor hide the button.
    Frames(5, kStep);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(next->activeSelf());  // stays as the sequence left it
    if (particles) {
      EXPECT_TRUE(celebration.back()->ChildSystems()[0]->isEmitting());
    }
    // MakeOverlay only appends to this list, so it is emptied to keep the systems of this round
    // out of the next.
    celebration.clear();
  }
}

TEST_F(ResultUiTest, TheFailedSequenceDimsTheScreenDropsTheBannerThenShowsRetry) {
  ResultUi& ui = MakeOverlay();
  // A null callback is allowed; the sequence still runs through to `none`.
  ui.StartFailedAct(nullptr);
  struct Frame {
    Act after;
    float backAlpha, loseAlpha, loseY;
    bool retryShown;
  };
  const Frame timeline[] = {
      {Act::Failed_FadeIn, 0, 0, 350, false},       // Failed_Init
      {Act::Failed_FadeIn, 0, 0, 350, false},       // dims: 0.5 x 0, 0.25, ... 1.0
      {Act::Failed_FadeIn, 0.125f, 0, 350, false},  //
      {Act::Failed_FadeIn, 0.25f, 0, 350, false},   //
      {Act::Failed_FadeIn, 0.375f, 0, 350, false},  //
      {Act::Failed_Lose, 0.5f, 0, 350, false},      //
      {Act::Failed_Lose, 0.5f, 0, 350, false},      // drops 100 units as it shows
      {Act::Failed_Lose, 0.5f, 0.25f, 325, false},  //
      {Act::Failed_Lose, 0.5f, 0.5f, 300, false},   //
      {Act::Failed_Lose, 0.5f, 0.75f, 275, false},  //
      {Act::Failed_Interval, 0.5f, 1, 250, false},  //
      {Act::Failed_Interval, 0.5f, 1, 250, false},  // pause
      {Act::Failed_Interval, 0.5f, 1, 250, false},  //
      {Act::Failed_Interval, 0.5f, 1, 250, false},  //
      {Act::Failed_Interval, 0.5f, 1, 250, false},  //
      {Act::Failed_FInish, 0.5f, 1, 250, false},    //
      {Act::none, 0.5f, 1, 250, true},              // Retry shown
  };
  int i = 0;
  // The backdrop's alpha is half the curve value, so 0.25 s gives 0.125. The banner's height is
  // 350 minus 100 times the value, so 0.25 s gives 325. One frame of setup, three timed states of
  // five frames each and the finish make 17 frames.
  for (const Frame& f : timeline) {
    SCOPED_TRACE("frame " + std::to_string(++i));
    Frames(1, kStep);
    EXPECT_EQ(ui.actState(), f.after);
    EXPECT_FLOAT_EQ(back->color.a, f.backAlpha);
    EXPECT_FLOAT_EQ(lose->color.a, f.loseAlpha);
    EXPECT_FLOAT_EQ(LoseY(), f.loseY);
    EXPECT_EQ(retry->activeSelf(), f.retryShown);
  }
  EXPECT_EQ(back->color.r, 0.0f);
  EXPECT_FALSE(next->activeSelf());
}

TEST_F(ResultUiTest, ALongFrameEndsATimedStateAfterOneSampleAndAStoppedClockHoldsIt) {
  ResultUi& ui = MakeOverlay();
  ui.StartClearAct(nullptr);
  Frames(1);  // Clear_Init
  // The sequence runs on scaled time: 1/3 s at scale 4 is 1.33 s, more than the whole one-second
  // fade. The state ends after its single sample at 0, so the banner never reaches full alpha, and
  // the leftover 0.33 s is dropped, since the count restarts at 0.
  Time::SetTimeScale(4.0f);
  Frames(1, 1.0 / 3.0);  // 1.33 s of game time in one frame
  EXPECT_EQ(ui.actState(), Act::Clear_Particle);
  EXPECT_FLOAT_EQ(clear->color.a, 0.0f);  // sampled only at 0
  EXPECT_EQ(ui.count(), 0.0f);

  Time::SetTimeScale(0.0f);
  ui.StartFailedAct(nullptr);
  // The setup state needs a frame but no time, so the sequence still moves on to the dimming and
  // then waits there at its first sample.
  Frames(200);
  EXPECT_EQ(ui.actState(), Act::Failed_FadeIn);
  EXPECT_FLOAT_EQ(back->color.a, 0.0f);
  EXPECT_FALSE(retry->activeSelf());
  Time::SetTimeScale(1.0f);
  // At 60 frames a second this is about 1.17 s, enough to finish the dimming but not the drop that
  // follows.
  Frames(70);
  EXPECT_EQ(ui.actState(), Act::Failed_Lose);
}

TEST_F(ResultUiTest, StartingTheClearSequenceMidFailureRestartsFromItsFirstState) {
  ResultUi& ui = MakeOverlay();
  ui.StartFailedAct(nullptr);
  // This matches the eighth row of the failed timeline: the backdrop is at 0.5 and the banner at
  // 325.
  Frames(8, kStep);  // dimmed, banner half way down
  float dim = back->color.a, y = LoseY();
  ui.StartClearAct(nullptr);
  // Starting a sequence switches state and clears the count at once, without waiting for a frame.
  EXPECT_EQ(ui.actState(), Act::Clear_Init);
  EXPECT_EQ(ui.count(), 0.0f);
  Frames(1, kStep);
  EXPECT_EQ(ui.actState(), Act::Clear_FadeIn);
  Frames(20, kStep);
  EXPECT_TRUE(next->activeSelf());
  // The clear sequence does not touch the failed pictures, so these values match exactly. Hiding
  // them takes _Reset.
  EXPECT_EQ(back->color.a, dim);  // the failed look stays as it was
  EXPECT_EQ(LoseY(), y);
  // The event is sent when a sequence starts, so the interrupted one is listed as well.
  EXPECT_EQ(results, (std::vector<std::string>{"failed", "clear"}));
}

TEST_F(ResultUiTest, AFinishCallbackMayStartTheNextSequence) {
  ResultUi& ui = MakeOverlay();
  std::vector<std::string> finished;
  // Large captures keep the callbacks on the heap, where replacing the stored one frees it.
  const std::string first(200, 'f'), second(200, 's');
  ui.StartFailedAct([&, first] {
    // The state is already `none` when the callback runs. Were it set afterwards, it would wipe
    // out the sequence that the callback starts.
    EXPECT_EQ(ui.actState(), Act::none);
    ui.StartClearAct([&, second] { finished.push_back(second); });
    finished.push_back(first);  // reads its own capture after the replacement
  });
  Frames(17, kStep);
  ASSERT_EQ(finished, std::vector<std::string>{first});
  // The new sequence does not advance in the frame that started it; its first state runs in the
  // next one.
  EXPECT_EQ(ui.actState(), Act::Clear_Init);
  Frames(20, kStep);
  EXPECT_EQ(finished, (std::vector<std::string>{first, second}));
  EXPECT_TRUE(next->activeSelf());
}

TEST_F(ResultUiTest, ResetStopsTheSequenceAndHidesTheOverlayButKeepsTheCallback) {
  ResultUi& ui = MakeOverlay();
  int finished = 0;
  ui.StartFailedAct([&] { ++finished; });
  Frames(17, kStep);
  ASSERT_TRUE(retry->activeSelf());
  ASSERT_EQ(finished, 1);
  // Adds 10 rather than 1, so a wrongly called second callback would show up as 11.
  ui.StartFailedAct([&] { finished += 10; });
  Frames(3, kStep);
  // Three frames are the setup and two timed ones, so the count is above zero here and the check
  // below can tell that _Reset leaves it alone.
  float count = ui.count();
  ui._Reset();
  EXPECT_EQ(ui.actState(), Act::none);
  EXPECT_EQ(ui.count(), count);
  EXPECT_FALSE(retry->activeSelf());
  EXPECT_EQ(back->color, Color(0, 0, 0, 0));
  EXPECT_FLOAT_EQ(LoseY(), 350.0f);
  Frames(30, kStep);
  EXPECT_EQ(finished, 1);  // a reset sequence never finishes
}

TEST_F(ResultUiTest, NextClearsTheEffectsAndFadesOutToExactlyOneReload) {
  MakeFade();
  ResultUi& ui = MakeOverlay();
  ui.StartClearAct(nullptr);
  Frames(13, kStep);
  ASSERT_TRUE(next->activeSelf());
  ParticleSystem* child = celebration[0]->ChildSystems()[0];
  ASSERT_GT(child->particleCount(), 0);

  ui.OnNextButton();
  // Checked before the next frame: the button clears the effects itself and does not leave that to
  // the reload.
  EXPECT_FALSE(celebration[0]->IsAlive());
  EXPECT_EQ(child->particleCount(), 0);
  Frames(30);
  ui.OnNextButton();  // the fade is busy: nothing happens
  ui.OnRetryButton();
  // Now 55 frames after the press, with the cover nearly opaque. The load waits for full cover,
  // which comes within the next ten frames, so the player does not see the scene change.
  Frames(25);
  EXPECT_EQ(loads, 0);  // the cover is not opaque yet
  EXPECT_GT(game::FadeMain::Instance()->alpha(), 0.8f);
  Frames(10);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(rt->activeSceneName(), "MainScene");
  EXPECT_FLOAT_EQ(game::FadeMain::Instance()->alpha(), 1.0f);
  // Two more seconds show that neither the finished fade nor the two ignored presses cause another
  // load.
  Frames(120);
  EXPECT_EQ(loads, 1);
}

TEST_F(ResultUiTest, RetryFadesOutAndReloadsAndWithoutAFadeItSaysSo) {
  ResultUi& ui = MakeOverlay(0);
  {
    LogCapture log;
    // Without a fade the press is logged and dropped; it does not fall back to loading directly.
    ui.OnRetryButton();
    EXPECT_TRUE(log.Contains("no screen fade"));
    Frames(90);
    EXPECT_EQ(loads, 0);
  }
  MakeFade();
  // The same overlay now finds a fade created after it, so the lookup happens at the press and not
  // when the overlay is made.
  ui.OnRetryButton();
  Frames(90);
  EXPECT_EQ(loads, 1);
}

TEST_F(ResultUiTest, MissingPicturesAreReportedOnceAndTheSequenceStillEnds) {
  ResultUi* ui = nullptr;
  // Capturing starts before the overlay is built, so errors logged during its creation count
  // towards the totals below.
  LogCapture log;
  Build([&] {
    GameObject& go = CreateUIObject("Result", &CreateCanvas("C").transform());
    ui = &go.AddComponent<ResultUi>();
  });
  ui->StartFailedAct(nullptr);
  // The sequence uses the backdrop over several frames, yet the error may appear once. Thirty
  // frames are well past the 17 it needs, so a missing picture must not stall it.
  Frames(30, kStep);
  EXPECT_EQ(ui->actState(), Act::none);
  EXPECT_EQ(log.Count(LogLevel::Error, "ResultUi: the backdrop is not set"), 1);
  EXPECT_EQ(log.Count(LogLevel::Error, "ResultUi: the Retry button is not set"), 1);
}

}  // namespace
