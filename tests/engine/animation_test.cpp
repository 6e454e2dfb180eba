// The animator's promises: the default state on enabling, normalized time, cross-fades (source
// while running, target after, start offsets, interruptions), speed and time scale, root motion,
// unknown states, culling out of view, and how clips sample their keys.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/animation/animator.h"
#include "engine/animation/animator_controller.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/model.h"
#include "support/fixture.h"

using namespace engine;
using testsupport::RuntimeTest;

namespace {

int Lines(const LogCapture& log, LogLevel level, std::string_view part) {
  int n = 0;
  for (const auto& l : log.lines()) n += l.level == level && l.text.find(part) != std::string::npos;
  return n;
}

// The x angle (degrees) a bone's rotation makes about its x axis.
float AngleX(const Transform& t) {
  Vector3 f = t.localRotation() * Vector3(0, 0, 1);
  return std::atan2(-f.y, f.z) * math::kRad2Deg;
}

// Clips key the bone "Arm" about x: Idle holds 0, Swing goes 0 -> 90 degrees linearly over one
// second and loops, Punch goes 0 -> 60 over half a second and holds.
std::shared_ptr<AnimatorController> TestController() {
  auto idle = std::make_shared<AnimationClip>("Idle", 1.0f, true);
  idle->Track("Arm").Rot(0.0f, {0, 0, 0});
  auto swing = std::make_shared<AnimationClip>("Swing", 1.0f, true);
  {
    auto& t = swing->Track("Arm");
    t.interpolation = KeyInterpolation::Linear;
    t.Rot(0.0f, {0, 0, 0}).Rot(1.0f, {90, 0, 0});
  }
  auto punch = std::make_shared<AnimationClip>("Punch", 0.5f, false);
  {
    auto& t = punch->Track("Arm");
    t.interpolation = KeyInterpolation::Linear;
    t.Rot(0.0f, {0, 0, 0}).Rot(0.5f, {60, 0, 0});
  }
  auto c = std::make_shared<AnimatorController>();
  c->AddState("Idle", idle).AddState("Swing", swing).AddState("Punch", punch);
  return c;
}

class AnimationTest : public RuntimeTest {
 protected:
  void Make(std::shared_ptr<AnimatorController> controller = TestController()) {
    Build([&] {
      GameObject& go = GameObject::Create("Character");
      GameObject& body = GameObject::Create("Body", &go.transform());
      GameObject& arm = GameObject::Create("Arm", &body.transform());
      arm.transform().SetLocalPosition({0.3f, 1.4f, 0});
      animator = &go.AddComponent<Animator>();
      animator->SetController(std::move(controller));
      character = &go;
      this->arm = &arm.transform();
    });
  }
  AnimatorStateInfo Current() const { return animator->GetCurrentAnimatorStateInfo(0); }

