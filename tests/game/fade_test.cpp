// The screen cover and the title overlay: timelines, defaults, delays, refusals while busy, the
// title's pointer blocking, and scaled time.

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "game/screens/fade_main.h"
#include "game/screens/title_ui.h"
#include "support/fixture.h"

using namespace engine;
using game::FadeMain;
using game::TitleUi;

namespace {

class FadeTest : public testsupport::RuntimeTest {
 protected:
  FadeMain& MakeFade(bool startOpaque = true, float fadeTime = 1.0f) {
    FadeMain* f = nullptr;
    Build([&] {
      GameObject& canvas = CreateCanvas("Fade");
      f = &canvas.AddComponent<FadeMain>();
      GameObject& cover = CreateUIObject("Cover", &canvas.transform());
      image = &cover.AddComponent<Image>();
      image->color = Color(0.2f, 0.4f, 0.6f, 0.5f);
      f->m_fadeImage = image;
      f->m_StartFadeIn = startOpaque;
      f->m_fadeTime = fadeTime;
    });
    return *f;
  }
  TitleUi& MakeTitle(bool visible = true) {
    TitleUi* t = nullptr;
    Build([&] {
      GameObject& canvas = CreateCanvas("Title");
      group = &canvas.AddComponent<CanvasGroup>();
      t = &canvas.AddComponent<TitleUi>();
      t->m_fadeImage = group;
      t->m_StartFade = visible;
    });
    return *t;
  }
  Image* image = nullptr;
  CanvasGroup* group = nullptr;
};

TEST_F(FadeTest, TheCoverStartsAsDesignedAndKeepsItsColour) {
  MakeFade(true);
  EXPECT_FLOAT_EQ(image->color.a, 1.0f);
  EXPECT_FLOAT_EQ(image->color.r, 0.2f);
  EXPECT_EQ(FadeMain::Instance()->state(), FadeMain::State::none);
}

TEST_F(FadeTest, AFadeInRunsItsTimelineAndCallsBackBeforeTheEndState) {
  FadeMain& f = MakeFade(true, 0.5f);
  bool endedSeenInCallback = true;
  int calls = 0;
  ASSERT_TRUE(f.StartFadeIn(-1.0f, 0.0f, [&] {
    ++calls;
    endedSeenInCallback = f.EndedFadeIn();
  }));
  EXPECT_FLOAT_EQ(image->color.a, 1.0f);  // nothing changes until the fade's own step
  Frames(15);                             // 0.25 s of a 0.5 s default fade
  EXPECT_NEAR(image->color.a, 0.5f, 1e-3);
  EXPECT_FALSE(f.EndedFadeIn());
  Frames(15);  // reaches 0.5 s
  EXPECT_FLOAT_EQ(image->color.a, 0.0f);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(endedSeenInCallback);
  EXPECT_TRUE(f.EndedFadeIn());
  EXPECT_TRUE(f.busy());  // closed by the next step
  EXPECT_FALSE(f.StartFadeOut(-1.0f, 0.0f, nullptr));
  Frames(1);
  EXPECT_FALSE(f.busy());
  EXPECT_TRUE(f.EndedFadeIn());
  EXPECT_TRUE(f.StartFadeOut(-1.0f, 0.0f, nullptr));
  EXPECT_FALSE(f.EndedFadeIn());
}

TEST_F(FadeTest, DurationsAndDelays) {
  struct Case {
    float fadeTime, delay;
    int framesToEnd;  // frames until the end state at 1/60 s
  };
  // 0 s ends in the first fade step; a delay must drop strictly below 0 (so 0.05 s needs 4
  // frames) and the fade starts the frame after; NaN and negatives take the default 1 s.
  for (Case c : {Case{0.0f, 0.0f, 1}, Case{0.1f, 0.0f, 6}, Case{-1.0f, 0.0f, 60},
                 Case{std::nanf(""), 0.0f, 60}, Case{0.1f, 0.05f, 10}}) {
    SCOPED_TRACE(testing::Message() << c.fadeTime << " " << c.delay);
    rt.reset();
    rt = std::make_unique<Runtime>();
    FadeMain& f = MakeFade(false);
    ASSERT_TRUE(f.StartFadeOut(c.fadeTime, c.delay, nullptr));
    int frames = 0;
    while (!f.EndedFadeOut() && frames < 200) {
      float before = image->color.a;
      Frames(1);
      ++frames;
      if (f.state() == FadeMain::State::delay) {
        EXPECT_EQ(image->color.a, before);
      }
    }
    EXPECT_NEAR(frames, c.framesToEnd, 1);
    EXPECT_FLOAT_EQ(image->color.a, 1.0f);
  }
}

TEST_F(FadeTest, TheTwoDirectionsAreExclusiveUntilTheEndIsClosed) {
  FadeMain& f = MakeFade(true);
  ASSERT_TRUE(f.StartFadeIn(0.2f, 0.0f, nullptr));
  EXPECT_FALSE(f.StartFadeOut(0.2f, 0.0f, nullptr));
  EXPECT_FALSE(f.StartFadeIn(0.2f, 0.0f, nullptr));
  Frames(13);
  EXPECT_TRUE(f.EndedFadeIn());
  Frames(1);
  EXPECT_TRUE(f.StartFadeOut(0.2f, 0.0f, nullptr));
}

TEST_F(FadeTest, OnlyTheFirstCoverLivesAcrossSceneLoads) {
  int builds = 0;
  std::vector<Ref<FadeMain>> made;
  rt->RegisterScene("S", [&](Runtime&) {
    ++builds;
    GameObject& canvas = CreateCanvas("Fade");
    auto& f = canvas.AddComponent<FadeMain>();
    GameObject& cover = CreateUIObject("Cover", &canvas.transform());
    auto& img = cover.AddComponent<Image>();
    f.m_fadeImage = &img;
    f.m_StartFadeIn = true;
    made.emplace_back(&f);
  });
  rt->LoadSceneNow("S");
  FadeMain* first = FadeMain::Instance();
  ASSERT_TRUE(first->StartFadeIn(0.0f, 0.0f, nullptr));
  Frames(2);
  ASSERT_FLOAT_EQ(first->alpha(), 0.0f);
  rt->LoadScene("S");
  Frames(1);
  EXPECT_EQ(FadeMain::Instance(), first);
  EXPECT_FALSE(made[1]);
  EXPECT_FLOAT_EQ(first->alpha(), 0.0f);  // the survivor keeps its alpha
}

TEST_F(FadeTest, FadesStandStillAtTimeScaleZeroAndResume) {
  FadeMain& f = MakeFade(true);
  ASSERT_TRUE(f.StartFadeIn(1.0f, 0.0f, nullptr));
  Frames(30);
  float mid = image->color.a;
  Time::SetTimeScale(0.0f);
  Frames(120);
  EXPECT_FLOAT_EQ(image->color.a, mid);
  Time::SetTimeScale(1.0f);
  Frames(31);
  EXPECT_TRUE(f.EndedFadeIn());
}

TEST_F(FadeTest, TheTitleLetsThePointerThroughWhileFadingAndCatchesItWhenShown) {
  TitleUi& t = MakeTitle(false);
  EXPECT_FLOAT_EQ(group->alpha, 0.0f);
  EXPECT_TRUE(group->blocksRaycasts);  // the designed setting until a fade starts
  ASSERT_TRUE(t.StartFadeIn(0.1f, 0.0f, nullptr));
  EXPECT_FALSE(group->blocksRaycasts);
  Frames(6);
  EXPECT_TRUE(t.EndedFadeIn());
  EXPECT_FALSE(group->blocksRaycasts);
  Frames(1);  // from the next step on
  EXPECT_TRUE(group->blocksRaycasts);
  ASSERT_TRUE(t.StartFadeOut(0.1f, 0.0f, nullptr));
  Frames(10);
  EXPECT_TRUE(t.EndedFadeOut());
  EXPECT_FALSE(group->blocksRaycasts);
  EXPECT_FLOAT_EQ(group->alpha, 0.0f);
}

TEST_F(FadeTest, SimpleFadeOutReplacesARunningFadeInAndKeepsItsCallback) {
  TitleUi& t = MakeTitle(false);
  int calls = 0;
  ASSERT_TRUE(t.StartFadeIn(1.0f, 0.0f, [&] { ++calls; }));
  Frames(30);
  EXPECT_NEAR(group->alpha, 0.5f, 1e-3);
  t.SimpleFadeOut();
  Frames(1);
  EXPECT_GT(group->alpha, 0.95f);  // starts over from fully shown
  Frames(57);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(t.EndedFadeOut());
  Frames(3);  // its full second (sums of 1/60 s land within a frame of it)
  EXPECT_TRUE(t.EndedFadeOut());
  EXPECT_EQ(calls, 1);  // the fade-in's callback runs at the end of the fade-out
  EXPECT_FLOAT_EQ(group->alpha, 0.0f);
}

TEST_F(FadeTest, AMissingPictureIsLoggedOnceAndTheFadeStillEnds) {
  FadeMain* f = nullptr;
  TitleUi* t = nullptr;
  LogCapture log;
  Build([&] {
    f = &GameObject::Create("Fade").AddComponent<FadeMain>();
    t = &GameObject::Create("Title").AddComponent<TitleUi>();
  });
  ASSERT_TRUE(f->StartFadeIn(0.5f, 0.0f, nullptr));
  ASSERT_TRUE(t->StartFadeOut(0.5f, 0.0f, nullptr));
  Frames(60);
  EXPECT_TRUE(f->EndedFadeIn());
  EXPECT_TRUE(t->EndedFadeOut());
  ASSERT_TRUE(f->StartFadeOut(0.5f, 0.0f, nullptr));  // a second fade says nothing new
  Frames(60);
  EXPECT_EQ(log.Count(LogLevel::Error, "FadeMain: the cover image is not set"), 1);
  EXPECT_EQ(log.Count(LogLevel::Error, "TitleUi: the overlay's canvas group is not set"), 1);
}

}  // namespace
