// Dumbbell clusters: the grid's cells and how many dumbbells they take, regeneration, pickup, the
// colour-change act (colour and bursts on the first frame past half-way, the pose, restarts, the
// end pose kept), and clusters missing their design-time pieces.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/engine.h"
#include "engine/particles/particle_system.h"
#include "game/effects/particle_main.h"
#include "game/flow/game_main.h"
#include "game/stage/dumbbell.h"
#include "support/fixture.h"

using namespace engine;
using game::AnimCurve;
using game::Dumbbell;
using game::DumbbellGenerator;
using game::ParticleMain;

namespace {

constexpr double kEighth = 0.125;  // a frame length that adds up exactly: 0.125, 0.25, ...

std::shared_ptr<const AnimCurve> HopCurve() {
  auto c = std::make_shared<AnimCurve>();
  c->m_animPosY = AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 2.0f);
  c->m_animRot = AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 0.25f);  // a quarter turn
  c->m_RotVec = {0.0f, 1.0f, 0.0f};
  return c;
}

// A small dumbbell: the pickup on the root, its visual one child down in the cluster's material.
Template SmallDumbbell(std::shared_ptr<Material> material, std::shared_ptr<const AnimCurve> curve) {
  return {"SmallDumbbell", [material, curve](Transform* parent) -> GameObject& {
            GameObject& go = GameObject::Create("Dumbbell", parent);
            go.SetTag(game::GameMain::DUMBBELL_TAG);
            GameObject& visual = GameObject::Create("Visual", &go.transform());
            auto& r = visual.AddComponent<MeshRenderer>();
            r.SetSharedMaterial(material);
            auto& d = go.AddComponent<Dumbbell>();
            d.m_animCurve = curve;
            d.m_meshRenderer = &r;
            d.m_animTarget = &visual.transform();
            return go;
          }};
}

// An effect that never switches itself off: every start makes a new instance, so the pool's size
// counts the starts.
Template StayingEffect() {
  return {"Burst", [](Transform* parent) -> GameObject& {
            GameObject& go = GameObject::Create("Burst", parent);
            go.AddComponent<ParticleSystem>().looping = true;
            return go;
          }};
}

class DumbbellTest : public testsupport::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    Random::InitState(11);
    material = Material::Create(Color::White(), "Cluster");
  }

  DumbbellGenerator& MakeGenerator(const Vector3& areaScale, int count = 3,
                                   const Vector3& at = {0, 0, 10}) {
    DumbbellGenerator* g = nullptr;
    Build([&] {
      GameObject& go = GameObject::Create("Cluster");
      go.transform().SetPosition(at);
      area = &GameObject::Create("Area", &go.transform());
      area->transform().SetLocalScale(areaScale);
      parent = &GameObject::Create("Dumbbells", &go.transform());
      parent->transform().SetLocalPosition({1, 0, 0});
      g = &go.AddComponent<DumbbellGenerator>();
      g->m_dumbbell = SmallDumbbell(material, HopCurve());
      g->m_dumbbellMaterial = material;
      g->m_parent = &parent->transform();
      g->m_GenerateArea = &area->transform();
      g->m_param.m_count = count;
    });
    return *g;
  }

  ParticleMain& MakeParticles() {
    ParticleMain* pm = nullptr;
    Build([&] {
      GameObject& go = GameObject::Create("ParticleMain");
      pm = &go.AddComponent<ParticleMain>();
      pm->m_changeDumbbellColor = StayingEffect();
    });
    return *pm;
  }

  // A new runtime on a portrait screen with a white cluster material and a main camera at `at`,
  // seeded with `seed`.
  Camera& Restart(uint64_t seed, const Vector3& at) {
    rt.reset();
    rt = std::make_unique<Runtime>();
    rt->screen().SetResolution(1080, 1920);
    Random::InitState(seed);
    material = Material::Create(Color::White(), "Cluster");
    Camera* camera = nullptr;
    Build([&] {
      GameObject& cam = GameObject::Create("Camera");
      cam.SetTag("MainCamera");
      cam.transform().SetPosition(at);
      camera = &cam.AddComponent<Camera>();
    });
    return *camera;
  }
  // Looks along the course at the clusters, or the other way.
  static void Look(Camera& camera, bool atThem) {
    camera.transform().SetRotation(math::Euler(0, atThem ? 0.0f : 180.0f, 0));
  }

  static std::vector<Vector3> Cells(const DumbbellGenerator& g) {
    std::vector<Vector3> out;
    for (const auto& d : g.Dumbbells()) out.push_back(d->transform().localPosition());
    return out;
  }

  std::shared_ptr<Material> material;
  GameObject* area = nullptr;
  GameObject* parent = nullptr;
};

