// The stage: its generation table built from the scene's clusters, enemies and boss on the first
// frame, generation and regeneration from the table (edited in place), the colour calls reaching
// every cluster, the debug id labels, and stages wired short of their pieces.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "game/opponents/enemy.h"
#include "game/opponents/last_boss.h"
#include "game/stage/dumbbell.h"
#include "game/stage/stage.h"
#include "support/fixture.h"

using namespace engine;
using game::DebugId;
using game::DumbbellGenerator;
using game::Enemy;
using game::LastBoss;
using game::Stage;

namespace {

// The lambda holds the material by shared_ptr, so the template keeps it alive. Each dumbbell's
// renderer uses that one material, which lets a test read a whole cluster's colour from it.
Template SmallDumbbell(std::shared_ptr<Material> material) {
  return {"SmallDumbbell", [material](Transform* parent) -> GameObject& {
            GameObject& go = GameObject::Create("Dumbbell", parent);
            auto& r = go.AddComponent<MeshRenderer>();
            r.SetSharedMaterial(material);
            auto& d = go.AddComponent<game::Dumbbell>();
            d.m_meshRenderer = &r;
            d.m_animTarget = &go.transform();
            return go;
          }};
}

// The DebugId writes into the TextMesh beside it, so tests read the label through m_text.
Template Label() {
  return {"Label", [](Transform* parent) -> GameObject& {
            GameObject& go = GameObject::Create("Label", parent);
            auto& text = go.AddComponent<TextMesh>();
            go.AddComponent<DebugId>().m_text = &text;
            return go;
          }};
}

class StageTest : public testsupport::RuntimeTest {
 protected:
  // Three clusters (design counts 2, 3, 4) at z = 0, 10, 20; enemies of levels 5 and 9 in slots 0
  // and 2; the boss (level 20) at z = 40.
  void MakeStage(int enemyEntries = 3, bool withBoss = true) {
    // Everything is made in one Build, with the stage last, so its lists can point at finished
    // objects. Nothing is generated yet; the stage does that in its first frame.
    Build([&] {
      GameObject& labels = GameObject::Create("Labels");
      labelParent = &labels.transform();
      const int counts[] = {2, 3, 4};
      for (int i = 0; i < 3; ++i) {
        GameObject& go = GameObject::Create("Cluster" + std::to_string(i));
        // A different x and z for each cluster, so a label placed over the wrong slot shows:
        // cluster 2 stands at (2, 0, 20) and its label belongs at (2, 3, 20).
        go.transform().SetPosition({static_cast<float>(i), 0, 10.0f * i});
        GameObject& area = GameObject::Create("Area", &go.transform());
        // The area's scale sets how many dumbbells fit: 3 x 3 gives 9 places, which caps a larger
        // count.
        area.transform().SetLocalScale({3, 1, 3});
        // One material per cluster, so a colour call that misses a cluster leaves its material
        // visibly different.
        auto mat = Material::Create(Color::White());
        materials.push_back(mat);
        auto& g = go.AddComponent<DumbbellGenerator>();
        g.m_dumbbell = SmallDumbbell(mat);
        g.m_dumbbellMaterial = mat;
        g.m_parent = &go.transform();
        g.m_GenerateArea = &area.transform();
        g.m_param.m_count = counts[i];
        generators.push_back(&g);
      }
      // Slot 1 gets no enemy and stays null, which is how the stage is given a slot without one.
      for (int i : {0, 2}) {
        GameObject& go = GameObject::Create("Enemy" + std::to_string(i));
        auto& e = go.AddComponent<Enemy>();
        e.m_EnemyParam.level = i == 0 ? 5 : 9;
        enemies[i] = &e;
      }
      if (withBoss) {
        GameObject& go = GameObject::Create("LastBoss");
        go.transform().SetPosition({0, 0, 40});
        boss = &go.AddComponent<LastBoss>();
        boss->m_level = 20;
      }
      GameObject& go = GameObject::Create("Stage");
      stage = &go.AddComponent<Stage>();
      for (DumbbellGenerator* g : generators) stage->m_generatorData.emplace_back(g);
      // Entries past the third wrap round: five entries are enemy 0, null, enemy 2, enemy 0, null.
      // The list can thus be shorter or longer than the three generators.
      for (int i = 0; i < enemyEntries; ++i) stage->m_enemy.emplace_back(enemies[i % 3]);
      stage->m_lastBoss = boss;
      stage->m_debugIdBase = Label();
      stage->m_debugIdParent = labelParent;
    });
  }

  // Reads what the clusters really hold, not what the table asks for.
  std::vector<size_t> Counts() const {
    std::vector<size_t> out;
    for (DumbbellGenerator* g : generators) out.push_back(g->Dumbbells().size());
    return out;
  }

