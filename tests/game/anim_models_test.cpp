// The procedural models and their clips: every character has every state the game requests, the
// body models grow step by step, the clips do what their names say (a punch reaches forward, a
// fall ends on the ground, a cheer raises both arms, a run alternates the feet), the wall breaks
// when its animator is enabled, and the dumbbell colours its weights with the material given.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/models/characters.h"
#include "content/models/humanoid_clips.h"
#include "content/models/props.h"
#include "engine/core/log.h"
#include "engine/engine.h"
#include "support/fixture.h"

using namespace engine;
using content::HumanoidModel;
using game::AnimController;
using testsupport::RuntimeTest;

namespace {

Transform* FindDeep(Transform& t, const std::string& name) {
  for (Transform* c : t.children()) {
    if (c->gameObject().name() == name) return c;
    if (Transform* f = FindDeep(*c, name)) return f;
  }
  return nullptr;
}

// Half the width along x of a bone's skin mesh in its own units.
float HalfWidth(Transform& bone) {
  for (Transform* c : bone.children()) {
    if (auto* r = c->gameObject().GetComponent<MeshRenderer>()) {
      if (r->mesh && r->sharedMaterial() && r->sharedMaterial()->name == "Skin") {
        return (r->mesh->boundsMax().x - r->mesh->boundsMin().x) * 0.5f;
      }
    }
  }
  return 0.0f;
}

class ModelsTest : public RuntimeTest {
 protected:
  std::vector<HumanoidModel> MakeAll() {
    std::vector<HumanoidModel> all;
    Build([&] {
      auto skin = Material::Create(Color::White(), "Skin");
      for (int i = 0; i < content::kPlayerModelCount; ++i) {
        all.push_back(content::BuildPlayerModel(i, nullptr, skin));
      }
      all.push_back(content::BuildEnemyModel(nullptr, Material::Create(Color(1, 0, 0), "Skin")));
      all.push_back(content::BuildBossModel(nullptr));
    });
    return all;
  }
  // Poses `m` at `normalizedTime` of `state` and returns the world position of `bone`.
  Vector3 At(const HumanoidModel& m, const char* state, float normalizedTime, const char* bone) {
    m.animator->Play(state, 0, normalizedTime);
    m.animator->ApplyPose();
    return FindDeep(m.root->transform(), bone)->position();
  }
};

TEST_F(ModelsTest, EveryCharacterHasEveryRequestedStateOnABoundRig) {
  LogCapture log;
  std::vector<HumanoidModel> all = MakeAll();
  EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;
  for (const HumanoidModel& m : all) {
    ASSERT_NE(m.animator, nullptr);
    ASSERT_NE(m.animController, nullptr);
    EXPECT_EQ(m.animController->m_animCompanion.get(), m.animator);
    EXPECT_EQ(m.animator->boneCount(), 14) << m.root->name() << ": every bone the clips key";
    for (int s = 1; s <= 11; ++s) {
      const char* name = AnimController::STATE_NAMES[size_t(s)];
      EXPECT_TRUE(m.animator->HasState(0, name)) << m.root->name() << " " << name;
      auto clip = content::HumanoidClip(name);
      ASSERT_NE(clip, nullptr);
      bool once = std::string(name).rfind("Attack_", 0) == 0 || std::string(name) == "Death";
      EXPECT_EQ(clip->loop, !once) << name;
    }
    EXPECT_TRUE(m.animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    ASSERT_NE(m.levelUiTarget, nullptr);
    EXPECT_GT(m.levelUiTarget->position().y, 2.0f) << "above the head";
    ASSERT_NE(m.bodyRenderer, nullptr);
    EXPECT_EQ(m.bodyRenderer->sharedMaterial(), m.skin);
    auto* hips = FindDeep(m.root->transform(), "HipsMesh");
    bool shadow = false;
    for (Transform* c : FindDeep(m.root->transform(), "Hips")->children()) {
      if (auto* r = c->gameObject().GetComponent<MeshRenderer>()) shadow |= r->castShadow;
    }
    EXPECT_TRUE(hips && shadow) << m.root->name();
  }
}

TEST_F(ModelsTest, ThePlayersBodyModelsGrowInChestShouldersAndArms) {
  std::vector<HumanoidModel> all = MakeAll();
  float chest[3], shoulders[3], arm[3], forearm[3];
  for (int i = 0; i < 3; ++i) {
    Transform& root = all[size_t(i)].root->transform();
    chest[i] = HalfWidth(*FindDeep(root, "Chest"));
    shoulders[i] =
        FindDeep(root, "ShoulderR")->position().x - FindDeep(root, "ShoulderL")->position().x;
    arm[i] = HalfWidth(*FindDeep(root, "UpperArmR"));
    forearm[i] = HalfWidth(*FindDeep(root, "ForearmR"));
  }
  for (int i = 1; i < 3; ++i) {
    EXPECT_GT(chest[i], chest[i - 1] * 1.2f) << "model " << i;
    EXPECT_GT(shoulders[i], shoulders[i - 1] * 1.15f) << "model " << i;
    EXPECT_GT(arm[i], arm[i - 1] * 1.25f) << "model " << i;
    EXPECT_GT(forearm[i], forearm[i - 1] * 1.2f) << "model " << i;
  }
  // All three share the same body material, the one whose colour shows the level.
  EXPECT_EQ(all[0].skin, all[1].skin);
  EXPECT_EQ(all[1].skin, all[2].skin);
  // The boss is the biggest of all, the enemy has a skin of its own.
  EXPECT_GT(FindDeep(all[4].root->transform(), "Head")->position().y,
            FindDeep(all[2].root->transform(), "Head")->position().y * 1.2f);
  EXPECT_NE(all[3].skin, all[0].skin);
}

TEST_F(ModelsTest, ThePunchReachesForwardAndTheFallEndsOnTheBack) {
  for (const HumanoidModel& m : MakeAll()) {
    const std::string who = m.root->name();
    float standingHead = At(m, "Idle", 0.0f, "Head").y;
    float idleHand = At(m, "Idle", 0.0f, "HandR").z;
    float scale = standingHead / 1.6f;  // the boss is bigger

    // The blow lands about a third of the way in, with the right fist well in front.
    Vector3 blow = At(m, "Attack_1", 0.36f, "HandR");
    EXPECT_GT(blow.z - idleHand, 0.4f * scale) << who;
    EXPECT_GT(blow.y, 1.0f * scale) << who << ": at shoulder height";
    Vector3 left = At(m, "Attack_2", 0.36f, "HandL");
    EXPECT_GT(left.z - idleHand, 0.4f * scale) << who << ": the mirrored punch uses the left";

    // The fall: lying low, the head behind the hips (backward), near the ground.
    Vector3 head = At(m, "Death", 1.0f, "Head");
    Vector3 hips = At(m, "Death", 1.0f, "Hips");
    EXPECT_LT(head.y, 0.45f * scale) << who;
    EXPECT_LT(hips.y, 0.35f * scale) << who;
    EXPECT_LT(head.z, hips.z - 0.3f * scale) << who;
    EXPECT_LT(At(m, "Death", 0.0f, "Head").y - standingHead, 0.05f) << who << ": starts standing";

    // The cheer: both hands above the head; the landing of a blow also lies on the back.
    float cheerHead = At(m, "Happy", 0.25f, "Head").y;
    EXPECT_GT(At(m, "Happy", 0.25f, "HandL").y, cheerHead) << who;
    EXPECT_GT(At(m, "Happy", 0.25f, "HandR").y, cheerHead) << who;
    EXPECT_LT(At(m, "BlowEnd", 0.3f, "Head").y, 0.45f * scale) << who;
    EXPECT_GT(At(m, "BlowStart", 0.3f, "Hips").y, At(m, "Idle", 0.0f, "Hips").y)
        << who << ": off the ground";
  }
}

TEST_F(ModelsTest, TheRunAlternatesTheFeet) {
  HumanoidModel m = MakeAll()[1];
  float first = At(m, "Move", 0.0f, "FootL").z - At(m, "Move", 0.0f, "FootR").z;
  float half = At(m, "Move", 0.5f, "FootL").z - At(m, "Move", 0.5f, "FootR").z;
  EXPECT_GT(first, 0.3f);
  EXPECT_LT(half, -0.3f);
  EXPECT_NEAR(At(m, "Move", 1.0f, "FootL").z - At(m, "Move", 1.0f, "FootR").z, first, 0.01f)
      << "the loop closes";
}

TEST_F(ModelsTest, CopiesOfAModelShareTheirMeshes) {
  std::vector<HumanoidModel> a = MakeAll(), b = MakeAll();
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].bodyRenderer->mesh, b[i].bodyRenderer->mesh);
  }
  EXPECT_NE(a[3].skin, b[3].skin) << "each enemy copy colours its own skin";
}