using V = std::tuple<float, float, float>;
V Key(const Vector3& v) { return {v.x, v.y, v.z}; }

TEST_F(DumbbellTest, TheAreaGivesWholeColumnsAndRowsAndEachDumbbellItsOwnCell) {
  const std::set<V> threeByTwo = {{-1, 0, -0.5f}, {-1, 0, 0.5f}, {0, 0, -0.5f},
                                  {0, 0, 0.5f},   {1, 0, -0.5f}, {1, 0, 0.5f}};
  struct Case {
    Vector3 scale;
    int request;
    int made;
  } cases[] = {
      {{3.7f, 1, 2.2f}, 10, 6},  // more than the grid holds: one per cell
      {{3.7f, 1, 2.2f}, 6, 6},   {{3.7f, 1, 2.2f}, 4, 4},
      {{3.7f, 1, 2.2f}, 0, 0},   {{0.9f, 1, 5.0f}, 3, 0},  // no whole column
      {{4.0f, 1, -1.0f}, 3, 0},                            // no row
      {{-2.0f, 1, -3.0f}, 4, 0},                           // two negative sides are still no cells
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "scale x " << c.scale.x << " z " << c.scale.z << ", request " << c.request);
    DumbbellGenerator& g = MakeGenerator(c.scale);
    g.Init(c.request);
    std::vector<Vector3> cells = Cells(g);
    ASSERT_EQ(static_cast<int>(cells.size()), c.made);
    std::set<V> distinct;
    for (const Vector3& p : cells) distinct.insert(Key(p));
    EXPECT_EQ(distinct.size(), cells.size()) << "two dumbbells share a cell";
    if (c.scale.x > 3.0f && c.scale.z > 2.0f) {
      for (const V& p : distinct) EXPECT_TRUE(threeByTwo.count(p));
      if (c.made == 6) {
        EXPECT_EQ(distinct, threeByTwo);
      }
    }
    for (const auto& d : g.Dumbbells()) {
      EXPECT_EQ(d->transform().parent(), &parent->transform());
      EXPECT_TRUE(d->IsActive());
      EXPECT_TRUE(d->gameObject().activeSelf());
      EXPECT_EQ(d->gameObject().tag(), "Dumbbell");
    }
  }
}

TEST_F(DumbbellTest, ANegativeCountStandsForTheDesignCount) {
  DumbbellGenerator& g = MakeGenerator({5, 1, 5}, 7);
  g.Init(-1);
  EXPECT_EQ(g.Dumbbells().size(), 7u);
}

TEST_F(DumbbellTest, CellsAreDrawnFromTheSharedGeneratorSoASeedGivesOneLayout) {
  DumbbellGenerator& g = MakeGenerator({4, 1, 4});
  Random::InitState(5);
  g.Init(6);
  std::vector<Vector3> first = Cells(g);
  Random::InitState(5);
  g.Init(6);
  EXPECT_EQ(Cells(g), first);

  // Other seeds lay the cluster out differently (a fixed order would not).
  int differing = 0;
  for (uint64_t seed = 20; seed < 30; ++seed) {
    Random::InitState(seed);
    g.Init(6);
    if (Cells(g) != first) ++differing;
  }
  EXPECT_GE(differing, 8);
}

