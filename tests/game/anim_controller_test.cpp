// AnimController: the repeat and lock filters, the queued request played when a lock completes,
// completion callbacks, delayed and random starts, hidden characters, speeds and bad requests.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "game/player/anim_controller.h"
#include "support/fixture.h"

using engine::AnimationClip;
using engine::Animator;
using engine::AnimatorController;
using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using game::AnimController;
using testsupport::RuntimeTest;
using S = AnimController::AnimState;

namespace {

// Runs the animation controller against a working Animator on a one-bone character and checks
// which state plays, when, and what is logged. Make builds the character, a test then sends
// requests and steps frames, and the checks compare the animator's current and next states with
// what the controller remembers. Callbacks passed through Lock record when a locked state
// completes and in what order. Frame counts in the tests depend on the clip lengths set in
// Controller and on steps of a sixtieth of a second, so changing either means working the counts
// out again.
int Lines(const LogCapture& log, LogLevel level, std::string_view part) {
  int n = 0;
  for (const auto& l : log.lines()) n += l.level == level && l.text.find(part) != std::string::npos;
  return n;
}

// Idle, Move and Happy loop; Attack_1 (1 s) and Death (1 s) play once. `without` leaves a state
// out.
std::shared_ptr<AnimatorController> Controller(const std::string& without = "") {
  auto c = std::make_shared<AnimatorController>();
  struct ClipRow {
    const char* name;
    float length;
    bool loop;
  } clips[] = {{"Idle", 1.0f, true},   {"Move", 0.5f, true},  {"Attack_1", 1.0f, false},
               {"Death", 1.0f, false}, {"Happy", 1.0f, true}, {"BlowStart", 0.6f, true}};
  for (const ClipRow& s : clips) {
    // A state left out here is still a valid request for the controller, which is how a test gets
    // a state that the animator lacks.
    if (without == s.name) continue;
    auto clip = std::make_shared<AnimationClip>(s.name, s.length, s.loop);
    // The track is keyed to the child named Bone that Make creates, so the two names must stay the
    // same.
    clip->Track("Bone").Rot(0.0f, {0, 0, 0}).Rot(s.length * 0.5f, {20, 0, 0});
    c->AddState(s.name, clip);
  }
  return c;
}

class AnimControllerTest : public RuntimeTest {
 protected:
  void Make(std::shared_ptr<AnimatorController> c = Controller(), bool withAnimator = true) {
    Build([&] {
      GameObject& go = GameObject::Create("Enemy");
      GameObject::Create("Bone", &go.transform());
      if (withAnimator) {
        animator = &go.AddComponent<Animator>();
        animator->SetController(std::move(c));
      }
      ctrl = &go.AddComponent<AnimController>();
      ctrl->m_animCompanion = animator;
      character = &go;
    });
  }
  engine::AnimatorStateInfo Current() const { return animator->GetCurrentAnimatorStateInfo(0); }
  engine::AnimatorStateInfo Next() const { return animator->GetNextAnimatorStateInfo(0); }
  // The first true locks until the state completes, the second forces the request past the repeat
  // filter and any lock already held, and 0.1 is the cross-fade.
  void Lock(S state, std::function<void()> cb) {
    ctrl->SetAnimation(state, true, true, 0.1f, std::move(cb));
  }