// Bodies of one mesh key share their parts, and each stands on the skeleton of its own shape:
// a longer thigh puts the knee lower, whichever body of the key was made first.
TEST_F(ModelsTest, BodiesOfOneMeshKeyStandOnTheSkeletonOfTheirOwnShape) {
  content::BodyLook look;
  look.skin = look.trunks = look.shoes = look.detail = Material::Create(Color::White(), "Skin");
  const content::BodyShape shape = content::EnemyBodyShape();
  content::BodyShape tall = shape;
  tall.thighLength += 0.25f;
  tall.armSpread += 20.0f;
  std::vector<HumanoidModel> m;
  Build([&] {
    const content::BodyShape* const shapes[] = {&shape, &tall, &shape};
    for (const content::BodyShape* s : shapes) {
      m.push_back(content::BuildHumanoid("Body", nullptr, *s, look, "test-shapes"));
    }
  });
  const auto knee = [](const HumanoidModel& h) {
    return FindDeep(h.root->transform(), "ShinL")->localPosition();
  };
  const auto shoulder = [](const HumanoidModel& h) {
    return FindDeep(h.root->transform(), "ShoulderR")->localRotation();
  };
  EXPECT_FLOAT_EQ(knee(m[0]).y, -shape.thighLength);
  EXPECT_FLOAT_EQ(knee(m[1]).y, -tall.thighLength);
  EXPECT_FLOAT_EQ(knee(m[2]).y, -shape.thighLength);
  EXPECT_EQ(shoulder(m[0]), shoulder(m[2]));
  EXPECT_NE(shoulder(m[0]), shoulder(m[1]));
  EXPECT_EQ(m[0].bodyRenderer->mesh, m[1].bodyRenderer->mesh) << "one key, one set of parts";
}

