// The course's dressing: a texture tiled by the object's world size on the object's own material,
// parts scaled by one factor with lock targets undoing it, and the two P-key components.

#include <gtest/gtest.h>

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
