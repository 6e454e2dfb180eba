// Singleton access and the game parameters: registration, duplicates, keep-alive across loads,
// the palette and the stage progression.

#include <gtest/gtest.h>

#include <set>

#include "engine/engine.h"
#include "game/flow/game_param.h"
#include "game/flow/singleton.h"
#include "support/fixture.h"

using namespace engine;
using game::GameParam;

namespace {

// Calls the base step first and counts afterwards, so a non-zero count shows that control came
// back from the base Awake even in an instance it had just rejected as a duplicate.
class Solo : public game::SingletonBehaviour<Solo> {
 public:
  int awakes = 0;
  void Awake() override {
    SingletonBehaviour::Awake();
    ++awakes;
  }
};

// Not a component, so no scene or Runtime owns it; the counter is there to show that its state
// outlives a Runtime.
class Shared : public game::Singleton<Shared> {
 public:
  int uses = 0;
};

class SingletonTest : public testsupport::RuntimeTest {};

TEST_F(SingletonTest, TheFirstCreatedStaysAndADuplicateIsDestroyedWithItsObject) {
  Solo *a = nullptr, *b = nullptr;
  GameObject* bObject = nullptr;
  Build([&] {
    a = &GameObject::Create("A").AddComponent<Solo>();
    bObject = &GameObject::Create("B");
    GameObject::Create("BChild", &bObject->transform());
    b = &bObject->AddComponent<Solo>();
  });
  // The object is still there at this point, since its removal completes only with the next frame.
  // The Ref can be tested after that, when the raw pointers bObject and b must no longer be
  // followed.
  Ref<GameObject> bRef(bObject);
  EXPECT_EQ(Solo::Instance(), a);
  EXPECT_EQ(b->awakes, 1);  // the duplicate's own creation step still ran
  Frames(1);
  EXPECT_FALSE(bRef);
  EXPECT_EQ(Solo::Instance(), a);
}

TEST_F(SingletonTest, AskingBeforeTheCreationStepFindsTheInstanceByASearch) {
  Solo* s = nullptr;
  Solo* seen = nullptr;
  Build([&] {
    s = &GameObject::Create("S").AddComponent<Solo>();
    seen = Solo::Instance();  // its creation step has not run yet
  });
  EXPECT_EQ(seen, s);
  // Now the creation step runs on an instance the search has already handed out. It must not take
  // itself for a duplicate, or s would be destroyed here.
  Frames(1);
  EXPECT_EQ(Solo::Instance(), s);
  EXPECT_TRUE(s->alive());
}

TEST_F(SingletonTest, AcrossAReloadTheKeptInstanceWinsAndAPlainOneIsReplaced) {
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep);
    int builds = 0;
    std::vector<Ref<Solo>> made;
    rt->RegisterScene(keep ? "K" : "P", [&](Runtime&) {
      ++builds;
      Solo& s = GameObject::Create("Solo").AddComponent<Solo>();
      s.m_IsDontDestory = keep;
      made.emplace_back(&s);
    });
    rt->LoadSceneNow(keep ? "K" : "P");
    rt->LoadScene(keep ? "K" : "P");
    Frames(2);
    // One entry per load: made[0] comes from the immediate load, made[1] from the reload that the
    // two frames carry out.
    ASSERT_EQ(made.size(), 2u);
    if (keep) {
      EXPECT_EQ(Solo::Instance(), made[0].get());
      EXPECT_FALSE(made[1]);
    } else {
      EXPECT_FALSE(made[0]);
      EXPECT_EQ(Solo::Instance(), made[1].get());
    }
    if (keep) {
      // Leave no kept object behind for the next scene of this test.
      Destroy(made[0]->gameObject());
      Frames(1);
    }
  }
}

// A failed lookup returns null and is not remembered as reported: two asks give two warnings.
TEST_F(SingletonTest, AnAbsentInstanceWarnsOnEveryAsk) {
  LogCapture log;
  EXPECT_EQ(Solo::Instance(), nullptr);
  EXPECT_EQ(Solo::Instance(), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Warning, "Instance Access Failed"), 2);
}