TEST_F(ModelsTest, EnablingTheWallsAnimatorBreaksItApart) {
  content::BreakWallModel wall;
  Build([&] { wall = content::BuildBreakWall(nullptr); });
  ASSERT_NE(wall.animator, nullptr);
  EXPECT_FALSE(wall.animator->enabled());
  std::vector<Transform*> pieces;
  std::vector<Vector3> start;
  for (Transform* c : wall.root->transform().children()) {
    if (c->gameObject().name().rfind("Piece", 0) == 0) {
      pieces.push_back(c);
      start.push_back(c->position());
    }
  }
  ASSERT_EQ(pieces.size(), 12u);
  Frames(30);
  for (size_t i = 0; i < pieces.size(); ++i)
    EXPECT_EQ(pieces[i]->position(), start[i]) << "still whole";

  wall.animator->SetEnabled(true);
  Frames(30);
  for (size_t i = 0; i < pieces.size(); ++i) {
    EXPECT_GT(pieces[i]->position().z - start[i].z, 1.5f) << "flung away from the blow";
    EXPECT_GE(pieces[i]->position().y, 0.0f) << "not through the ground";
  }
  // The digits ride on their blocks.
  EXPECT_EQ(wall.onesDigit->transform().parent()->gameObject().name(), "Piece12");
  EXPECT_EQ(wall.tensDigit->transform().parent()->gameObject().name(), "Piece11");
  Frames(60);
  for (Transform* p : pieces) EXPECT_LT(p->lossyScale().x, 0.01f) << "gone at the end";

  wall.onesDigit->Index(7);
  ASSERT_NE(wall.onesDigit->m_spriteRenderer, nullptr);
  EXPECT_EQ(wall.onesDigit->m_spriteRenderer->sprite->name, "7");
  EXPECT_TRUE(wall.lastWall->activeSelf());
}

TEST_F(ModelsTest, TheDumbbellsWeightsTakeTheMaterialGiven) {
  auto material = Material::Create(Color(0, 1, 0), "Shared");
  content::DumbbellModel a, b;
  Build([&] {
    a = content::BuildDumbbell(nullptr, material);
    b = content::BuildDumbbell(nullptr, material);
  });
  EXPECT_EQ(a.renderer->sharedMaterial(), material);
  EXPECT_EQ(b.renderer->sharedMaterial(), material);
  EXPECT_TRUE(a.animTarget->IsChildOf(a.root->transform()));
  EXPECT_TRUE(a.renderer->transform().IsChildOf(*a.animTarget)) << "the weights hop with it";
  Vector3 size = a.renderer->mesh->boundsMax() - a.renderer->mesh->boundsMin();
  EXPECT_GT(size.x, size.y * 1.5f) << "lying across the course";
}

}  // namespace