TEST_F(DumbbellTest, RegeneratingReplacesEveryDumbbellWithUniquelyNamedNewOnes) {
  DumbbellGenerator& g = MakeGenerator({3, 1, 3});
  g.Init(3);
  std::vector<Ref<Dumbbell>> old = g.Dumbbells();
  old[1]->StartGetAct();  // collected: hidden and no longer active
  EXPECT_FALSE(old[1]->IsActive());
  EXPECT_FALSE(old[1]->gameObject().activeSelf());

  g.Init(2);
  Frames(1);
  for (const auto& d : old) EXPECT_FALSE(d) << "an old dumbbell outlived the regeneration";
  ASSERT_EQ(g.Dumbbells().size(), 2u);
  std::set<std::string> names;
  for (const auto& d : g.Dumbbells()) {
    EXPECT_TRUE(d->IsActive());
    names.insert(d->gameObject().name());
  }
  EXPECT_EQ(names, (std::set<std::string>{"Cluster_4", "Cluster_5"}));

  g.Init(0);
  Frames(1);
  EXPECT_TRUE(g.Dumbbells().empty());
  EXPECT_EQ(parent->transform().childCount(), 0);
}

TEST_F(DumbbellTest, TheActColoursAndBurstsOnceOnTheFirstFramePastHalfWay) {
  ParticleMain& particles = MakeParticles();
  DumbbellGenerator& g = MakeGenerator({3, 1, 3});
  g.Init(3);
  g.Dumbbells()[0]->StartGetAct();
  const Color red(1, 0, 0);
  g.ChangeAct(red, 1.0f);
  const auto& bursts = particles.Pool(ParticleMain::ParticleType::ChangeDumbbellColor);

  Frames(4, kEighth);  // progress 0.5: not past half-way
  EXPECT_EQ(material->color, Color::White());
  EXPECT_TRUE(bursts.empty());

  Frames(1, kEighth);  // 0.625
  EXPECT_EQ(material->color, red);
  ASSERT_EQ(bursts.size(), 2u);  // one per dumbbell still on the course
  for (size_t i = 0; i < 2; ++i) {
    const Dumbbell& d = *g.Dumbbells()[i + 1];
    // Placed at the visual as it stood before this frame's pose (progress 0.5: 1 unit up).
    Vector3 at = d.AnimTarget()->position() - Vector3(0, 0.25f, 0) + Vector3(0, 0.1f, 0);
    Vector3 got = bursts[i]->transform().position();
    EXPECT_NEAR(got.x, at.x, 1e-4f);
    EXPECT_NEAR(got.y, at.y, 1e-4f);
    EXPECT_NEAR(got.z, at.z, 1e-4f);
    EXPECT_EQ(bursts[i]->transform().localScale(), Vector3(5.0f));
  }

  Frames(8, kEighth);
  EXPECT_EQ(bursts.size(), 2u);  // no more bursts later in the act or after it

  // The collected dumbbell is posed too; all rest at the curves' end.
  for (const auto& d : g.Dumbbells()) {
    EXPECT_NEAR(d->AnimTarget()->localPosition().y, 2.0f, 1e-5f);
    EXPECT_NEAR(math::Angle(d->AnimTarget()->localRotation(), math::AngleAxis(90, {0, 1, 0})), 0.0f,
                0.1f);
  }
}

TEST_F(DumbbellTest, TheActPosesEveryDumbbellAlongItsProgress) {
  DumbbellGenerator& g = MakeGenerator({3, 1, 3});
  g.Init(2);
  g.ChangeAct(Color(0, 0, 1), 2.0f);
  Frames(4, kEighth);  // progress 0.25
  for (const auto& d : g.Dumbbells()) {
    EXPECT_NEAR(d->AnimTarget()->localPosition().y, 0.5f, 1e-5f);
    EXPECT_NEAR(math::Angle(d->AnimTarget()->localRotation(), math::AngleAxis(22.5f, {0, 1, 0})),
                0.0f, 0.1f);
  }
}