TEST_F(SingletonTest, APlainSingletonIsTheSameObjectForTheWholeProcess) {
  Shared& first = Shared::Instance();
  first.uses = 5;
  rt.reset();
  rt = std::make_unique<Runtime>();
  EXPECT_EQ(&Shared::Instance(), &first);
  EXPECT_EQ(Shared::Instance().uses, 5);
}

// ---------------------------------------------------------------- game parameters

class GameParamTest : public testsupport::RuntimeTest {
 protected:
  // The fields are filled inside Build, before the creation step, because the counter takes its
  // start from m_startStage.
  GameParam& Make(int start = 1, int max = 5) {
    GameParam* p = nullptr;
    Build([&] {
      p = &GameObject::Create("GameParam").AddComponent<GameParam>();
      p->m_startStage = start;
      p->m_stageMax = max;
      // The position in this list is what GetColor(int) takes. The ColorType names do not follow
      // the colours here: Red is entry 3, {1, 1, 0}, and Green is the last entry, {1, 1, 1}.
      p->m_ColorList = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0},
                        {0, 1, 1}, {1, 0, 1}, {1, 1, 1}};
    });
    return *p;
  }
};

TEST_F(GameParamTest, TheOrderedRunThenRandomStagesThatNeverRepeat) {
  // A fixed seed makes the 500 draws below the same on every run.
  Random::InitState(7);
  GameParam& p = Make();
  EXPECT_EQ(p.CurrentStage(), 1);
  for (int want : {2, 3, 4, 5}) EXPECT_EQ(p.NextStage(), want);
  EXPECT_FALSE(p.IsStageRandom());
  int r = p.NextStage();  // past the last stage: random in the same call
  EXPECT_TRUE(p.IsStageRandom());
  EXPECT_GE(r, 1);
  EXPECT_LE(r, 3);
  std::set<int> seen;
  for (int i = 0; i < 500; ++i) {
    int before = p.CurrentStage();
    int next = p.NextStage();
    EXPECT_NE(next, before);
    EXPECT_GE(next, 1);
    EXPECT_LE(next, 4);  // never the last stage
    seen.insert(next);
  }
  EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4}));
}

TEST_F(GameParamTest, ThreeStagesAlternateDeterministically) {
  GameParam& p = Make(1, 3);
  p.IsStageRandom(true);
  // Stage 3 is the last and is never drawn, and the current stage may not repeat, so 1 and 2 have
  // a single successor each. From 3 the answer is 1, just as leaving stage 5 of five gives at most
  // 3.
  for (auto [from, to] : {std::pair{1, 2}, std::pair{2, 1}, std::pair{3, 1}}) {
    p.ForceStage(from);
    EXPECT_EQ(p.NextStage(), to) << "from " << from;
  }
}

TEST_F(GameParamTest, FewerThanThreeStagesGiveStageOneInRandomMode) {
  for (int max : {1, 2}) {
    GameParam& p = Make(1, max);
    p.ForceStage(max);
    EXPECT_EQ(p.NextStage(), 1) << max;
    EXPECT_TRUE(p.IsStageRandom());
    // With so few stages the rule against repeating gives way: stage 1 follows itself.
    EXPECT_EQ(p.NextStage(), 1);
    EXPECT_TRUE(p.IsStageRandom());
    Destroy(p.gameObject());
    Frames(1);
  }
}

TEST_F(GameParamTest, ForcedStagesContinueTheOrderedRun) {
  GameParam& p = Make();
  p.ForceStage(4);
  EXPECT_EQ(p.NextStage(), 5);
  p.NextStage();
  EXPECT_TRUE(p.IsStageRandom());
}

TEST_F(GameParamTest, TheCounterStartsAtTheDesignedStage) {
  GameParam& p = Make(3, 5);
  EXPECT_EQ(p.CurrentStage(), 3);
}

TEST_F(GameParamTest, PaletteByTypeOrIndexAndNeverOutOfRange) {
  GameParam& p = Make();
  EXPECT_EQ(p.GetColor(GameParam::ColorType::Red), p.GetColor(3));
  EXPECT_EQ(p.GetColor(GameParam::ColorType::Green), Color(1, 1, 1));
  // Seven entries make 0 to 6 valid, so -1 and 7 are the nearest misses on either side.
  EXPECT_THROW(p.GetColor(-1), std::out_of_range);
  EXPECT_THROW(p.GetColor(7), std::out_of_range);
}

}  // namespace