  GameObject* character = nullptr;
  // Stays null when Make is called without an animator, so Current and Next must not be used then.
  Animator* animator = nullptr;
  AnimController* ctrl = nullptr;
};

TEST_F(AnimControllerTest, ARequestRepeatedEveryFrameCrossFadesOnce) {
  Make();
  for (int i = 0; i < 20; ++i) {
    ctrl->SetAnimation(S::Move);
    Frames(1);
  }
  EXPECT_EQ(animator->transitionsStarted(), 1);
  EXPECT_EQ(ctrl->m_eAnimState(), S::Move);
  EXPECT_TRUE(Current().IsName("Move"));
  // Twenty frames are a third of a second, about 0.67 of the half-second Move clip. A restart on
  // each repeat would have kept this near 0.
  EXPECT_GT(Current().normalizedTime, 0.5f) << "the state was not restarted by the repeats";

  ctrl->SetAnimation(S::Idle);
  ctrl->SetAnimation(S::Move);
  // Idle and Move each differ from the request before them, so both start a cross-fade even with
  // no frame between.
  EXPECT_EQ(animator->transitionsStarted(), 3);
  ctrl->SetAnimation(S::Move, false, true);  // forced: passes the repeat filter
  EXPECT_EQ(animator->transitionsStarted(), 4);
}

TEST_F(AnimControllerTest, MoveSentDuringALockedAttackPlaysOnceTheAttackReachesItsEnd) {
  Make();
  int calls = 0;
  float atCallback = -1.0f;
  Lock(S::Attack_1, [&] {
    ++calls;
    atCallback = Current().normalizedTime;
    EXPECT_TRUE(Current().IsName("Attack_1"));
    EXPECT_EQ(ctrl->stateCompleteWait(), S::None) << "the lock is released before the callback";
  });
  // What each frame's check sees is the animator as the frame before left it.
  float seenTheFrameBefore = 0.0f;
  // 120 frames are two seconds, twice the attack's length, so a callback that never comes ends the
  // loop and fails the check on calls.
  for (int frame = 0; frame < 120; ++frame) {
    ctrl->SetAnimation(S::Move);
    EXPECT_FALSE(Next().IsName("Move")) << "the attack is not interrupted";
    float seen = Current().IsName("Attack_1") ? Current().normalizedTime : 0.0f;
    Frames(1);
    if (calls > 0) break;
    // Skipped on the frame that fires the callback, so after the loop it holds what the previous
    // check saw. That being under 0.9 while the callback saw at least 0.9 shows that completion
    // came at the first chance.
    seenTheFrameBefore = seen;
  }
  ASSERT_EQ(calls, 1);
  EXPECT_GE(atCallback, 0.9f);
  EXPECT_LT(seenTheFrameBefore, 0.9f) << "not a frame later than needed";

  // Then the remembered Move, over the lock's transition.
  EXPECT_EQ(ctrl->m_eAnimState(), S::Move);
  EXPECT_TRUE(Next().IsName("Move"));
  // Seven frames are about 0.117 s, just past the 0.1 cross-fade, so Move has gone from next to
  // current.
  Frames(7);
  EXPECT_TRUE(Current().IsName("Move"));
  EXPECT_EQ(calls, 1);
}

TEST_F(AnimControllerTest, ALockWithNothingAfterItFadesToItsOwnStateOnceMore) {
  Make();
  int calls = 0;
  Lock(S::Attack_1, [&] { ++calls; });
  int started = animator->transitionsStarted();
  for (int i = 0; i < 120 && calls == 0; ++i) Frames(1);
  ASSERT_EQ(calls, 1);
  // With no request waiting, completion starts one more cross-fade, into Attack_1 itself. The lock
  // is gone by then, so the 60 frames below bring neither a second callback nor another fade.
  EXPECT_EQ(animator->transitionsStarted(), started + 1);
  EXPECT_TRUE(Next().IsName("Attack_1"));
  EXPECT_EQ(ctrl->m_eAnimState(), S::Attack_1);
  Frames(60);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(animator->transitionsStarted(), started + 1);
}

TEST_F(AnimControllerTest, AForcedLockCallsTheReplacedLocksCallbackBeforeItsCrossFade) {
  Make();
  std::vector<std::string> events;
  Lock(S::Attack_1, [&] {
    events.push_back(std::string("attack done, fading to ") + std::string(Next().name));
  });
  // A third of a second is enough for the fade into Attack_1 to end, leaving no next state, yet
  // well short of the attack's completion.
  Frames(20);
  Lock(S::Death, [&] { events.push_back("death done"); });
  // The event has no state name because the callback ran inside the second Lock call, before the
  // fade to Death began.
  ASSERT_EQ(events, (std::vector<std::string>{"attack done, fading to "}));
  EXPECT_TRUE(Next().IsName("Death"));
  EXPECT_EQ(ctrl->stateCompleteWait(), S::Death);
  Frames(70);
  EXPECT_EQ(events, (std::vector<std::string>{"attack done, fading to ", "death done"}));
}

TEST_F(AnimControllerTest, ACallbacksOwnRequestIsPlayedWithTheLockReleased) {
  Make();
  // Were the lock still held during the callback, Happy would be queued and not played.
  Lock(S::Attack_1, [&] { ctrl->SetAnimation(S::Happy); });
  Frames(70);
  EXPECT_EQ(ctrl->m_eAnimState(), S::Happy);
  Frames(10);
  EXPECT_TRUE(Current().IsName("Happy"));
}

TEST_F(AnimControllerTest, ADelayedStartWaitsScaledGameTime) {
  struct Case {
    float timeScale;
    // Half a second is 30 frames at full speed and 60 at half speed. The test stops one frame
    // short, then runs two more to step past the boundary.
    int framesBefore;  // still waiting after these
  } cases[] = {{1.0f, 29}, {0.5f, 59}};
  for (const Case& c : cases) {
    // Restarts the fixture by hand, so the second case gets a new character with no state or delay
    // left from the first.
    TearDown();
    SetUp();
    Make();
    engine::Time::SetTimeScale(c.timeScale);
    ctrl->SetAnimation(S::Death, false, false, 0.1f, nullptr, 0.5f);
    EXPECT_EQ(ctrl->m_eAnimState(), S::None) << "unchanged until the routine fires";
    Frames(c.framesBefore);
    EXPECT_FALSE(Next().IsName("Death")) << "time scale " << c.timeScale;
    EXPECT_TRUE(ctrl->delayPending());
    Frames(2);
    EXPECT_TRUE(Next().IsName("Death") || Current().IsName("Death"))
        << "time scale " << c.timeScale;
    EXPECT_EQ(ctrl->m_eAnimState(), S::Death);
  }
}

TEST_F(AnimControllerTest, ALaterRequestCancelsAPendingDelayedStart) {
  Make();
  ctrl->SetAnimation(S::Death, false, false, 0.1f, nullptr, 0.5f);
  Frames(10);
  ctrl->SetAnimation(S::Happy);
  EXPECT_FALSE(ctrl->delayPending());
  // Runs past the half second at which Death would have started.
  Frames(60);
  EXPECT_TRUE(Current().IsName("Happy"));
  EXPECT_EQ(ctrl->m_eAnimState(), S::Happy);
  EXPECT_EQ(animator->transitionsStarted(), 1) << "the delayed Death never started";
}

TEST_F(AnimControllerTest, ARandomStartBeginsUpToAQuarterSecondIn) {
  Make();
  engine::Random::InitState(7);
  std::set<int> distinct;
  for (int i = 0; i < 200; ++i) {
    // Alternates two states so that the repeat filter lets each request through. No frame runs, so
    // Next().time is still the starting offset.
    ctrl->SetAnimation(i % 2 ? S::Idle : S::Move, false, false, 0.1f, nullptr, 0.0f, true);
    float offset = Next().time;
    ASSERT_GE(offset, 0.0f);
    ASSERT_LE(offset, 0.25f);
    // Sorts offsets into hundredths of a second: 0 to 0.25 gives at most 26 values, of which more
    // than 15 must turn up.
    distinct.insert(static_cast<int>(offset * 100));
  }
  EXPECT_GT(distinct.size(), 15u) << "offsets spread over the range";
  ctrl->SetAnimation(S::Happy);
  EXPECT_FLOAT_EQ(Next().time, 0.0f) << "without a random start the state starts at its beginning";
}

TEST_F(AnimControllerTest, AHiddenCharacterDropsRequestsButTakesTheRootMotionFlag) {
  Make();
  // The first frame switches root motion off, so the true seen below can only come from the
  // request made while hidden.
  Frames(1);
  character->SetActive(false);
  ctrl->SetAnimation(S::Move, false, false, 0.1f, nullptr, 0.0f, false, true);
  EXPECT_TRUE(animator->applyRootMotion());
  EXPECT_EQ(ctrl->nextState(), S::None) << "not remembered, so not filtered out later";
  character->SetActive(true);
  // The same state again: had the hidden request been remembered, the repeat filter would drop
  // this one.
  ctrl->SetAnimation(S::Move);
  EXPECT_FALSE(animator->applyRootMotion());
  EXPECT_TRUE(Next().IsName("Move"));
}

TEST_F(AnimControllerTest, ALockPendingWhileHiddenStaysPending) {
  Make();
  int calls = 0;
  Lock(S::Attack_1, [&] { ++calls; });
  Frames(5);
  character->SetActive(false);
  // Two seconds hidden, longer than the whole attack, must neither complete the lock nor drop it.
  Frames(120);
  character->SetActive(true);
  EXPECT_EQ(ctrl->stateCompleteWait(), S::Attack_1);
  EXPECT_EQ(calls, 0);
}

TEST_F(AnimControllerTest, ALockOnAStateTheAnimatorLacksNeverCompletes) {
  LogCapture log;
  Make(Controller("Death"));
  int calls = 0;
  Lock(S::Death, [&] { ++calls; });
  Frames(10);
  ctrl->SetAnimation(S::Move);
  Frames(200);
  EXPECT_EQ(calls, 0);
  // The animator never enters Death, so the lock has no end to see and keeps holding Move back,
  // though 210 frames outlast every clip.
  EXPECT_EQ(ctrl->stateCompleteWait(), S::Death);
  EXPECT_EQ(ctrl->nextState(), S::Move) << "queued behind the lock";
  EXPECT_TRUE(Current().IsName("Idle"));
  EXPECT_EQ(Lines(log, LogLevel::Warning, "no state 'Death'"), 1);
}

TEST_F(AnimControllerTest, SpeedsAreSetOnTheAnimator) {
  Make();
  ctrl->SetAnimationSpeed(1.7f);
  EXPECT_FLOAT_EQ(animator->speed(), 1.7f);
  engine::Random::InitState(3);
  float lo = 2.0f, hi = 0.0f;
  for (int i = 0; i < 2000; ++i) {
    ctrl->SetAnimationRandSpeed();
    lo = std::min(lo, animator->speed());
    hi = std::max(hi, animator->speed());
  }
  EXPECT_GE(lo, 0.99f);
  EXPECT_LE(hi, 1.01f);
  // The lowest and highest draws must reach the outer tenths of the 0.99 to 1.01 range, so a
  // constant speed of 1 would fail.
  EXPECT_LT(lo, 0.992f);
  EXPECT_GT(hi, 1.008f);
}

TEST_F(AnimControllerTest, TheFirstFrameSwitchesRootMotionOff) {
  Make();
  // Set by hand before any frame has run, so the check shows the flag being cleared and not merely
  // off by default.
  animator->applyRootMotion(true);
  Frames(1);
  EXPECT_FALSE(animator->applyRootMotion());
}

TEST_F(AnimControllerTest, BadRequestsAreLoggedAndChangeNothing) {
  Make();
  LogCapture log;
  ctrl->SetAnimation(static_cast<S>(13));
  // Asking for a forced lock does not get a bad state through, and no lock may be left behind.
  ctrl->SetAnimation(static_cast<S>(-1), true, true);
  EXPECT_EQ(Lines(log, LogLevel::Error, "unknown state"), 2);
  EXPECT_EQ(ctrl->nextState(), S::None);
  EXPECT_EQ(ctrl->stateCompleteWait(), S::None);
  EXPECT_EQ(animator->transitionsStarted(), 0);
}

TEST_F(AnimControllerTest, WithoutAnAnimatorRequestsAreLoggedOnceAndSkipped) {
  LogCapture log;
  Make(nullptr, false);
  for (int i = 0; i < 5; ++i) {
    // Alternating, forced requests pass the repeat filter, so the single error shows that the
    // logging itself happens once. The speed call below must not add another.
    ctrl->SetAnimation(i % 2 ? S::Idle : S::Move, true, true);
    Frames(1);
  }
  ctrl->SetAnimationSpeed(2.0f);
  EXPECT_EQ(Lines(log, LogLevel::Error, "no animator is set"), 1);
  EXPECT_EQ(ctrl->nextState(), S::None);
}

}  // namespace