  Stage* stage = nullptr;
  std::vector<DumbbellGenerator*> generators;
  // Indexed by slot, with null where the slot has no enemy.
  Enemy* enemies[3] = {nullptr, nullptr, nullptr};
  LastBoss* boss = nullptr;
  Transform* labelParent = nullptr;
  std::vector<std::shared_ptr<Material>> materials;
};

TEST_F(StageTest, TheFirstFrameBuildsTheTableFromTheSceneAndGeneratesIt) {
  MakeStage();
  EXPECT_EQ(stage->GenerateDatasCount(), 0);
  Frames(1);

  struct Row {
    int dumbbellCount;
    bool isEnableEnemy;
    // The last row is the boss's: no dumbbells, enabled, with the level from m_level. Row 1 has no
    // enemy and so reads false and 0.
    int enemyLevel;
  } expected[] = {{2, true, 5}, {3, false, 0}, {4, true, 9}, {0, true, 20}};
  ASSERT_EQ(stage->GenerateDatasCount(), 4);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const Stage::GenerateData* d = stage->GetGenerateData(i);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->dumbbellCount, expected[i].dumbbellCount);
    EXPECT_EQ(d->isEnableEnemy, expected[i].isEnableEnemy);
    EXPECT_EQ(d->enemyLevel, expected[i].enemyLevel);
  }
  EXPECT_EQ(stage->GetGenerateData(-1), nullptr);
  EXPECT_EQ(stage->GetGenerateData(stage->GenerateDatasCount()), nullptr);

  EXPECT_EQ(Counts(), (std::vector<size_t>{2, 3, 4}));
  EXPECT_EQ(enemies[0]->GetLevel(), 5);
  EXPECT_EQ(enemies[2]->GetLevel(), 9);
  EXPECT_EQ(boss->GetLevel(), 20);
  EXPECT_FALSE(stage->IsShowDebug());
  EXPECT_TRUE(stage->DebugIds().empty());
}

TEST_F(StageTest, RegeneratingAppliesTheEditedTableAndMakesEveryClusterAnew) {
  MakeStage();
  Frames(1);
  // Refs turn false once their object is destroyed, so the nine dumbbells (2 + 3 + 4) can be
  // checked after they are gone.
  std::vector<Ref<game::Dumbbell>> before;
  for (DumbbellGenerator* g : generators) {
    for (const auto& d : g->Dumbbells()) before.push_back(d);
  }

  // GetGenerateData points into the stage's own table, so the edit is kept and the next
  // GenerateStage reads it. A level of 0 is applied to an enemy but leaves the boss at its old
  // level, here 20.
  stage->GetGenerateData(0)->dumbbellCount = 0;
  stage->GetGenerateData(2)->enemyLevel = 0;
  stage->GetGenerateData(3)->enemyLevel = 0;  // the boss keeps its level
  stage->GenerateStage();
  Frames(1);
  EXPECT_EQ(Counts(), (std::vector<size_t>{0, 3, 4}));
  for (const auto& d : before) EXPECT_FALSE(d) << "an old dumbbell survived";
  EXPECT_EQ(enemies[0]->GetLevel(), 5);
  EXPECT_EQ(enemies[2]->GetLevel(), 0);
  EXPECT_EQ(boss->GetLevel(), 20);

  stage->GetGenerateData(3)->enemyLevel = 12;
  stage->GetGenerateData(1)->dumbbellCount = 20;  // more than the 3 x 3 grid holds
  stage->GenerateStage();
  EXPECT_EQ(boss->GetLevel(), 12);
  // No frame has run since GenerateStage: the new dumbbells are listed by the time it returns.
  // Cluster 1 asked for 20 and got 9.
  EXPECT_EQ(Counts(), (std::vector<size_t>{0, 9, 4}));
}

TEST_F(StageTest, RegeneratingResetsEnemiesThatDiedWithTheirTableLevels) {
  MakeStage();
  Frames(1);
  // A beaten enemy hides itself; it is still the stage's enemy.
  enemies[0]->gameObject().SetActive(false);
  // A level that appears nowhere in the table, so reading 7 below proves that the table's value
  // was written, even to an inactive object.
  enemies[0]->m_EnemyParam.level = 99;
  stage->GetGenerateData(0)->enemyLevel = 7;
  stage->GenerateStage();
  EXPECT_EQ(enemies[0]->GetLevel(), 7);
  EXPECT_EQ(enemies[2]->GetLevel(), 9);
}

TEST_F(StageTest, ColourCallsReachEveryCluster) {
  MakeStage();
  Frames(1);
  stage->DumbbellSetColorImmediate(Color(0, 1, 0));
  for (const auto& m : materials) EXPECT_EQ(m->color, Color(0, 1, 0));
  // The new colour is not set at the call. At 60 frames a second, 10 frames (about 0.17 s) still
  // show pure green and 20 frames (about 0.33 s) show pure red, so the change lands in between,
  // before the 0.5 s are over.
  stage->DumbbellSetColor(Color(1, 0, 0), 0.5f);
  Frames(10);
  for (const auto& m : materials) EXPECT_EQ(m->color, Color(0, 1, 0));
  Frames(10);
  for (const auto& m : materials) EXPECT_EQ(m->color, Color(1, 0, 0));
}

