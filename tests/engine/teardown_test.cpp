// Tearing a scene down: however many objects it had, and of whatever kinds, the systems that
// kept them (renderers, effects, canvases, animators, colliders, the object list) keep none of
// them afterwards, in order, and what survives (the new scene, objects kept alive) works on.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/animation/animator.h"
#include "engine/core/game_object.h"
#include "engine/particles/particle_system.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/model.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "support/fixture.h"

using namespace engine;

namespace {

// Tells, when deleted, which object it was made on: the order objects go in.
struct DeletionOrder : Component {
  static std::vector<int>& deleted() {
    static std::vector<int> list;
    return list;
  }
  int made = 0;
  ~DeletionOrder() override { deleted().push_back(made); }
};

class TeardownTest : public testsupport::RuntimeTest {
 protected:
  // A crowded course: clusters of pickups with renderers and colliders, characters with
  // animators and bones, effects with child systems, badges on a canvas.
  static void BuildCrowd(int clusters) {
    static const auto cube = Mesh::Box(Vector3(1.0f));
    GameObject& ui = CreateCanvas("Ui");
    for (int c = 0; c < clusters; ++c) {
      GameObject& cluster = GameObject::Create("Cluster" + std::to_string(c));
      cluster.transform().SetPosition({0, 0, float(c) * 7.0f});
      for (int d = 0; d < 10; ++d) {
        GameObject& pickup = GameObject::Create("Pickup", &cluster.transform());
        pickup.transform().SetLocalPosition({float(d % 3), 0, float(d / 3)});
        pickup.AddComponent<MeshRenderer>().mesh = cube;
        pickup.AddComponent<SphereCollider>().SetIsTrigger(true);
      }
      GameObject& character = GameObject::Create("Character", &cluster.transform());
      GameObject& bone = GameObject::Create("Bone", &character.transform());
      GameObject::Create("Hand", &bone.transform()).AddComponent<MeshRenderer>();
      character.AddComponent<Animator>();
      GameObject& fx = GameObject::Create("Fx", &cluster.transform());
      fx.AddComponent<ParticleSystem>();
      GameObject::Create("FxChild", &fx.transform()).AddComponent<ParticleSystem>();
      GameObject& badge = CreateUIObject("Badge", &ui.transform());
      badge.AddComponent<Image>();
    }
  }
};

TEST_F(TeardownTest, ASceneTornDownWithManyObjectsLeavesNoneBehind) {
  rt->RegisterScene("Crowd", [](Runtime&) { BuildCrowd(300); });
  rt->RegisterScene("Small", [](Runtime&) { BuildCrowd(2); });
  GameObject* kept = nullptr;
  Build([&] {
    kept = &GameObject::Create("Kept");
    kept->AddComponent<MeshRenderer>();
    kept->AddComponent<ParticleSystem>();
  });
  rt->DontDestroyOnLoad(*kept);

  // The counts of one small scene and of what is kept: every list must come back to them.
  rt->LoadSceneNow("Small");
  Frames(1);
  const size_t objects = rt->objectCount();
  auto& reg = rt->System<RenderRegistry>();
  const size_t renderers = reg.renderers.size();
  const size_t effects = reg.particleSources.size();
  const size_t screens = reg.screenSources.size();
  const size_t animators = rt->System<AnimationSystem>().animators().size();
  const size_t colliders = rt->System<PhysicsWorld>().colliderCount();

  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    rt->LoadScene("Crowd");
    Frames(2);
    EXPECT_GT(rt->objectCount(), 300u * 15u);
    EXPECT_GT(reg.renderers.size(), 300u * 11u);
    rt->LoadScene("Small");
    Frames(1);
    EXPECT_EQ(rt->objectCount(), objects);
    EXPECT_EQ(reg.renderers.size(), renderers);
    EXPECT_EQ(reg.particleSources.size(), effects);
    EXPECT_EQ(reg.screenSources.size(), screens);
    EXPECT_EQ(rt->System<AnimationSystem>().animators().size(), animators);
    EXPECT_EQ(rt->System<PhysicsWorld>().colliderCount(), colliders);
    // Nothing of the old scene is drawn: no empty places, everything listed is alive and shown
    // in the order it registered.
    EXPECT_EQ(std::count(reg.renderers.begin(), reg.renderers.end(), nullptr), 0);
    EXPECT_EQ(std::count(reg.particleSources.begin(), reg.particleSources.end(), nullptr), 0);
    for (Renderer* r : reg.renderers) EXPECT_TRUE(r && r->alive());
    EXPECT_TRUE(rt->FindGameObject("Kept"));
    EXPECT_EQ(reg.renderers.front(), kept->GetComponent<MeshRenderer>()) << "kept, and first";
  }
}