TEST_F(DumbbellTest, ASecondActBeforeHalfWayRestartsAndOnlyItsColourIsEverApplied) {
  DumbbellGenerator& g = MakeGenerator({3, 1, 3});
  g.Init(2);
  const Color red(1, 0, 0), blue(0, 0, 1);
  g.ChangeAct(red, 1.0f);
  Frames(3, kEighth);  // 0.375
  g.ChangeAct(blue, 1.0f);
  for (int i = 0; i < 4; ++i) {  // 0.125 .. 0.5 of the second act
    Frames(1, kEighth);
    EXPECT_EQ(material->color, Color::White()) << "frame " << i;
  }
  Frames(1, kEighth);
  EXPECT_EQ(material->color, blue);
  Frames(10, kEighth);
  EXPECT_EQ(material->color, blue);
}

TEST_F(DumbbellTest, AfterAnActNewDumbbellsTakeTheEndPoseFromTheNextFrame) {
  DumbbellGenerator& g = MakeGenerator({3, 1, 3});
  g.Init(2);
  g.ChangeAct(Color(0, 1, 0), 1.0f);
  Frames(12, kEighth);
  g.Init(3);
  for (const auto& d : g.Dumbbells()) EXPECT_EQ(d->AnimTarget()->localPosition().y, 0.0f);
  Frames(1);
  ASSERT_EQ(g.Dumbbells().size(), 3u);
  for (const auto& d : g.Dumbbells()) {
    EXPECT_NEAR(d->AnimTarget()->localPosition().y, 2.0f, 1e-5f);
  }
  EXPECT_EQ(material->color, Color(0, 1, 0));
}

TEST_F(DumbbellTest, AnActOfNoLengthEndsInItsFirstFrameEvenWithTimeStopped) {
  DumbbellGenerator& g = MakeGenerator({3, 1, 3});
  g.Init(1);
  Time::SetTimeScale(0.0f);
  g.ChangeAct(Color(1, 1, 0), 0.0f);
  Frames(1);
  EXPECT_EQ(material->color, Color(1, 1, 0));
  float y = g.Dumbbells()[0]->AnimTarget()->localPosition().y;
  EXPECT_NEAR(y, 2.0f, 1e-5f);  // the end pose, not a pose at a progress that is no number
}

TEST_F(DumbbellTest, SetColorRecoloursTheSharedMaterialAtOnce) {
  DumbbellGenerator& g = MakeGenerator({3, 1, 3});
  g.Init(2);
  g.SetColor(Color(0.2f, 0.4f, 0.6f));
  EXPECT_EQ(material->color, Color(0.2f, 0.4f, 0.6f));
  // Dumbbells made later show the present colour through the same material.
  g.Init(1);
  const auto* r = g.Dumbbells()[0]->m_meshRenderer.get();
  EXPECT_EQ(r->sharedMaterial(), material);
}

TEST_F(DumbbellTest, AClusterMissingItsPiecesSaysSoOnceAndMakesNothing) {
  struct Case {
    const char* missing;
    std::string line;
  } cases[] = {
      {"template", "DumbbellGenerator 'Cluster': the dumbbell template is not set"},
      {"parent", "DumbbellGenerator 'Cluster': the parent of the dumbbells is not set"},
      {"area", "DumbbellGenerator 'Cluster': the generation area is not set"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    LogCapture log;
    DumbbellGenerator& g = MakeGenerator({3, 1, 3});
    if (std::string(c.missing) == "template") g.m_dumbbell = {};
    if (std::string(c.missing) == "parent") g.m_parent = nullptr;
    if (std::string(c.missing) == "area") g.m_GenerateArea = nullptr;
    g.Init(3);
    g.Init(3);
    EXPECT_TRUE(g.Dumbbells().empty());
    EXPECT_EQ(log.Count(LogLevel::Error, c.line), 1);
  }

  LogCapture log;
  DumbbellGenerator& g = MakeGenerator({3, 1, 3});
  g.Init(2);
  g.m_dumbbellMaterial = nullptr;
  g.ChangeAct(Color(1, 0, 0), 0.25f);
  Frames(5);
  g.SetColor(Color(0, 1, 0));
  EXPECT_EQ(
      log.Count(LogLevel::Error, "DumbbellGenerator 'Cluster': the dumbbells' material is not set"),
      1);
  EXPECT_EQ(material->color, Color::White());
}

TEST_F(DumbbellTest, ATemplateWithoutADumbbellLeavesNoCopiesBehind) {
  LogCapture log;
  DumbbellGenerator& g = MakeGenerator({3, 1, 3});
  g.m_dumbbell = {"Rock",
                  [](Transform* p) -> GameObject& { return GameObject::Create("Rock", p); }};
  g.Init(3);
  Frames(1);
  EXPECT_TRUE(g.Dumbbells().empty());
  EXPECT_EQ(parent->transform().childCount(), 0);
  EXPECT_EQ(log.Count(LogLevel::Error,
                      "DumbbellGenerator 'Cluster': the template 'Rock' has no dumbbell"),
            1);
}

TEST_F(DumbbellTest, ADumbbellWithoutItsVisualSaysSoOnceWhilePosedEveryFrame) {
  LogCapture log;
  DumbbellGenerator& g = MakeGenerator({3, 1, 3});
  g.Init(1);
  g.Dumbbells()[0]->m_animTarget = nullptr;
  g.ChangeAct(Color(1, 0, 0), 0.1f);
  Frames(20);
  EXPECT_EQ(material->color, Color(1, 0, 0));
  EXPECT_EQ(log.Count(LogLevel::Error, "Dumbbell 'Cluster_1': the visual to pose is not set"), 1);
}

}  // namespace

