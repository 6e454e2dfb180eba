// The course's dressing: a texture tiled by the object's world size on the object's own material,
// parts scaled by one factor with lock targets undoing it, and the two P-key components.

#include <gtest/gtest.h>

#include <functional>

#include "content/scenes.h"
#include "engine/engine.h"
#include "engine/physics/rigidbody.h"
#include "game/stage/scenery.h"
#include "support/fixture.h"

using namespace engine;

namespace {

class SceneryTest : public testsupport::RuntimeTest {
 protected:
  void HoldP(bool held) { rt->input().QueueKey(Key::P, held); }
};

TEST_F(SceneryTest, ATiledSurfaceRepeatsItsTextureByItsWorldSizeOnItsOwnMaterial) {
  auto shared = Material::Create(Color::White(), "Tiles");
  MeshRenderer* tiled = nullptr;
  MeshRenderer* other = nullptr;
  game::TillingMaterial* tiling = nullptr;
  Build([&] {
    GameObject& parent = GameObject::Create("Parent");
    parent.transform().SetLocalScale({2.0f, 1.0f, 1.0f});
    GameObject& go = GameObject::Create("Floor", &parent.transform());
    go.transform().SetLocalScale({2.0f, 3.0f, 2.0f});  // world scale (4, 3, 2)
    tiled = &go.AddComponent<MeshRenderer>();
    tiled->SetSharedMaterial(shared);
    tiling = &go.AddComponent<game::TillingMaterial>();
    tiling->m_meshRenderer = tiled;
    tiling->m_tileSize = 0.5f;
    other = &GameObject::Create("Other").AddComponent<MeshRenderer>();
    other->SetSharedMaterial(shared);
  });
  ASSERT_TRUE(tiled->hasOwnMaterial());
  EXPECT_EQ(tiled->activeMaterial()->mainTextureScale, Vector2(2.0f, 1.0f));
  EXPECT_EQ(shared->mainTextureScale, Vector2(1.0f, 1.0f));
  EXPECT_EQ(other->activeMaterial(), shared.get());

  // Set once: growing later does not tile again.
  tiled->transform().SetLocalScale({5.0f, 1.0f, 5.0f});
  Frames(2);
  EXPECT_EQ(tiled->activeMaterial()->mainTextureScale, Vector2(2.0f, 1.0f));

  // The copy goes with the component; the renderer draws the shared material again.
  rt->Destroy(*tiling);
  Frames(1);
  EXPECT_FALSE(tiled->hasOwnMaterial());
  EXPECT_EQ(tiled->activeMaterial(), shared.get());
}

TEST_F(SceneryTest, PartsTakeTheirFactorTimesTheCommonOneAndLockTargetsUndoItEveryFrame) {
  game::PartsScaler* scaler = nullptr;
  Transform *part = nullptr, *locked = nullptr;
  Build([&] {
    GameObject& model = GameObject::Create("Model");
    part = &GameObject::Create("Hand", &model.transform()).transform();
    locked = &GameObject::Create("Badge", part).transform();
    scaler = &model.AddComponent<game::PartsScaler>();
    scaler->m_scalers.push_back({part, 1.5f});
    scaler->m_lockTarget.emplace_back(locked);
    scaler->m_scale = 2.0f;
  });
  Frames(1);
  EXPECT_EQ(part->localScale(), Vector3(3.0f));
  EXPECT_EQ(locked->localScale(), Vector3(0.5f));
  EXPECT_NEAR(locked->lossyScale().x, 1.5f, 1e-6f);  // what hangs under the part keeps its size

  part->SetLocalScale(Vector3(1.0f));  // something else changed it: the next frame sets it again
  scaler->m_scale = 4.0f;              // read every frame
  Frames(1);
  EXPECT_EQ(part->localScale(), Vector3(6.0f));
  EXPECT_EQ(locked->localScale(), Vector3(0.25f));
}

TEST_F(SceneryTest, ACommonFactorOfZeroLeavesTheLockTargetsAsTheyAreAndSaysSoOnce) {
  LogCapture log;
  game::PartsScaler* scaler = nullptr;
  Transform *part = nullptr, *locked = nullptr;
  Build([&] {
    GameObject& model = GameObject::Create("Model");
    part = &GameObject::Create("Hand", &model.transform()).transform();
    locked = &GameObject::Create("Badge", &model.transform()).transform();
    locked->SetLocalScale(Vector3(0.8f));
    scaler = &model.AddComponent<game::PartsScaler>();
    scaler->m_scalers.push_back({part, 1.0f});
    scaler->m_lockTarget.emplace_back(locked);
    scaler->m_scale = 0.0f;
  });
  Frames(5);
  EXPECT_EQ(part->localScale(), Vector3(0.0f));
  EXPECT_EQ(locked->localScale(), Vector3(0.8f));
  EXPECT_EQ(log.lines().size(), 1u);
}

// Sets a part's scale at its turn every frame (as an animator posing it would).
class ScaleSetter : public Behaviour {
 public:
  Transform* part = nullptr;
  Vector3 scale{1.0f};
  void Update() override {
    if (part) part->SetLocalScale(scale);
  }
};

// Once the scaler has set its parts it rests, and each thing it reads, changed between frames,
// shows on the next frame exactly as a scaler working every frame shows it.
TEST_F(SceneryTest, ARestingScalerShowsEveryChangeOfWhatItReadsOnTheNextFrame) {
  game::PartsScaler* scaler = nullptr;
  Transform *model = nullptr, *part = nullptr, *other = nullptr, *locked = nullptr;
  Build([&] {
    model = &GameObject::Create("Model").transform();
    part = &GameObject::Create("Hand", model).transform();
    other = &GameObject::Create("OtherHand", model).transform();
    locked = &GameObject::Create("Badge", part).transform();
    scaler = &model->gameObject().AddComponent<game::PartsScaler>();
    scaler->m_scalers.push_back({part, 1.5f});
    scaler->m_lockTarget.emplace_back(locked);
    scaler->m_scale = 2.0f;
  });
  Frames(3);
  ASSERT_TRUE(scaler->resting());
  struct Case {
    const char* what;
    std::function<void()> change;
    Vector3 part, other, locked;
  };
  const Case cases[] = {
      {"the common factor", [&] { scaler->m_scale = 4.0f; }, Vector3(6.0f), Vector3(1.0f),
       Vector3(0.25f)},
      {"a part's own factor", [&] { scaler->m_scalers[0].m_scale = 0.5f; }, Vector3(2.0f),
       Vector3(1.0f), Vector3(0.25f)},
      {"a part added",
       [&] {
         scaler->m_scalers.push_back({other, 1.0f});
       },
       Vector3(2.0f), Vector3(4.0f), Vector3(0.25f)},
      {"the part's scale set by someone else", [&] { part->SetLocalScale(Vector3(9.0f)); },
       Vector3(2.0f), Vector3(4.0f), Vector3(0.25f)},
      {"the lock target's scale set by someone else", [&] { locked->SetLocalScale(Vector3(1.0f)); },
       Vector3(2.0f), Vector3(4.0f), Vector3(0.25f)},
      {"a lock target moved under a scaled parent, keeping its world scale",
       [&] {
         locked->SetParent(model, true);
         locked->SetParent(other, true);
       },
       Vector3(2.0f), Vector3(4.0f), Vector3(0.25f)},
      {"the lock target replaced", [&] { scaler->m_lockTarget[0] = other; }, Vector3(2.0f),
       Vector3(0.25f), Vector3(0.25f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    Frames(1);
    EXPECT_EQ(part->localScale(), c.part);
    EXPECT_EQ(other->localScale(), c.other);
    EXPECT_EQ(locked->localScale(), c.locked);
    EXPECT_TRUE(scaler->resting());
  }
  // A part gone, and a scaler gone before its targets: nothing is set, nothing is told.
  rt->Destroy(other->gameObject());
  Frames(1);
  rt->Destroy(*scaler);
  Frames(1);
  part->SetLocalScale(Vector3(7.0f));
  Frames(1);
  EXPECT_EQ(part->localScale(), Vector3(7.0f));
}

// Something setting a part's scale every frame before the scaler's turn wakes it every frame: the
// part shows the scaler's scale at every frame's end, as it always did.
TEST_F(SceneryTest, APartSetEveryFrameAheadOfTheScalerIsScaledAgainInTheSameFrame) {
  rt->SetExecutionOrder<ScaleSetter>(-10);
  game::PartsScaler* scaler = nullptr;
  ScaleSetter* setter = nullptr;
  Transform* part = nullptr;
  Build([&] {
    GameObject& model = GameObject::Create("Model");
    part = &GameObject::Create("Hand", &model.transform()).transform();
    setter = &GameObject::Create("Animator").AddComponent<ScaleSetter>();
    setter->part = part;
    scaler = &model.AddComponent<game::PartsScaler>();
    scaler->m_scalers.push_back({part, 1.0f});
    scaler->m_scale = 3.0f;
  });
  for (int frame = 0; frame < 4; ++frame) {
    Frames(1);
    EXPECT_EQ(part->localScale(), Vector3(3.0f)) << "frame " << frame;
  }
  setter->SetEnabled(false);
  Frames(2);
  EXPECT_TRUE(scaler->resting());
  EXPECT_EQ(part->localScale(), Vector3(3.0f));
}

// Counts the physics steps that saw P held.
class HeldSteps : public Behaviour {
 public:
  int steps = 0;
  void FixedUpdate() override { steps += Input::Current().GetKey(Key::P); }
};

TEST_F(SceneryTest, TheBallMovesAlongTheWorldsForwardAxisOnlyWhilePIsHeld) {
  Rigidbody* body = nullptr;
  HeldSteps* held = nullptr;
  Build([&] {
    GameObject& go = GameObject::Create("Ball");
    go.transform().SetPosition({1.0f, 0.5f, 2.0f});
    go.transform().SetRotation(math::Euler(0, 90, 0));  // facing +x: the ball still goes along +z
    body = &go.AddComponent<Rigidbody>();
    auto& sphere = go.AddComponent<game::Sphere>();
    sphere.m_Velo = 5.0f;
    sphere.m_rigid = body;
    held = &GameObject::Create("Counter").AddComponent<HeldSteps>();
  });
  Frames(6);
  EXPECT_EQ(body->position(), Vector3(1.0f, 0.5f, 2.0f));

  HoldP(true);
  Frames(6);
  HoldP(false);
  Frames(6);
  // 0.1 a step of 0.02 s: 5 units a second, straight along world z.
  ASSERT_GE(held->steps, 4);
  EXPECT_NEAR(body->position().z - 2.0f, 0.1f * float(held->steps), 1e-5f);
  EXPECT_EQ(body->position().x, 1.0f);
  EXPECT_EQ(body->position().y, 0.5f);
}

TEST_F(SceneryTest, PSetsTheListedBodiesFreeForGood) {
  Rigidbody *a = nullptr, *b = nullptr, *unlisted = nullptr;
  Build([&] {
    GameObject& holder = GameObject::Create("Holder");
    auto& record = holder.AddComponent<game::Record>();
    for (Rigidbody** out : {&a, &b, &unlisted}) {
      GameObject& go = GameObject::Create("Body");
      *out = &go.AddComponent<Rigidbody>();
      (*out)->SetConstraints(RigidbodyConstraints::FreezeAll);
    }
    record.m_list = {a, b, nullptr};  // an empty entry is passed over
  });
  Frames(3);
  EXPECT_EQ(a->constraints(), RigidbodyConstraints::FreezeAll);
  HoldP(true);
  Frames(2);
  HoldP(false);
  Frames(3);
  EXPECT_EQ(a->constraints(), RigidbodyConstraints::None);
  EXPECT_EQ(b->constraints(), RigidbodyConstraints::None);
  EXPECT_EQ(unlisted->constraints(), RigidbodyConstraints::FreezeAll);
}

TEST_F(SceneryTest, OnTheCourseHoldingPRollsTheBallAlongItsWallAndTipsTheSkittlesOff) {
  content::RegisterScenes(*rt);
  rt->LoadSceneNow(content::kMainScene);
  Frames(2);
  GameObject* ball = rt->FindGameObject("WallBall");
  GameObject* skittle = rt->FindGameObject("Skittle0");
  ASSERT_TRUE(ball && skittle);
  const Vector3 start = ball->transform().position();
  const Quaternion ballTurn = ball->transform().GetChild(0)->localRotation();
  Frames(30);
  EXPECT_EQ(ball->transform().position(), start);  // nothing acts without P
  EXPECT_NEAR(math::Rotate(skittle->transform().rotation(), {0, 1, 0}).y, 1.0f, 1e-5f);

  HoldP(true);
  Frames(60);
  HoldP(false);
  Frames(5);
  EXPECT_NEAR(ball->transform().position().z - start.z, 2.5f, 0.1f);  // a second at 2.5 a second
  EXPECT_EQ(ball->transform().position().x, start.x);
  EXPECT_NE(ball->transform().GetChild(0)->localRotation(), ballTurn);  // it rolls
  // Lying down, away from the course (the skittles stand on the right wall).
  const Vector3 up = math::Rotate(skittle->transform().rotation(), {0, 1, 0});
  EXPECT_NEAR(up.y, 0.0f, 1e-4f);
  EXPECT_GT(up.x, 0.99f);
  EXPECT_GT(skittle->transform().position().x, 0.0f);
}

}  // namespace