TEST_F(StageTest, LabelsAreMadeOnFirstShowOverEachSlotAndOnlyHiddenAfterwards) {
  MakeStage();
  Frames(1);
  stage->ShowDebugId(true);
  EXPECT_TRUE(stage->IsShowDebug());
  // A reference to the stage's own list, so the checks after hiding see its current state; the
  // copy in made keeps the first labels to compare with.
  const auto& labels = stage->DebugIds();
  ASSERT_EQ(labels.size(), 4u);
  // Each slot's position raised by 3, with the boss's (0, 0, 40) last.
  const Vector3 over[] = {{0, 3, 0}, {1, 3, 10}, {2, 3, 20}, {0, 3, 40}};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const DebugId& label = *labels[i];
    EXPECT_TRUE(label.gameObject().activeSelf());
    EXPECT_EQ(label.transform().parent(), labelParent);
    EXPECT_EQ(label.transform().position(), over[i]);
    EXPECT_EQ(label.m_text->text, "ID:" + std::to_string(i));
  }

  std::vector<Ref<DebugId>> made = labels;
  stage->ShowDebugId(false);
  Frames(1);
  EXPECT_FALSE(stage->IsShowDebug());
  ASSERT_EQ(labels.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    ASSERT_TRUE(made[i]) << "a hidden label was destroyed";
    EXPECT_EQ(labels[i], made[i]);
    EXPECT_FALSE(made[i]->gameObject().activeSelf());
  }
  // Both calls would add labels if the stage did not check for existing ones; the parent's child
  // count would then exceed 4.
  stage->CreateDebugId();
  stage->ShowDebugId(true);
  EXPECT_EQ(labelParent->childCount(), 4);  // made once
}

TEST_F(StageTest, ALabelMadeAheadStaysHiddenUntilShown) {
  MakeStage();
  Frames(1);
  stage->CreateDebugId();
  ASSERT_EQ(stage->DebugIds().size(), 4u);
  for (const auto& label : stage->DebugIds()) EXPECT_FALSE(label->gameObject().activeSelf());
  EXPECT_FALSE(stage->IsShowDebug());

  DebugId& first = *stage->DebugIds()[0];
  first.SetId(3);
  EXPECT_EQ(first.m_text->text, "ID:3");
}

TEST_F(StageTest, AShortEnemyListLeavesTheLastSlotsWithoutEnemiesAndSaysSo) {
  // Capturing starts before the first frame, because the mismatch is reported when the table is
  // built.
  LogCapture log;
  MakeStage(/*enemyEntries=*/1);
  Frames(1);
  ASSERT_EQ(stage->GenerateDatasCount(), 4);
  EXPECT_TRUE(stage->GetGenerateData(0)->isEnableEnemy);
  // Enemy 2 exists in the scene, but only the list counts: with one entry, slot 2 has no enemy.
  EXPECT_FALSE(stage->GetGenerateData(2)->isEnableEnemy);
  EXPECT_EQ(stage->GetGenerateData(2)->enemyLevel, 0);
  EXPECT_EQ(Counts(), (std::vector<size_t>{2, 3, 4}));
  EXPECT_EQ(log.Count(LogLevel::Error, "Stage: 3 generators but 1 enemy entries"), 1);
}

TEST_F(StageTest, ALongEnemyListResetsOnlyEnemiesThatHaveASlot) {
  MakeStage(/*enemyEntries=*/5);  // entries 3 and 4 repeat enemies 0 and 1 (none)
  Frames(1);
  // Moved off its table level first, so the 5 below can only come from regenerating. Entry 3 is
  // enemy 0 again and lines up with table row 3, the boss's; applying that row would leave the
  // enemy at 20.
  enemies[0]->m_EnemyParam.level = 1;
  stage->GenerateStage();
  EXPECT_EQ(enemies[0]->GetLevel(), 5);  // slot 0's level, not the boss's from a slot past the end
  EXPECT_EQ(boss->GetLevel(), 20);
}

TEST_F(StageTest, AStageWithoutItsBossStillGeneratesItsSlots) {
  LogCapture log;
  MakeStage(3, /*withBoss=*/false);
  Frames(1);
  // The boss's row is kept even without a boss, with level 0, so the row count stays at generators
  // plus one. Only the labels drop to three.
  ASSERT_EQ(stage->GenerateDatasCount(), 4);
  EXPECT_EQ(stage->GetGenerateData(3)->enemyLevel, 0);
  EXPECT_EQ(Counts(), (std::vector<size_t>{2, 3, 4}));
  stage->GenerateStage();
  stage->ShowDebugId(true);
  EXPECT_EQ(stage->DebugIds().size(), 3u);
  // Generating twice and showing the labels still gives a single warning.
  EXPECT_EQ(log.Count(LogLevel::Warning, "Stage: the last boss is not set"), 1);
}

TEST_F(StageTest, GeneratingBeforeTheFirstFrameDoesNothing) {
  MakeStage();
  LogCapture log;
  stage->GenerateStage();
  EXPECT_EQ(Counts(), (std::vector<size_t>{0, 0, 0}));
  EXPECT_EQ(log.Count(LogLevel::Error, "Stage: GenerateStage before the stage's first frame"), 1);
  // The early call leaves nothing behind: the first frame builds the table and generates as usual.
  Frames(1);
  EXPECT_EQ(Counts(), (std::vector<size_t>{2, 3, 4}));
}

}  // namespace