namespace {

// The act of a cluster seen all along, or out of the camera's view until `turnAt` (never: -1):
// where each burst started, and the dumbbells' poses each frame from the turn on.
struct ActRun {
  std::vector<Vector3> bursts;
  std::vector<std::vector<std::pair<Vector3, Quaternion>>> poses;
};

}  // namespace

// Out of sight, a cluster's act is not posed frame by frame; nothing shows it, and what shows it
// sees the act as it would have been: the bursts start where the dumbbells stand (the pose of
// the frame before), and from the frame the camera comes round the dumbbells stand as in a
// cluster watched all along, to the act's end pose.
TEST_F(DumbbellTest, AClusterOutOfSightShowsItsActAsIfItHadBeenPosedAllAlong) {
  auto run = [&](int turnAt) {
    ActRun out;
    Camera& camera = Restart(11, {0, 3, -10});
    auto look = [&](bool atIt) { Look(camera, atIt); };
    look(turnAt < 0);
    ParticleMain& particles = MakeParticles();
    DumbbellGenerator& g = MakeGenerator({3, 1, 3}, 4);
    g.Init(4);
    Frames(1, kEighth);
    g.ChangeAct(Color(1, 0, 0), 2.0f);
    for (int f = 0; f < 20; ++f) {
      if (f == turnAt) look(true);
      Frames(1, kEighth);
      if (turnAt >= 0 && f < turnAt) continue;
      auto& pose = out.poses.emplace_back();
      for (const auto& d : g.Dumbbells()) {
        pose.emplace_back(d->AnimTarget()->localPosition(), d->AnimTarget()->localRotation());
      }
    }
    for (const auto& b : particles.Pool(ParticleMain::ParticleType::ChangeDumbbellColor)) {
      out.bursts.push_back(b->transform().position());
    }
    return out;
  };
  const ActRun watched = run(-1);
  ASSERT_EQ(watched.bursts.size(), 4u);
  for (int turnAt : {3, 12}) {
    SCOPED_TRACE("turned at " + std::to_string(turnAt));
    const ActRun unseen = run(turnAt);
    EXPECT_EQ(unseen.bursts, watched.bursts) << "each burst where its dumbbell stood";
    ASSERT_EQ(unseen.poses.size() + size_t(turnAt), watched.poses.size());
    for (size_t f = 0; f < unseen.poses.size(); ++f) {
      EXPECT_EQ(unseen.poses[f], watched.poses[f + size_t(turnAt)]) << "frame " << f + turnAt;
    }
  }
  // Never seen, its bursts still start where its dumbbells stand.
  EXPECT_EQ(run(100).bursts, watched.bursts);
}

