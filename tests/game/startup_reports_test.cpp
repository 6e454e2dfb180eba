// Start-up of the outside services in the boot scene, and the level-clear reports to them.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "content/scenes.h"
#include "engine/engine.h"
#include "engine/services/services.h"
#include "game/analytics/event_sender.h"
#include "game/analytics/initialize.h"
#include "game/flow/game_main.h"
#include "game/screens/fade_main.h"
#include "support/fixture.h"

using namespace engine;
using game::Analytics::EventSender;

namespace {

// Each test loads the boot scene itself instead of finding it loaded, so it can first change a
// setting or start a service and see how boot reacts.
class StartupTest : public testsupport::RuntimeTest {
 protected:
  void SetUp() override {
    // The base set-up comes first because the next line dereferences rt.
    RuntimeTest::SetUp();
    content::RegisterScenes(*rt);
  }
  ServiceJournal& journal() { return Services::Current().journal(); }
  // Flattens the journal to "service.call" strings in call order, such as "social.init". Fields
  // and parameters are dropped, so comparisons cover which calls were made and in what order.
  std::vector<std::string> Calls() {
    std::vector<std::string> out;
    for (const auto& c : journal().calls()) out.push_back(c.service + "." + c.call);
    return out;
  }
};

TEST_F(StartupTest, BootStartsTheServicesAndHandsOverToTheMainScene) {
  rt->LoadSceneNow(content::kBootScene);
  // Checked before any frame has run: only the social start belongs to loading, and the other
  // services follow during the next two frames.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"social.init"}));  // at creation
  Frames(1);
  EXPECT_EQ(rt->activeSceneName(), content::kMainScene);
  Frames(1);
  EXPECT_EQ(Calls(),
            (std::vector<std::string>{"social.init", "attribution.start", "analytics.initialize",
                                      "social.initialized", "social.activateApp"}));
  EXPECT_TRUE(EventSender::Instance().IsReady());
  // What outlives the boot scene, and what does not.
  EXPECT_NE(rt->FindGameObject("FacebookSdkInitialize"), nullptr);
  EXPECT_NE(rt->FindGameObject("AppsFlyerObject"), nullptr);
  EXPECT_NE(rt->FindGameObject("GameAnalyticsInitialize"), nullptr);
  EXPECT_EQ(rt->FindGameObject("Initialize"), nullptr);
}

TEST_F(StartupTest, ReloadingTheMainSceneRunsNoStartUpAgain) {
  rt->LoadSceneNow(content::kBootScene);
  Frames(3);
  // Taken once boot has settled. Comparing the whole journal's length catches a repeated call to
  // any service, not just a second init.
  size_t calls = journal().calls().size();
  rt->LoadScene(content::kMainScene);
  Frames(3);
  EXPECT_EQ(journal().calls().size(), calls);
}

TEST_F(StartupTest, AnAlreadyStartedSocialServiceIsOnlyActivated) {
  // Stands in for a start made before boot. The two frames let it complete, and the journal length
  // taken next keeps these calls out of the comparison.
  Services::Current().social().Init(nullptr, nullptr);
  Frames(2);
  size_t before = journal().calls().size();
  rt->LoadSceneNow(content::kBootScene);
  std::vector<std::string> all = Calls();
  std::vector<std::string> after(all.begin() + static_cast<long>(before), all.end());
  EXPECT_EQ(after, (std::vector<std::string>{"social.activateApp"}));
  // Gives a late second init time to appear; the one counted below is the test's own.
  Frames(3);
  EXPECT_EQ(journal().Count("social", "init"), 1);
}

TEST_F(StartupTest, AFailedSocialStartIsLoggedOnceAndReportsStayOff) {
  // Must be set before the load, since boot calls the social init while the scene is being
  // created.
  Services::Current().settings().socialFails = true;
  LogCapture log;
  rt->LoadSceneNow(content::kBootScene);
  Frames(5);
  EXPECT_EQ(log.Count(LogLevel::Info, "Failed to Initialize the Facebook SDK"), 1);
  EXPECT_EQ(journal().Count("social", "activateApp"), 0);
  EXPECT_FALSE(EventSender::Instance().IsReady());
}

TEST_F(StartupTest, TheServiceCoveringTheGamePausesEverythingAndUncoveringResumes) {
  rt->LoadSceneNow(content::kBootScene);
  Frames(3);
  game::FadeMain* fade = game::FadeMain::Instance();
  ASSERT_NE(fade, nullptr);
  // Without a fade under way, an unchanged alpha during the pause would prove nothing.
  ASSERT_TRUE(fade->busy());  // the attempt's fade-in
  LocalSocialSdk* social = Services::Current().localSocial();
  ASSERT_NE(social, nullptr);
  // The argument tells whether the game is visible: false stops time, true restores it.
  social->SimulateHide(false);
  EXPECT_EQ(Time::timeScale(), 0.0f);
  float alpha = fade->alpha();
  // Frames still run while covered, but at time scale 0 the fade must not advance.
  Frames(120);
  EXPECT_FLOAT_EQ(fade->alpha(), alpha);
  social->SimulateHide(true);
  EXPECT_EQ(Time::timeScale(), 1.0f);
  Frames(10);
  EXPECT_LT(fade->alpha(), alpha);
}

TEST_F(StartupTest, TrackingOutcomesEachStartTheAnalyticsService) {
  rt->LoadSceneNow(content::kBootScene);
  Frames(1);
  auto* listener =
      static_cast<LocalAnalyticsSdk&>(Services::Current().analytics()).trackingListener();
  ASSERT_NE(listener, nullptr);
  listener->GameAnalyticsATTListenerNotDetermined();
  listener->GameAnalyticsATTListenerRestricted();
  listener->GameAnalyticsATTListenerDenied();
  listener->GameAnalyticsATTListenerAuthorized();
  // One initialize from boot plus one for each of the four outcomes; no frame is needed in
  // between.
  EXPECT_EQ(journal().Count("analytics", "initialize"), 5);
}

// ---------------------------------------------------------------- reports

class ReportTest : public testsupport::RuntimeTest {
 protected:
  // Brings up only the chosen services, without a scene. The social start needs two frames to
  // finish, while attribution counts as ready straight after Start.
  void Ready(bool social, bool attribution) {
    Services& s = Services::Current();
    if (social) {
      s.social().Init(nullptr, nullptr);
      Frames(2);
    }
    if (attribution) s.attribution().Start("");
  }
};

TEST_F(ReportTest, BothReadySendsOneEventEachSocialFirst) {
  Ready(true, true);
  // Capturing begins after the services are up, so the log holds only the two lines of the report.
  LogCapture log;
  EXPECT_TRUE(EventSender::Instance().SendLevelClear(-4, 12));
  const auto& calls = Services::Current().journal().calls();
  ASSERT_GE(calls.size(), 2u);
  // Indexed from the end because the start-up calls come first in the same journal.
  const ServiceCall& fb = calls[calls.size() - 2];
  const ServiceCall& af = calls[calls.size() - 1];
  EXPECT_EQ(fb.call, "logAppEvent");
  EXPECT_EQ(fb.fields, (EventParams{{"name", "fb_mobile_level_achieved"}}));
  EXPECT_EQ(fb.params, (EventParams{{"fb_level", "-4"}}));
  EXPECT_EQ(af.call, "sendEvent");
  EXPECT_EQ(af.fields, (EventParams{{"name", "af_level_achieved"}}));
  EXPECT_EQ(af.params, (EventParams{{"af_level", "-4"}, {"af_score", "12"}}));
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(log.lines()[0].text, "FB.LogAppEvent( AppEventName.AchievedLevel )");
  EXPECT_EQ(log.lines()[1].text, "AppsFlyer.sendEvent( AFInAppEvents.LEVEL_ACHIEVED )");
  // Repeats are not folded together.
  EventSender::Instance().SendLevelClear(1, 1);
  // One from the first report and one from this repeat with different values.
  EXPECT_EQ(Services::Current().journal().Count("social", "logAppEvent"), 2);
}

TEST_F(ReportTest, AnyServiceNotReadyMeansNoServiceHearsOfIt) {
  struct Case {
    bool social, attribution;
  };
  for (Case c : {Case{false, true}, Case{true, false}, Case{false, false}}) {
    SCOPED_TRACE(testing::Message() << c.social << c.attribution);
    // The old runtime is destroyed before its successor is built; plain assignment would construct
    // the new one while the old still lived. Each case needs fresh services: state carried over
    // from the first two would leave both ready in the third.
    rt.reset();
    rt = std::make_unique<Runtime>();
    Ready(c.social, c.attribution);
    LogCapture log;
    EXPECT_FALSE(EventSender::Instance().IsReady());
    EXPECT_FALSE(EventSender::Instance().SendLevelClear(2, 3));
    EXPECT_EQ(log.Count(LogLevel::Error, "Faild to SendLevelClear(), Not ready to send an event."),
              1);
    EXPECT_EQ(Services::Current().journal().Count("social", "logAppEvent"), 0);
    EXPECT_EQ(Services::Current().journal().Count("attribution", "sendEvent"), 0);
  }
}

TEST_F(ReportTest, TheJournalAppendsAsJsonLines) {
  Ready(true, true);
  EventSender::Instance().SendLevelClear(3, 7);
  std::string path = testing::TempDir() + "/journal.jsonl";
  // AppendTo keeps existing content, so a file left by an earlier run would break the line count.
  std::remove(path.c_str());
  ASSERT_TRUE(Services::Current().journal().AppendTo(path));
  ASSERT_TRUE(Services::Current().journal().AppendTo(path));  // appends, keeps what was there
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  size_t n = Services::Current().journal().calls().size();
  // Each append writes the whole journal, one line per call, not just what is new: with n calls,
  // two appends give 2n lines.
  ASSERT_EQ(lines.size(), 2 * n);
  // Line n - 1 ends the first copy. It is the attribution event, because the social one is sent
  // before it.
  EXPECT_EQ(
      lines[n - 1],
      R"({"service":"attribution","call":"sendEvent","name":"af_level_achieved","params":{"af_level":"3","af_score":"7"}})");
  LogCapture log;
  // A path that cannot be opened gives false and a log line.
  EXPECT_FALSE(Services::Current().journal().AppendTo("/nonexistent-dir/journal.jsonl"));
  EXPECT_TRUE(log.Contains("cannot be written"));
}

}  // namespace