// Objects going one by one in play leave their parents' lists and the systems' lists in order:
// the survivors keep their order, and an object made afterwards comes last.
TEST_F(TeardownTest, ObjectsGoingInPlayLeaveTheirParentsAndTheListsInOrder) {
  GameObject* row = nullptr;
  std::vector<GameObject*> items;
  Build([&] {
    row = &GameObject::Create("Row");
    for (int i = 0; i < 12; ++i) {
      GameObject& go = GameObject::Create("Item" + std::to_string(i), &row->transform());
      go.AddComponent<MeshRenderer>();
      items.push_back(&go);
    }
  });
  auto& reg = rt->System<RenderRegistry>();
  for (int i : {3, 4, 9, 0}) Runtime::Current().Destroy(*items[size_t(i)]);
  Frames(1);
  std::vector<std::string> names;
  for (Transform* t : row->transform().children()) names.push_back(t->gameObject().name());
  EXPECT_EQ(names, (std::vector<std::string>{"Item1", "Item2", "Item5", "Item6", "Item7", "Item8",
                                             "Item10", "Item11"}));
  ASSERT_EQ(reg.renderers.size(), 8u);
  for (size_t k = 0; k < names.size(); ++k) {
    EXPECT_EQ(reg.renderers[k]->gameObject().name(), names[k]);
  }
  GameObject* late = nullptr;
  Build([&] {
    late = &GameObject::Create("Late", &row->transform());
    late->AddComponent<MeshRenderer>();
  });
  EXPECT_EQ(reg.renderers.back(), late->GetComponent<MeshRenderer>());
  EXPECT_EQ(row->transform().children().back(), &late->transform());
  EXPECT_EQ(rt->objectCount(), 10u);
}

// A scene built again is made in the memory the old one gave up: a reference to an old object
// reads as gone even where a new object now stands, and the old objects are deleted in the order
// they were made, branch by branch as the tree was built.
TEST_F(TeardownTest, ObjectsMadeWhereATornDownSceneWasAreNewToEveryReference) {
  static std::vector<Ref<GameObject>> made;
  rt->RegisterScene("Rows", [](Runtime&) {
    int n = 0;
    for (int r = 0; r < 40; ++r) {
      GameObject& row = GameObject::Create("Row" + std::to_string(r));
      row.AddComponent<DeletionOrder>().made = n++;
      made.emplace_back(row);
      for (int i = 0; i < 6; ++i) {
        GameObject& item = GameObject::Create("Item", &row.transform());
        item.AddComponent<DeletionOrder>().made = n++;
        item.AddComponent<SphereCollider>();
        made.emplace_back(item);
      }
    }
  });
  rt->LoadSceneNow("Rows");
  const std::vector<Ref<GameObject>> old = made;
  made.clear();
  DeletionOrder::deleted().clear();

  rt->LoadScene("Rows");
  Frames(1);
  std::vector<int> expected(old.size());
  for (size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<int>(i);
  EXPECT_EQ(DeletionOrder::deleted(), expected);
  ASSERT_EQ(made.size(), old.size());
  for (size_t i = 0; i < old.size(); ++i) {
    EXPECT_FALSE(old[i]) << "object " << i << " of the old scene";
    EXPECT_FALSE(old[i] == made[i].get());
    ASSERT_TRUE(made[i]);
  }
  // The new scene works as the old one did: its items collide as children of their rows.
  EXPECT_EQ(rt->objectCount(), old.size());
  EXPECT_EQ(rt->System<PhysicsWorld>().colliderCount(), 40u * 6u);
  EXPECT_EQ(made[1]->transform().parent(), &made[0]->transform());
  made.clear();
}

}  // namespace