// Clusters out of sight rest through their acts on clocks shared by the acts that began together
// with the same length. Acts begun on other frames or of other lengths, uneven frames, a cluster
// laid out anew and one destroyed mid-act, and the camera coming round mid-act: every burst starts
// on the frame and in the order it did with every cluster watched, the colour changes on the same
// frame, and from the frame the camera comes round every dumbbell stands as in the watched run.
TEST_F(DumbbellTest, RestingClustersKeepTheirBurstsOrderAndPosesAsClustersWatchedAllAlong) {
  struct Run {
    std::vector<std::pair<int, Vector3>> bursts;  // frame, where
    std::vector<Color> colours;
    std::vector<std::vector<std::pair<Vector3, Quaternion>>> poses;  // from the turn on
  };
  const double steps[] = {0.05, 0.11, 0.07, 0.13, 0.09, 0.125, 0.03, 0.1};
  auto run = [&](int turnAt) {
    Run out;
    Camera& camera = Restart(5, {0, 3, -12});
    auto look = [&](bool atIt) { Look(camera, atIt); };
    look(turnAt < 0);
    ParticleMain& particles = MakeParticles();
    std::vector<DumbbellGenerator*> gs;
    for (int i = 0; i < 6; ++i) {
      gs.push_back(&MakeGenerator({3, 1, 3}, 3, Vector3(-5.0f + 2.0f * i, 0.0f, 8.0f + i)));
      gs.back()->Init(3);
    }
    Frames(1, kEighth);
    const Color red(1, 0, 0);
    for (int i : {0, 1, 3, 5}) gs[size_t(i)]->ChangeAct(red, 1.0f);
    gs[4]->ChangeAct(red, 0.75f);
    const auto& pool = particles.Pool(ParticleMain::ParticleType::ChangeDumbbellColor);
    for (int f = 0; f < 24; ++f) {
      if (f == turnAt) look(true);
      if (f == 1) gs[2]->ChangeAct(red, 1.0f);   // a frame later: a clock of its own
      if (f == 3) gs[3]->Init(2);                // laid out anew while it rests
      if (f == 4) Destroy(gs[5]->gameObject());  // gone while it rests
      const size_t before = pool.size();
      Frames(1, steps[f % 8]);
      for (size_t b = before; b < pool.size(); ++b) {
        out.bursts.emplace_back(f, pool[b]->transform().position());
      }
      out.colours.push_back(material->color);
      if (turnAt >= 0 && f < turnAt) continue;
      auto& pose = out.poses.emplace_back();
      for (size_t i = 0; i < 5; ++i) {
        for (const auto& d : gs[i]->Dumbbells()) {
          pose.emplace_back(d->AnimTarget()->localPosition(), d->AnimTarget()->localRotation());
        }
      }
    }
    return out;
  };
  const Run watched = run(-1);
  ASSERT_EQ(watched.bursts.size(), 5u * 3u - 1u);  // the one laid out anew has two
  for (int turnAt : {2, 5, 9, 100}) {
    SCOPED_TRACE("turned at " + std::to_string(turnAt));
    const Run unseen = run(turnAt);
    EXPECT_EQ(unseen.bursts, watched.bursts);
    EXPECT_EQ(unseen.colours, watched.colours);
    const size_t from = std::min<size_t>(size_t(turnAt), watched.poses.size());
    ASSERT_EQ(unseen.poses.size() + from, watched.poses.size());
    for (size_t f = 0; f < unseen.poses.size(); ++f) {
      EXPECT_EQ(unseen.poses[f], watched.poses[f + from]) << "frame " << f + from;
    }
  }
}