  GameObject* character = nullptr;
  Animator* animator = nullptr;
  Transform* arm = nullptr;
};

TEST_F(AnimationTest, EnablingPlaysTheDefaultStateFromItsStart) {
  Make();
  EXPECT_TRUE(Current().IsName("Idle"));
  EXPECT_FLOAT_EQ(Current().time, 0.0f);
  animator->Play("Swing", 0, 0.5f);
  Frames(6);
  EXPECT_TRUE(Current().IsName("Swing"));

  animator->SetEnabled(false);
  Frames(3);
  EXPECT_TRUE(Current().IsName("Swing")) << "a disabled animator keeps its state";
  animator->SetEnabled(true);
  EXPECT_TRUE(Current().IsName("Idle"));
  EXPECT_FLOAT_EQ(Current().time, 0.0f);

  // Hiding and showing the object counts as disabling and enabling.
  animator->CrossFadeInFixedTime("Swing", 0.0f);
  Frames(10);
  character->SetActive(false);
  character->SetActive(true);
  EXPECT_TRUE(Current().IsName("Idle"));
  EXPECT_FLOAT_EQ(Current().time, 0.0f);
}

TEST_F(AnimationTest, NormalizedTimeKeepsGrowingWhileTheClipLoopsOrHolds) {
  Make();
  animator->Play("Swing");
  Frames(90);  // 1.5 s of a 1 s loop
  EXPECT_NEAR(Current().normalizedTime, 1.5f, 1e-3f);
  EXPECT_NEAR(AngleX(*arm), 45.0f, 0.5f) << "the loop is half way through its second cycle";

  animator->Play("Punch");
  Frames(60);  // 1 s of a 0.5 s clip that holds its end
  EXPECT_NEAR(Current().normalizedTime, 2.0f, 1e-3f);
  EXPECT_NEAR(AngleX(*arm), 60.0f, 0.5f);
}

TEST_F(AnimationTest, ACrossFadeReportsItsSourceUntilItHasRunItsTime) {
  Make();
  animator->Play("Swing");
  Frames(30);  // Swing at 0.5 s, arm at 45 degrees
  animator->CrossFadeInFixedTime("Punch", 0.2f);

  // At once: still Swing, with Punch coming in.
  EXPECT_TRUE(Current().IsName("Swing"));
  EXPECT_TRUE(animator->IsInTransition(0));
  EXPECT_TRUE(animator->GetNextAnimatorStateInfo(0).IsName("Punch"));

  Frames(6);  // 0.1 s: half way; Swing is at 0.6 s (54), Punch at 0.1 s (12)
  EXPECT_TRUE(Current().IsName("Swing"));
  EXPECT_NEAR(Current().normalizedTime, 0.6f, 1e-3f);
  EXPECT_NEAR(animator->transitionProgress(), 0.5f, 1e-3f);
  EXPECT_NEAR(AngleX(*arm), (54.0f + 12.0f) * 0.5f, 0.7f) << "the two poses are blended";

  Frames(7);  // the fade has run its 0.2 s
  EXPECT_TRUE(Current().IsName("Punch"));
  EXPECT_FALSE(animator->IsInTransition(0));
  EXPECT_TRUE(animator->GetNextAnimatorStateInfo(0).name.empty());
  EXPECT_NEAR(Current().time, 13.0f / 60.0f, 1e-3f) << "the target's clock ran during the fade";
  EXPECT_NEAR(AngleX(*arm), 26.0f, 0.5f);
}

TEST_F(AnimationTest, AStartOffsetBeginsTheTargetPartWayIn) {
  Make();
  animator->CrossFadeInFixedTime("Swing", 0.1f, 0, 0.25f);
  EXPECT_NEAR(animator->GetNextAnimatorStateInfo(0).time, 0.25f, 1e-5f);
  Frames(7);
  EXPECT_TRUE(Current().IsName("Swing"));
  EXPECT_NEAR(Current().normalizedTime, 0.25f + 7.0f / 60.0f, 1e-3f);

  animator->CrossFadeInFixedTime("Punch", 0.0f, 0, 0.4f);  // no fade: at once
  EXPECT_TRUE(Current().IsName("Punch"));
  EXPECT_NEAR(Current().normalizedTime, 0.8f, 1e-5f);
}

TEST_F(AnimationTest, AnInterruptedFadeStartsFromThePoseOnShowWithoutAJump) {
  Make();
  animator->Play("Swing", 0, 0.5f);  // 45 degrees
  Frames(1);
  animator->CrossFadeInFixedTime("Idle", 0.2f);
  Frames(6);  // half way between about 50 and 0
  float shown = AngleX(*arm);
  ASSERT_GT(shown, 15.0f);
  ASSERT_LT(shown, 35.0f);

  animator->CrossFadeInFixedTime("Punch", 0.2f);
  EXPECT_TRUE(Current().IsName("Idle")) << "the state the first fade was heading for";
  EXPECT_TRUE(animator->GetNextAnimatorStateInfo(0).IsName("Punch"));
  Frames(1);
  EXPECT_NEAR(AngleX(*arm), shown, 3.0f) << "no jump at the interruption";
  Frames(12);
  EXPECT_TRUE(Current().IsName("Punch"));
}

TEST_F(AnimationTest, SpeedAndTheTimeScaleBothScaleTheClock) {
  Make();
  animator->Play("Swing");
  animator->speed(2.0f);
  Frames(15);  // 0.25 s at double speed
  EXPECT_NEAR(Current().normalizedTime, 0.5f, 1e-3f);
  animator->speed(1.0f);
  Time::SetTimeScale(0.5f);
  Frames(30);  // 0.5 s of real time at half game speed
  EXPECT_NEAR(Current().normalizedTime, 0.75f, 1e-3f);
  Time::SetTimeScale(0.0f);
  Frames(30);
  EXPECT_NEAR(Current().normalizedTime, 0.75f, 1e-3f) << "a stopped game stops the animators";
}

TEST_F(AnimationTest, UnknownStatesAndLayersAreLoggedAndChangeNothing) {
  Make();
  animator->Play("Swing");
  Frames(3);
  LogCapture log;
  int before = animator->transitionsStarted();
  animator->CrossFadeInFixedTime("Dance", 0.1f);
  animator->CrossFadeInFixedTime("Punch", 0.1f, 1);
  animator->Play("");
  EXPECT_EQ(Lines(log, LogLevel::Warning, "Dance"), 1);
  EXPECT_EQ(Lines(log, LogLevel::Warning, "layer 1"), 1);
  EXPECT_EQ(animator->transitionsStarted(), before);
  EXPECT_TRUE(Current().IsName("Swing"));
  EXPECT_FALSE(animator->IsInTransition(0));
  EXPECT_FALSE(animator->HasState(0, "Dance"));
  EXPECT_TRUE(animator->HasState(0, "Punch"));
  EXPECT_FALSE(animator->HasState(1, "Punch"));
}

TEST_F(AnimationTest, AMissingBoneIsReportedOnceAndTheOthersStillMove) {
  auto c = TestController();
  auto extra = std::make_shared<AnimationClip>("Wave", 1.0f, true);
  extra->Track("Tail").Rot(0.0f, {0, 0, 30});
  extra->Track("Arm").Rot(0.0f, {30, 0, 0});
  c->AddState("Wave", extra);
  LogCapture log;
  Make(c);
  EXPECT_EQ(Lines(log, LogLevel::Warning, "no bone 'Tail'"), 1);
  animator->Play("Wave");
  Frames(2);
  EXPECT_NEAR(AngleX(*arm), 30.0f, 0.1f);
}

TEST_F(AnimationTest, KeysAreOffsetsFromTheBindPose) {
  auto clip = std::make_shared<AnimationClip>("Lift", 1.0f, false);
  clip->Track("Arm").Pos(0.0f, {0, 0.5f, 0}).Scale(0.0f, {2, 2, 2});
  auto c = std::make_shared<AnimatorController>();
  c->AddState("Lift", clip);
  Make(c);
  Frames(1);
  EXPECT_NEAR(arm->localPosition().x, 0.3f, 1e-5f);
  EXPECT_NEAR(arm->localPosition().y, 1.9f, 1e-5f);
  EXPECT_NEAR(arm->localScale().y, 2.0f, 1e-5f);
}

TEST_F(AnimationTest, RootMotionMovesTheObjectInsteadOfTheRootBone) {
  // The body walks 1 unit forward per 1 s cycle; the last key closes the loop ahead of the first.
  auto walk = std::make_shared<AnimationClip>("Walk", 1.0f, true);
  auto& t = walk->Track("Body");
  t.interpolation = KeyInterpolation::Linear;
  t.Pos(0.0f, {0, 0, 0}).Pos(1.0f, {0, 0, 1});
  auto c = std::make_shared<AnimatorController>();
  c->rootBone = "Body";
  c->AddState("Walk", walk);

  Make(c);
  Transform* body = character->transform().Find("Body");
  animator->applyRootMotion(true);
  Frames(90);
  EXPECT_NEAR(character->transform().position().z, 1.5f, 0.02f) << "over a cycle and a half";
  EXPECT_NEAR(body->localPosition().z, 0.0f, 1e-5f);

  animator->applyRootMotion(false);
  Frames(15);
  EXPECT_NEAR(character->transform().position().z, 1.5f, 0.02f);
  EXPECT_NEAR(body->localPosition().z, 0.75f, 0.02f) << "in place, the bone carries the motion";
}

// Turns the camera half round in the late steps, after the animators have run.
class TurnAround : public Behaviour {
 public:
  bool turn = false;
  void LateUpdate() override {
    if (!turn) return;
    turn = false;
    transform().SetRotation(math::Euler(0, 180, 0));
  }
};

// Two characters on one spot behind a camera that turns round when told: the first always
// poses its bones, the second culls.
TurnAround* BuildTwins(Runtime& rt, Animator* twins[2], Transform* arms[2]) {
  rt.screen().SetResolution(1080, 1920);
  TurnAround* camera = nullptr;
  rt.Build([&] {
    GameObject& cam = GameObject::Create("Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<Camera>();
    camera = &cam.AddComponent<TurnAround>();
    for (int i = 0; i < 2; ++i) {
      GameObject& go = GameObject::Create(i ? "Culled" : "Seen");
      go.transform().SetPosition({0, 0, -50});
      GameObject& arm = GameObject::Create("Arm", &go.transform());
      arm.transform().SetLocalPosition({0.3f, 1.4f, 0});
      twins[i] = &go.AddComponent<Animator>();
      twins[i]->SetController(TestController());
      arms[i] = &arm.transform();
    }
    twins[1]->cullingMode(Animator::CullingMode::CullUpdateTransforms);
  });
  return camera;
}

// Two characters on one spot behind the camera: one always poses its bones, the other culls.
// Whatever they are asked, the culled one must show the same pose once the camera sees it.
TEST_F(AnimationTest, ACulledAnimatorKeepsItsClocksAndShowsTheSamePoseWhenSeen) {
  Animator* twins[2] = {};
  Transform* arms[2] = {};
  TurnAround* camera = BuildTwins(*rt, twins, arms);
  auto both = [&](auto&& f) {
    for (Animator* a : twins) f(*a);
  };
  both([](Animator& a) { a.Play("Swing", 0, 0.25f); });
  Frames(12);
  EXPECT_GT(AngleX(*arms[0]), 20.0f);
  EXPECT_NEAR(AngleX(*arms[1]), 0.0f, 1e-4f) << "out of view, nothing is posed";
  EXPECT_TRUE(twins[1]->poseStale());
  EXPECT_FLOAT_EQ(twins[1]->GetCurrentAnimatorStateInfo(0).time,
                  twins[0]->GetCurrentAnimatorStateInfo(0).time)
      << "the clocks run on";

  // A fade interrupted half way starts from the pose that would show.
  both([](Animator& a) { a.CrossFadeInFixedTime("Idle", 0.2f); });
  Frames(6);
  both([](Animator& a) { a.CrossFadeInFixedTime("Punch", 0.3f); });
  Frames(3);
  EXPECT_TRUE(twins[1]->poseStale());

  camera->turn = true;  // seen from the late steps on: posed before the frame is drawn
  Frames(1);
  EXPECT_FALSE(twins[1]->poseStale());
  const Quaternion seen = arms[0]->localRotation(), culled = arms[1]->localRotation();
  for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(culled[k], seen[k]) << "component " << k;
  EXPECT_GT(AngleX(*arms[1]), 5.0f);

  Frames(5);
  EXPECT_FLOAT_EQ(AngleX(*arms[1]), AngleX(*arms[0])) << "in view it poses every frame";
}

uint32_t Bits(float f) {
  uint32_t b = 0;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

// Twins behind the camera again, for as long as the frames' steps the system keeps run round
// several times, the frame time changing every frame: the culled one dozes, its clocks moved
// only when it is asked or woken. Whatever wakes it, it must stand where its twin stands, to the
// bit: clocks, state, cross-fade and bones; and both are asked and told the same throughout.
TEST_F(AnimationTest, ADozingAnimatorWakesWhereItsTwinStandsToTheBit) {
  struct Case {
    const char* name;
    bool askEveryFrame;
    // Done to both twins just before the wake (frame 2600); returns whether the camera turns.
    std::function<bool(Animator& animator, bool culled)> wake;
  };
  const Case cases[] = {
      {"the camera comes round", false, [](Animator&, bool) { return true; }},
      {"asked every frame, then seen", true, [](Animator&, bool) { return true; }},
      {"moved into view", false,
       [](Animator& a, bool) {
         a.transform().SetPosition({0, 0, 50});
         return false;
       }},
      {"no longer culls", false,
       [](Animator& a, bool culled) {
         if (culled) a.cullingMode(Animator::CullingMode::AlwaysAnimate);
         return false;
       }},
      {"switched off a while, then on and seen", false,
       [&](Animator& a, bool) {
         a.SetEnabled(false);
         return true;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rt.reset();  // one runtime at a time
    rt = std::make_unique<Runtime>();
    Animator* twins[2] = {};
    Transform* arms[2] = {};
    TurnAround* camera = BuildTwins(*rt, twins, arms);
    auto both = [&](auto&& f) {
      for (int i = 0; i < 2; ++i) f(*twins[i], i == 1);
    };
    auto sameClocks = [&](const std::string& when) {
      SCOPED_TRACE(when);
      for (int which = 0; which < 2; ++which) {
        const AnimatorStateInfo seen = which ? twins[0]->GetNextAnimatorStateInfo(0)
                                             : twins[0]->GetCurrentAnimatorStateInfo(0);
        const AnimatorStateInfo culled = which ? twins[1]->GetNextAnimatorStateInfo(0)
                                               : twins[1]->GetCurrentAnimatorStateInfo(0);
        EXPECT_EQ(culled.name, seen.name);
        EXPECT_EQ(Bits(culled.time), Bits(seen.time)) << culled.time << " against " << seen.time;
        EXPECT_EQ(Bits(culled.normalizedTime), Bits(seen.normalizedTime));
      }
      EXPECT_EQ(twins[1]->IsInTransition(0), twins[0]->IsInTransition(0));
      EXPECT_EQ(Bits(twins[1]->transitionProgress()), Bits(twins[0]->transitionProgress()));
    };
    auto sameBones = [&](const std::string& when) {
      SCOPED_TRACE(when);
      EXPECT_FALSE(twins[1]->poseStale());
      const Quaternion seen = arms[0]->localRotation(), culled = arms[1]->localRotation();
      for (int k = 0; k < 4; ++k) EXPECT_EQ(Bits(culled[k]), Bits(seen[k])) << "component " << k;
    };

    both([](Animator& a, bool) { a.Play("Swing", 0, 0.1f); });
    const char* states[] = {"Idle", "Punch", "Swing"};
    for (int f = 0; f < 2600; ++f) {
      if (f % 400 == 399) {
        both([&](Animator& a, bool) { a.CrossFadeInFixedTime(states[(f / 400) % 3], 0.3f); });
      }
      if (f == 1300) both([](Animator& a, bool) { a.speed(0.7f); });
      if (f == 1700) both([](Animator& a, bool) { a.speed(0.7f); });  // the same: changes nothing
      if (f == 2590)
        both([](Animator& a, bool) { a.CrossFadeInFixedTime("Swing", 0.5f, 0, 0.2f); });
      Frames(1, testsupport::kFrame * (0.5 + double((f * 7919) % 101) / 100.0));
      if (c.askEveryFrame) sameClocks("frame " + std::to_string(f));
    }
    EXPECT_TRUE(twins[1]->poseStale()) << "out of view all along";
    bool turn = false;
    both([&](Animator& a, bool culled) { turn = c.wake(a, culled); });
    if (!twins[0]->enabled()) {
      Frames(300);
      sameClocks("switched off");
      both([](Animator& a, bool) { a.SetEnabled(true); });
      Frames(200);
    }
    camera->turn = turn;
    Frames(1, testsupport::kFrame * 0.9);
    sameClocks("woken");
    sameBones("woken");
    Frames(5);
    sameBones("then");
  }
}

// Many culled animators doze behind the camera; some are destroyed or switched off while they
// doze, others made later. The rest, seen at last, stand where one posed all along stands.
TEST_F(AnimationTest, DozingAnimatorsComeAndGoWithoutDisturbingTheOthers) {
  rt->screen().SetResolution(1080, 1920);
  TurnAround* camera = nullptr;
  std::vector<Animator*> culled;
  auto make = [&](const char* name, bool culls) {
    Animator* made = nullptr;
    Transform* arm = nullptr;
    Build([&] {
      GameObject& go = GameObject::Create(name);
      go.transform().SetPosition({0, 0, -50});
      arm = &GameObject::Create("Arm", &go.transform()).transform();
      made = &go.AddComponent<Animator>();
      made->SetController(TestController());
      if (culls) made->cullingMode(Animator::CullingMode::CullUpdateTransforms);
    });
    made->Play("Swing", 0, 0.1f);
    return std::make_pair(made, arm);
  };
  Build([&] {
    GameObject& cam = GameObject::Create("Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<Camera>();
    camera = &cam.AddComponent<TurnAround>();
  });
  auto [seen, seenArm] = make("Seen", false);
  std::vector<Transform*> arms;
  for (int i = 0; i < 6; ++i) {
    auto [a, arm] = make("Culled", true);
    culled.push_back(a);
    arms.push_back(arm);
  }
  Frames(700);
  rt->Destroy(culled[1]->gameObject());
  Frames(1);
  culled[2]->gameObject().SetActive(false);
  rt->Destroy(*culled[3]);
  Frames(600);
  auto [late, lateArm] = make("Late", true);
  Frames(10);
  culled[2]->gameObject().SetActive(true);  // plays its default state from its start again
  Frames(900);
  camera->turn = true;
  Frames(1);
  const Quaternion want = seenArm->localRotation();
  for (int i : {0, 4, 5}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Bits(culled[static_cast<size_t>(i)]->GetCurrentAnimatorStateInfo(0).time),
              Bits(seen->GetCurrentAnimatorStateInfo(0).time));
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ(Bits(arms[static_cast<size_t>(i)]->localRotation()[k]), Bits(want[k]));
  }
  EXPECT_FALSE(culled[2]->poseStale());
  EXPECT_FALSE(late->poseStale());
  EXPECT_LT(late->GetCurrentAnimatorStateInfo(0).time, seen->GetCurrentAnimatorStateInfo(0).time);
  EXPECT_EQ(rt->System<AnimationSystem>().animators().size(), 6u);
}

// A clip that does not loop holds its last keys, and an animator holding them does not work the
// pose out again each frame. What it shows must still be what the clip says: the same as a twin
// that never held, after a bone is written over, after playing part way in again, and after
// binding to a new rest pose.
TEST_F(AnimationTest, AHeldPoseStaysWhatTheClipSaysWhateverHappensToIt) {
  Animator* twins[2] = {};
  Transform* arms[2] = {};
  Build([&] {
    for (int i = 0; i < 2; ++i) {
      GameObject& go = GameObject::Create(i ? "Held" : "Fresh");
      GameObject& arm = GameObject::Create("Arm", &go.transform());
      arm.transform().SetLocalPosition({0.3f, 1.4f, 0});
      twins[i] = &go.AddComponent<Animator>();
      twins[i]->SetController(TestController());
      arms[i] = &arm.transform();
    }
  });
  Animator& held = *twins[1];
  Transform& arm = *arms[1];
  auto sameBits = [](const Transform& a, const Transform& b) {
    return std::memcmp(&a.localRotation(), &b.localRotation(), sizeof(Quaternion)) == 0 &&
           a.localPosition() == b.localPosition() &&
           std::memcmp(&a.localScale(), &b.localScale(), sizeof(Vector3)) == 0;
  };
  // The fresh twin plays the looping Idle for a frame (nothing held), then both take the same
  // request and play a frame.
  auto compareAfter = [&](const char* what, auto&& request) {
    twins[0]->Play("Idle");
    Frames(1);
    request(held);
    request(*twins[0]);
    Frames(1);
    EXPECT_TRUE(sameBits(arm, *arms[0])) << what;
  };

  held.Play("Punch");
  Frames(60);  // 1 s of a 0.5 s clip: held since its end
  EXPECT_NEAR(AngleX(arm), 60.0f, 0.5f);
  const Quaternion atEnd = arm.localRotation();

  arm.SetLocalRotation(Quaternion(1, 0, 0, 0));
  arm.SetLocalScale(Vector3(2.0f));
  Frames(1);
  EXPECT_EQ(std::memcmp(&arm.localRotation(), &atEnd, sizeof atEnd), 0) << "written over";
  EXPECT_EQ(arm.localScale(), Vector3(1.0f)) << "written over";

  const struct {
    const char* what;
    float normalizedTime;
  } replays[] = {{"played part way in again", 0.4f},
                 {"played from its end again", 1.0f},
                 {"played far past its end", 7.0f}};
  for (const auto& r : replays) {
    compareAfter(r.what, [&](Animator& a) { a.Play("Punch", 0, r.normalizedTime); });
    Frames(40);  // held again
  }

  // Bound again to a new rest pose: the held keys apply to it.
  Frames(40);
  arms[0]->SetLocalRotation(math::Euler(0, 30, 0));
  arm.SetLocalRotation(math::Euler(0, 30, 0));
  arms[0]->SetLocalPosition({0.5f, 1.0f, 0});
  arm.SetLocalPosition({0.5f, 1.0f, 0});
  twins[0]->Rebind();
  held.Rebind();
  compareAfter("bound again", [](Animator& a) { a.Play("Punch", 0, 3.0f); });
  EXPECT_EQ(arm.localPosition(), Vector3(0.5f, 1.0f, 0)) << "bound again";
}

// Characters playing one clip from the same start share its samples within a frame: each still
// shows, to the bit, what a character playing its own copy of the clip shows, whatever its rest
// pose, and keys rewritten between frames are what the next frame shows.
TEST_F(AnimationTest, CharactersPlayingOneClipTogetherEachShowWhatTheClipSaysForThem) {
  auto clip = std::make_shared<AnimationClip>("Swing", 1.0f, true);
  clip->Track("Arm").Rot(0.0f, {0, 0, 0}).Rot(0.5f, {-60, 20, 0}).Pos(0.0f, {0, 0, 0});
  clip->Track("Arm").Pos(0.5f, {0.1f, 0.2f, 0.0f}).Scale(0.0f, {1, 1, 1}).Scale(0.5f, {2, 1, 1});
  auto own = std::make_shared<AnimationClip>(*clip);
  auto controllerOf = [](std::shared_ptr<AnimationClip> c) {
    auto controller = std::make_shared<AnimatorController>();
    controller->AddState("Swing", std::move(c));
    return controller;
  };
  const auto shared = controllerOf(clip);
  const auto alone = controllerOf(own);
  // Sharing the clip: two at one rest pose with another between them; alone, its own copy.
  const struct {
    const char* name;
    bool shares;
    float restTurn;
  } cast[] = {{"First", true, 0},
              {"Turned", true, 40},
              {"Second", true, 0},
              {"Alone", false, 0},
              {"AloneTurned", false, 40}};
  Transform* arms[5] = {};
  Build([&] {
    for (int i = 0; i < 5; ++i) {
      GameObject& go = GameObject::Create(cast[i].name);
      GameObject& arm = GameObject::Create("Arm", &go.transform());
      arm.transform().SetLocalRotation(math::Euler(0, cast[i].restTurn, 0));
      arm.transform().SetLocalPosition({0.3f, 1.4f, 0});
      go.AddComponent<Animator>().SetController(cast[i].shares ? shared : alone);
      arms[i] = &arm.transform();
    }
  });
  auto sameBits = [](const Transform& a, const Transform& b) {
    const Vector3 pa = a.localPosition(), pb = b.localPosition();
    return std::memcmp(&a.localRotation(), &b.localRotation(), sizeof(Quaternion)) == 0 &&
           std::memcmp(&pa, &pb, sizeof pa) == 0 &&
           std::memcmp(&a.localScale(), &b.localScale(), sizeof(Vector3)) == 0;
  };
  auto expectAlike = [&](const char* when) {
    EXPECT_TRUE(sameBits(*arms[0], *arms[3])) << "first, " << when;
    EXPECT_TRUE(sameBits(*arms[2], *arms[3])) << "second, " << when;
    EXPECT_TRUE(sameBits(*arms[1], *arms[4])) << "turned, " << when;
    EXPECT_FALSE(sameBits(*arms[0], *arms[1])) << "rest poses differ, " << when;
  };
  for (int frame = 0; frame < 20; ++frame) {
    Frames(1);
    expectAlike("played");
  }
  for (const auto& c : {clip, own}) {
    c->tracks[0].rotation[1].value = {30, -10, 5};
    c->tracks[0].position[1].value = {-0.2f, 0, 0};
  }
  Frames(1);
  expectAlike("keys rewritten");
  EXPECT_GT(AngleX(*arms[0]), 0.0f) << "the new keys are shown";
}

TEST(AnimationClipTest, LoopingTracksWrapAroundAndCarryTheirDrift) {
  AnimationClip clip("Loop", 1.0f, true);
  std::vector<VectorKey> open = {{0.0f, {0, 0, 0}}, {0.5f, {10, 0, 0}}};   // back to 0 at 1.0
  std::vector<VectorKey> spin = {{0.0f, {0, 0, 0}}, {1.0f, {360, 0, 0}}};  // closed at the end
  struct Case {
    const std::vector<VectorKey>* keys;
    float time;
    float expected;
  } cases[] = {
      {&open, 0.25f, 5.0f},  {&open, 0.75f, 5.0f},   {&open, 1.5f, 10.0f},  {&open, -0.25f, 5.0f},
      {&spin, 0.5f, 180.0f}, {&spin, 1.25f, 450.0f}, {&spin, 2.0f, 720.0f},
  };
  for (const Case& c : cases) {
    Vector3 v = clip.SampleChannel(*c.keys, KeyInterpolation::Linear, c.time, Vector3(0.0f));
    EXPECT_NEAR(v.x, c.expected, 1e-3f) << "at " << c.time;
  }
  // Smooth keys pass through every key and stay between neighbours that agree.
  std::vector<VectorKey> smooth = {
      {0.0f, {0, 0, 0}}, {0.25f, {10, 0, 0}}, {0.5f, {0, 0, 0}}, {0.75f, {-10, 0, 0}}};
  for (const VectorKey& k : smooth) {
    EXPECT_NEAR(clip.SampleChannel(smooth, KeyInterpolation::Smooth, k.time + 1.0f, {}).x,
                k.value.x, 1e-3f);
  }
  EXPECT_GT(clip.SampleChannel(smooth, KeyInterpolation::Smooth, 0.125f, {}).x, 5.0f);
}

TEST(AnimationClipTest, AClipThatDoesNotLoopHoldsItsEnds) {
  AnimationClip clip("Once", 1.0f, false);
  std::vector<VectorKey> keys = {{0.2f, {1, 0, 0}}, {0.8f, {3, 0, 0}}};
  EXPECT_FLOAT_EQ(clip.SampleChannel(keys, KeyInterpolation::Smooth, 0.0f, {}).x, 1.0f);
  EXPECT_FLOAT_EQ(clip.SampleChannel(keys, KeyInterpolation::Smooth, 5.0f, {}).x, 3.0f);
  EXPECT_NEAR(clip.SampleChannel(keys, KeyInterpolation::Linear, 0.5f, {}).x, 2.0f, 1e-5f);
}

// A track keeps the rotation it last worked out for a sample; whatever happens to the track in
// between (held, its keys rewritten, copied, mirrored, -0 against 0), each pose is the very one
// worked out afresh.
TEST(AnimationClipTest, ATrackPosesWhatItsKeysSayWhateverItLastWorkedOut) {
  AnimationClip clip("Swing", 1.0f, false);
  BoneTrack& track = clip.Track("Arm").Rot(0.0f, {0, 0, 0}).Rot(0.5f, {-60, 20, 10});
  const BonePose bind{{0, 1, 0}, math::Euler(10, 20, 30), Vector3(1.0f)};
  auto expectFresh = [&](const BoneTrack& t, float time, const char* when) {
    const Vector3 e = clip.SampleChannel(t.rotation, t.interpolation, time, Vector3(0.0f));
    const Quaternion fresh = bind.rotation * math::Euler(e);
    const Quaternion posed = clip.SampleTrack(t, time, bind).rotation;
    EXPECT_EQ(std::memcmp(&fresh, &posed, sizeof fresh), 0) << when << " at " << time;
  };
  for (float time : {0.25f, 0.25f, 0.9f, 0.9f, 2.0f, 0.1f}) expectFresh(track, time, "played");
  track.rotation[1].value = {45, 0, 0};  // the same moment, other keys
  expectFresh(track, 2.0f, "keys rewritten");
  track.Pos(0.0f, {0, 0, 0}).Pos(0.5f, {1, 2, 3}).Scale(0.0f, {1, 1, 1}).Scale(0.5f, {2, 2, 2});
  for (int rewrite = 0; rewrite < 3; ++rewrite) {
    if (rewrite == 1) track.position[1].value = {-1, 0, 0};
    if (rewrite == 2) track.scale[0].time = 0.1f;
    const BonePose posed = clip.SampleTrack(track, 0.25f, bind);
    const Vector3 position =
        bind.position + clip.SampleChannel(track.position, track.interpolation, 0.25f, {});
    const Vector3 scale =
        bind.scale * clip.SampleChannel(track.scale, track.interpolation, 0.25f, Vector3(1.0f));
    EXPECT_EQ(posed.position, position) << "position keys rewritten " << rewrite;
    EXPECT_EQ(posed.scale, scale) << "scale keys rewritten " << rewrite;
  }
  BoneTrack copy = track;
  copy.rotation[1].value = {0, -90, 0};
  expectFresh(copy, 2.0f, "a copy with its own keys");
  expectFresh(track, 2.0f, "the original after its copy");
  track.rotation = {{0.0f, {-0.0f, 0.0f, -0.0f}}};
  expectFresh(track, 0.3f, "one key of -0");
  track.rotation = {{0.0f, {0.0f, 0.0f, 0.0f}}};
  expectFresh(track, 0.3f, "one key of 0");
  const AnimationClip mirrored = clip.Mirrored("SwingLeft");
  ASSERT_NE(mirrored.FindTrack("Arm"), nullptr);
  expectFresh(*mirrored.FindTrack("Arm"), 0.3f, "mirrored");
}

// The sampler as first written, step by step: what every sample must still give to the bit.
namespace reference {

Vector3 Hermite(const VectorKey& k0, const VectorKey& k1, const VectorKey& k2, const VectorKey& k3,
                float time, KeyInterpolation mode) {
  float h = k2.time - k1.time;
  if (h <= 1e-6f) return k2.value;
  float s = (time - k1.time) / h;
  s = s < 0.0f ? 0.0f : (s > 1.0f ? 1.0f : s);
  if (mode == KeyInterpolation::Linear) return k1.value + (k2.value - k1.value) * s;
  float d1 = k2.time - k0.time, d2 = k3.time - k1.time;
  Vector3 m1 = d1 > 1e-6f ? (k2.value - k0.value) / d1 : Vector3(0.0f);
  Vector3 m2 = d2 > 1e-6f ? (k3.value - k1.value) / d2 : Vector3(0.0f);
  float s2 = s * s, s3 = s2 * s;
  float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
  return k1.value * h00 + m1 * (h10 * h) + k2.value * h01 + m2 * (h11 * h);
}

Vector3 Sample(const AnimationClip& clip, const std::vector<VectorKey>& keys, KeyInterpolation mode,
               float time, const Vector3& fallback) {
  const size_t n = keys.size();
  if (n == 0) return fallback;
  if (n == 1) return keys[0].value;
  const float len = clip.safeLength();
  if (!clip.loop) {
    if (time <= keys[0].time) return keys[0].value;
    if (time >= keys[n - 1].time) return keys[n - 1].value;
    size_t i = 0;
    while (i + 1 < n && keys[i + 1].time <= time) ++i;
    const VectorKey& k1 = keys[i];
    const VectorKey& k2 = keys[i + 1];
    const VectorKey& k0 = i > 0 ? keys[i - 1] : k1;
    const VectorKey& k3 = i + 2 < n ? keys[i + 2] : k2;
    return Hermite(k0, k1, k2, k3, time, mode);
  }
  const bool closed = keys.back().time >= len - 1e-5f;
  const size_t m = closed ? n - 1 : n;
  const VectorKey& first = keys[0];
  const VectorKey close = closed ? keys[n - 1] : VectorKey{first.time + len, first.value};
  const Vector3 drift = close.value - first.value;
  auto P = [&](long i) -> VectorKey {
    long cycles = 0;
    long idx = i;
    while (idx < 0) {
      idx += static_cast<long>(m);
      --cycles;
    }
    while (idx > static_cast<long>(m)) {
      idx -= static_cast<long>(m);
      ++cycles;
    }
    VectorKey k = idx == static_cast<long>(m) ? close : keys[static_cast<size_t>(idx)];
    k.time += len * static_cast<float>(cycles);
    k.value += drift * static_cast<float>(cycles);
    return k;
  };
  float cycles = std::floor((time - keys[0].time) / len);
  float u = time - cycles * len;
  long j = 0;
  while (j + 1 < static_cast<long>(m) && keys[static_cast<size_t>(j + 1)].time <= u) ++j;
  Vector3 v = Hermite(P(j - 1), P(j), P(j + 1), P(j + 2), u, mode);
  return v + (P(static_cast<long>(m)).value - keys[0].value) * cycles;
}

Quaternion Euler(const Vector3& d) {
  return glm::normalize(math::AngleAxis(d.y, Vector3(0, 1, 0)) *
                        math::AngleAxis(d.x, Vector3(1, 0, 0)) *
                        math::AngleAxis(d.z, Vector3(0, 0, 1)));
}

}  // namespace reference

// The same floats to the bit (0 and -0 differ), a NaN matching any NaN: which of two NaN operands
// an operation passes on is the compiler's choice, not the sampler's.
template <typename T>
bool SameBits(const T& a, const T& b) {
  static_assert(sizeof a % sizeof(float) == 0);
  float fa[sizeof a / sizeof(float)], fb[sizeof a / sizeof(float)];
  std::memcpy(fa, &a, sizeof a);
  std::memcpy(fb, &b, sizeof b);
  for (size_t i = 0; i < sizeof a / sizeof(float); ++i) {
    if (std::isnan(fa[i]) ? !std::isnan(fb[i]) : std::memcmp(&fa[i], &fb[i], sizeof(float)) != 0) {
      return false;
    }
  }
  return true;
}

// Every sample, of every kind of channel at every kind of time (in the order given: backwards,
// jumping past the end, landing on keys, no number), is the one the sampler as first written
// gives, to the bit: -0 stays -0 and a NaN stays the NaN it was.
TEST(AnimationClipTest, EverySampleIsTheOneTheFirstSamplerGaveToTheBit) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<std::vector<VectorKey>> channels = {
      {},
      {{0.0f, {3, -4, 5}}},
      {{0.3f, {-0.0f, 0.0f, -0.0f}}},
      {{0.0f, {-0.0f, 2, -0.0f}}, {0.5f, {-0.0f, 2, -0.0f}}},  // equal keys
      {{0.0f, {7, 7, 7}}, {0.25f, {7, 7, 7}}, {0.5f, {7, 7, 7}}, {0.75f, {7, 7, 7}}},
      {{0.0f, {0, 0, 0}}, {0.5f, {10, -20, 30}}},  // open: back to the first key a length on
      {{0.0f, {0, 0, 0}}, {1.0f, {360, 0, -90}}},  // closed at the clip's end, with drift
      {{0.0f, {-42, 0, -2}}, {0.15f, {-6, 0, -2}}, {0.3f, {32, 0, -2}}, {0.45f, {-8, 0, -2}}},
      {{0.1f, {1, 2, 3}},
       {0.2f, {4, 5, 6}},
       {0.2f, {-1, 0, 1}},
       {0.6f, {9, 8, 7}},
       {0.7f, {0, 0, 0}},
       {0.9f, {-3, 3, -3}},
       {1.0f, {5, 5, 5}}},                                          // keys at the same time
      {{0.2f, {1, nan, 0}}, {0.6f, {2, 1, inf}}},                   // values of no number
      {{0.5f, {1, 0, 0}}, {0.25f, {2, 0, 0}}, {0.75f, {3, 0, 0}}},  // out of order
  };
  const float lengths[] = {1.0f, 0.6f, 0.0f, nan, inf};
  std::vector<float> times = {0.1f,  0.0f,  -0.0f, 0.25f,  0.3f,  0.2f, 0.15f,    0.45f,
                              0.5f,  0.6f,  0.7f,  0.75f,  0.9f,  1.0f, 0.99999f, 1.00001f,
                              1.2f,  0.05f, 2.5f,  -0.25f, -1.7f, 3.0f, 1e6f,     -1e6f,
                              1e-7f, nan,   inf,   -inf,   0.4f};
  // One track per channel and interpolation, sampled at each time by clips of every length and
  // looping in turn, each twice: what a track kept from another clip's sample is never taken.
  std::vector<BoneTrack> tracks;
  for (const auto& keys : channels) {
    for (KeyInterpolation mode : {KeyInterpolation::Smooth, KeyInterpolation::Linear}) {
      BoneTrack& track = tracks.emplace_back();
      track.rotation = track.position = track.scale = keys;
      track.interpolation = mode;
    }
  }
  const BonePose bind{{1, -0.0f, 2}, math::Euler(10, -20, 30), {1, 2, -0.0f}};
  std::vector<AnimationClip> clips;
  for (bool loop : {false, true}) {
    for (float len : lengths) clips.emplace_back("Table", len, loop);
  }
  int checked = 0;
  for (const BoneTrack& track : tracks) {
    const std::vector<VectorKey>& keys = track.rotation;
    const KeyInterpolation mode = track.interpolation;
    const char* kind = mode == KeyInterpolation::Smooth ? "smooth" : "linear";
    for (float time : times) {
      for (const AnimationClip& clip : clips) {
        const float len = clip.length;
        const bool loop = clip.loop;
        const Vector3 fallback(-0.0f, 1.0f, nan);
        const Vector3 want = reference::Sample(clip, keys, mode, time, fallback);
        const Vector3 got = clip.SampleChannel(keys, mode, time, fallback);
        EXPECT_TRUE(SameBits(want, got))
            << kind << (loop ? " loop" : " once") << " length " << len << " keys " << keys.size()
            << " at " << time << ": " << got.x << "," << got.y << "," << got.z << " against "
            << want.x << "," << want.y << "," << want.z;
        BonePose pose = bind;
        if (!keys.empty()) {
          pose.rotation =
              bind.rotation * reference::Euler(reference::Sample(clip, keys, mode, time, {}));
          pose.position = bind.position + reference::Sample(clip, keys, mode, time, {});
          pose.scale = bind.scale * reference::Sample(clip, keys, mode, time, Vector3(1.0f));
        }
        for (int again = 0; again < 2; ++again) {
          const BonePose posed = clip.SampleTrack(track, time, bind);
          EXPECT_TRUE(SameBits(pose.rotation, posed.rotation) &&
                      SameBits(pose.position, posed.position) && SameBits(pose.scale, posed.scale))
              << kind << (loop ? " loop" : " once") << " length " << len << " keys " << keys.size()
              << " track at " << time << (again ? " again" : "");
        }
        ++checked;
      }
    }
  }
  EXPECT_EQ(checked, 5 * 2 * 11 * 2 * 29);
}

// The Euler rotation of any angles is the product of its three turns, normalized, and a product
// of rotations is glm's, to the bit (zeros of either sign, turns of every size).
TEST(AnimationClipTest, EulerAndProductsAreTheTurnsToTheBit) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Vector3 angles[] = {
      {0, 0, 0},          {-0.0f, 0, -0.0f}, {90, 0, 0},
      {0, -90, 0},        {0, 0, 180},       {-42, 7.5f, -2},
      {360, 720, -1e-3f}, {1e7f, -3, 45},    {1e-45f, -1e-45f, 0},
      {-0.0f, 90, -0.0f}, {nan, 0, 0},       {0, std::numeric_limits<float>::infinity(), 0}};
  for (const Vector3& a : angles) {
    const Quaternion want = reference::Euler(a);
    const Quaternion got = math::Euler(a);
    EXPECT_TRUE(SameBits(want, got)) << a.x << "," << a.y << "," << a.z;
  }
  const Quaternion turns[] = {{1, 0, 0, 0},
                              {1, -0.0f, 0, -0.0f},
                              {-0.0f, 1, 0, 0},
                              {0.5f, -0.5f, 0.5f, -0.5f},
                              math::Euler(-42, 7.5f, -2),
                              math::Euler(10, -20, 30),
                              {3, -4, 1e-20f, 7e12f}};
  for (const Quaternion& a : turns) {
    for (const Quaternion& b : turns) {
      EXPECT_TRUE(SameBits(Quaternion(a * b), math::Multiply(a, b)))
          << a.w << "," << a.x << "," << a.y << "," << a.z << " times " << b.w << "," << b.x << ","
          << b.y << "," << b.z;
    }
  }
}

TEST(AnimationClipTest, MirroringSwapsSidesAndReflectsAcrossTheMiddle) {
  AnimationClip clip("Punch", 1.0f, false);
  clip.Track("ArmR").Rot(0.0f, {-80, 10, 20}).Pos(0.0f, {0.1f, 0.2f, 0.3f});
  clip.Track("Spine").Rot(0.0f, {5, -30, 0});
  AnimationClip m = clip.Mirrored("PunchLeft");
  EXPECT_EQ(m.name, "PunchLeft");
  ASSERT_NE(m.FindTrack("ArmL"), nullptr);
  EXPECT_EQ(m.FindTrack("ArmR"), nullptr);
  EXPECT_EQ(m.FindTrack("ArmL")->rotation[0].value, Vector3(-80, -10, -20));
  EXPECT_EQ(m.FindTrack("ArmL")->position[0].value, Vector3(-0.1f, 0.2f, 0.3f));
  EXPECT_EQ(m.FindTrack("Spine")->rotation[0].value, Vector3(5, 30, 0));
}

}  // namespace

// A culled animator is asked again only once the camera may have turned or moved enough to see
// it. Turned toward it a little each frame, or carried past it, the camera must find it posed on
// exactly the frames its view holds its sphere, as a look every frame would.
TEST_F(AnimationTest, ACulledAnimatorIsPosedOnEveryFrameTheCameraSeesIt) {
  rt->screen().SetResolution(1080, 1920);
  Animator* culled = nullptr;
  Camera* camera = nullptr;
  Build([&] {
    GameObject& cam = GameObject::Create("Camera");
    cam.SetTag("MainCamera");
    camera = &cam.AddComponent<Camera>();
    GameObject& go = GameObject::Create("Culled");
    go.transform().SetPosition({30, 0, 30});  // 45 degrees to the right: out of a 50 degree view
    GameObject::Create("Arm", &go.transform());
    culled = &go.AddComponent<Animator>();
    culled->SetController(TestController());
    culled->cullingMode(Animator::CullingMode::CullUpdateTransforms);
  });
  culled->Play("Swing", 0, 0.25f);
  auto seen = [&] {
    Vector3 c;
    float r = 0.0f;
    culled->CullingSphere(c, r);
    return camera->viewVolume(1080.0f / 1920.0f).Sees(c, r);
  };
  int seenFrames = 0;
  // Turning right half a degree a frame, then back; then walking sideways past it.
  for (int f = 0; f < 240; ++f) {
    const float yaw = f < 120 ? 0.5f * float(f) : 0.5f * float(240 - f);
    camera->transform().SetRotation(math::Euler(0, yaw, 0));
    Frames(1);
    SCOPED_TRACE("frame " + std::to_string(f));
    EXPECT_EQ(!culled->poseStale(), seen());
    seenFrames += seen() ? 1 : 0;
  }
  for (int f = 0; f < 120; ++f) {
    camera->transform().SetPosition({0.5f * float(f), 0, 0});
    Frames(1);
    SCOPED_TRACE("walk " + std::to_string(f));
    EXPECT_EQ(!culled->poseStale(), seen());
    seenFrames += seen() ? 1 : 0;
  }
  EXPECT_GT(seenFrames, 50) << "the camera came round to it";
  EXPECT_LT(seenFrames, 300) << "and it was out of view a while";
}