// Resting clusters all round a camera that pans unevenly and walks on, one of them with its grid
// brought before the camera mid-act: on every frame, each cluster the camera sees stands as in a
// run where every cluster is posed every frame, so none is woken later than the frame it comes
// into view.
TEST_F(DumbbellTest, RestingClustersAreSeenPosedOnTheFrameAPanningCameraFindsThem) {
  constexpr int kClusters = 12, kFrames = 48;
  const float turns[] = {3.0f, 11.0f, 0.5f, 7.0f, 0.0f, 14.0f, 2.0f, 9.0f};
  const double steps[] = {0.05, 0.11, 0.07, 0.09, 0.1, 0.03};
  // Where the camera stands and looks on each frame (the same in both runs).
  auto yaw = [&](int f) {
    float y = 0.0f;
    for (int i = 0; i < f; ++i) y += turns[i % 8];
    return y;
  };
  auto at = [&](int f) { return Vector3(0.0f, 3.0f, 0.25f * float(f)); };
  auto angle = [](int i) { return 30.0f * float(i) + 5.0f; };
  auto where = [&](int i) {
    const float a = glm::radians(angle(i)), d = 6.0f + 5.0f * float(i);
    return Vector3(std::sin(a) * d, 0.0f, std::cos(a) * d);
  };
  size_t behind = 0;
  float most = -1.0f;
  for (int i = 0; i < kClusters; ++i) {
    const Vector3 to = where(i) - at(30);
    const float seenAt = glm::degrees(std::atan2(to.x, to.z));
    const float off = std::fabs(std::remainder(seenAt - yaw(30), 360.0f));
    if (off > most) {
      most = off;
      behind = size_t(i);
    }
  }
  using Poses = std::vector<std::pair<Vector3, Quaternion>>;
  auto run = [&](bool camera, std::vector<std::vector<bool>>* seen) {
    std::vector<std::vector<Poses>> out;  // frame, cluster
    Camera& cam = Restart(9, at(0));
    if (!camera) Destroy(cam.gameObject());
    MakeParticles();
    std::vector<DumbbellGenerator*> gs;
    for (int i = 0; i < kClusters; ++i) {
      gs.push_back(&MakeGenerator({2, 1, 2}, 3, where(i)));
      gs.back()->Init(3);
    }
    Frames(1, kEighth);
    for (DumbbellGenerator* g : gs) g->ChangeAct(Color(0, 0, 1), 3.0f);
    for (int f = 0; f < kFrames; ++f) {
      if (camera) {
        cam.transform().SetPosition(at(f));
        cam.transform().SetRotation(math::Euler(0, yaw(f), 0));
      }
      if (f == 30) {
        // The cluster right behind the camera, out of sight, has its grid brought before it.
        const float y = glm::radians(yaw(f));
        Transform& grid = *gs[behind]->Dumbbells()[0]->transform().parent();
        grid.SetPosition(at(f) + Vector3(std::sin(y) * 8.0f, -3.0f, std::cos(y) * 8.0f));
      }
      Frames(1, steps[f % 6]);
      auto& frame = out.emplace_back();
      std::vector<bool> sees;
      for (DumbbellGenerator* g : gs) {
        Poses& p = frame.emplace_back();
        bool any = false;
        for (const auto& d : g->Dumbbells()) {
          p.emplace_back(d->AnimTarget()->localPosition(), d->AnimTarget()->localRotation());
          any = any || (camera &&
                        cam.viewVolume(1080.0f / 1920.0f).Sees(d->AnimTarget()->position(), 1.0f));
        }
        sees.push_back(any);
      }
      if (seen) seen->push_back(sees);
    }
    return out;
  };
  const auto watched = run(false, nullptr);
  std::vector<std::vector<bool>> seen;
  const auto panned = run(true, &seen);
  ASSERT_EQ(panned.size(), watched.size());
  int looked = 0, unseen = 0;
  for (size_t f = 0; f < panned.size(); ++f) {
    for (size_t i = 0; i < panned[f].size(); ++i) {
      if (!seen[f][i]) {
        ++unseen;
        continue;
      }
      ++looked;
      EXPECT_EQ(panned[f][i], watched[f][i]) << "cluster " << i << " seen on frame " << f;
    }
  }
  EXPECT_GT(looked, 20) << "the camera comes round to many clusters";
  EXPECT_GT(unseen, 100) << "and leaves many out of sight";
  EXPECT_FALSE(seen[29][behind]) << "the cluster behind the camera";
  EXPECT_TRUE(seen[30][behind]) << "its grid brought before the camera is seen at once";
}
