// The player's tuning asset: the colour scan, working copies apart from the design values, the
// defaults of a new asset, and reading it from the tuning data file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "content/data.h"
#include "content/models/player_param_asset.h"
#include "game/player/player_param.h"

using engine::Color;
using game::ColorData;
using game::PlayerParam;

namespace {

// Entry i of a test table takes colour i, so the expected colour tells which entry GetColor chose:
// kA the first, kB the second, kC the third.
const Color kA(1, 0, 0), kB(0, 1, 0), kC(0, 0, 1);

// The tables in the order 1, 10, 5 tell a scan apart from a search for the closest level. For
// level 7 the scan stops at 10 and gives kA, although 5 further on would fit; for level 12 nothing
// stops it, so the last entry, 5, wins over 10. A level below the first entry still gets the first
// colour.
TEST(PlayerParamTest, GetColorTakesTheLastEntryAtOrBelowTheLevelAndStopsAtTheFirstAbove) {
  struct Case {
    std::vector<int> levels;
    int level;
    Color expected;
  } cases[] = {
      {{1, 5, 10}, 4, kA},  {{1, 5, 10}, 5, kB}, {{1, 5, 10}, 99, kC}, {{1, 5, 10}, 0, kA},
      {{1, 5, 10}, -3, kA}, {{1, 10, 5}, 7, kA}, {{1, 10, 5}, 12, kC}, {{1, 10, 5}, 10, kC},
      {{1, 10, 5}, 9, kA},  {{3}, 1, kA},
  };
  const Color colours[] = {kA, kB, kC};
  for (const Case& c : cases) {
    PlayerParam p;
    for (size_t i = 0; i < c.levels.size(); ++i) p.m_colorData.push_back({c.levels[i], colours[i]});
    EXPECT_EQ(p.GetColor(c.level), c.expected)
        << "level " << c.level << " in a table of " << c.levels.size();
  }
}

// The fallback to the first colour needs a first entry, so a table without entries throws instead.
TEST(PlayerParamTest, AnEmptyColourTableIsAConfigurationErrorNotARead) {
  PlayerParam p;
  EXPECT_THROW(p.GetColor(1), std::out_of_range);
}

// The m_ fields hold the design values. The setters change working copies beside them, and OnLoad
// overwrites those copies from the fields.
TEST(PlayerParamTest, PropertiesWorkOnCopiesUntilTheAssetIsLoadedAgain) {
  PlayerParam p;
  EXPECT_FLOAT_EQ(p.MoveSpeedRate(), 1.0f);
  EXPECT_EQ(p.DumbbellAddLevel(), 1);
  EXPECT_EQ(p.LevelMax(), 70);
  EXPECT_FLOAT_EQ(p.AddScaleMax(), 4.0f);
  EXPECT_EQ(p.AddScale(), nullptr);

  // Both numbers differ from the defaults 1 and 70, so what the properties return after loading
  // must come from the fields.
  p.m_DumbbellAddLevel = 2;
  p.m_levelMax = 50;
  p.m_addScale =
      std::make_shared<engine::AnimationCurve>(engine::AnimationCurve::Linear(1, 1, 50, 3));
  p.OnLoad();
  EXPECT_EQ(p.AddScale(), p.m_addScale) << "the same curve, not a copy";

  p.DumbbellAddLevel(3);
  p.LevelMax(99);
  p.MoveSpeedRate(7.0f);
  EXPECT_EQ(p.DumbbellAddLevel(), 3);
  EXPECT_EQ(p.m_DumbbellAddLevel, 2);
  EXPECT_EQ(p.m_levelMax, 50);

  // Loading again drops the working values 3, 99 and 7. The design speed was never changed, so the
  // rate returns to 1.
  p.OnLoad();
  EXPECT_EQ(p.DumbbellAddLevel(), 2);
  EXPECT_EQ(p.LevelMax(), 50);
  EXPECT_FLOAT_EQ(p.MoveSpeedRate(), 1.0f);

  // Unlike the numbers above, a change made through this accessor lands in the design field.
  p.CharaModelParam().push_back(10);
  EXPECT_EQ(p.m_charaModel, (std::vector<int>{10})) << "the thresholds are the list itself";
}

TEST(PlayerParamTest, TheBuiltInTuningMakesAWorkingAsset) {
  content::GameData data = content::LoadGameData();
  auto p = content::MakePlayerParam(data.player);
  EXPECT_EQ(p->LevelMax(), 70);
  EXPECT_FLOAT_EQ(p->AddScaleMax(), 4.0f);
  EXPECT_GT(p->MoveSpeedRate(), 0.0f);
  ASSERT_NE(p->AddScale(), nullptr);
  // Bigger with every level, never smaller than at level 1.
  float previous = 0.0f;
  for (int level = 1; level <= p->LevelMax(); ++level) {
    float s = p->AddScale()->Evaluate(float(level));
    EXPECT_GT(s, previous) << "level " << level;
    previous = s;
  }
  EXPECT_FLOAT_EQ(p->AddScale()->Evaluate(1.0f), 1.0f);
  // After the loop `previous` is the scale at the top level, the largest one because the scale
  // grew at each step.
  EXPECT_LE(previous, p->AddScaleMax());
  EXPECT_EQ(p->CharaModelParam().size(), 3u) << "one threshold per body model";
  EXPECT_EQ(p->GetColor(1), data.player.colorData.front().color);
}

class TuningFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test name in the path keeps the folders of different tests apart; TearDown deletes the
    // folder with its contents.
    dir =
        std::filesystem::temp_directory_path() /
        ("player_param_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // The built-in tuning file with `from` replaced by `to` in its player section.
  std::string Write(const std::string& from, const std::string& to) {
    std::string text(content::BuiltInFile("tuning.json"));
    // The search starts at the player key, so the same text in an earlier section is not replaced
    // by mistake. If `from` is not found, the expectation fails and replace then throws.
    size_t player = text.find("\"player\"");
    size_t at = text.find(from, player);
    EXPECT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    std::string path = (dir / "tuning.json").string();
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned.
    std::ofstream(path) << text;
    return path;
  }
  std::filesystem::path dir;
};

TEST_F(TuningFileTest, ABadPlayerValueStopsWithThePathAndWhatWasExpected) {
  struct Case {
    std::string from, to, path, expected;
  } cases[] = {
      {"\"levelMax\": 70", "\"levelMax\": \"seventy\"", "/player/levelMax", "integer"},
      {"\"charaModel\": [0, 10, 30]", "\"charaModel\": [0, 30, 10]", "/player/charaModel/2",
       "ascending"},
      {"{\"level\": 5,", "{\"level\": 0,", "/player/colorData/1/level", "ascending"},
      {"\"moveSpeedRate\": 5.0", "\"moveSpeedRate\": -1", "/player/moveSpeedRate", ""},
  };
  for (const Case& c : cases) {
    // Write starts from the built-in text and overwrites the same file, so a case carries one bad
    // value and none from the case before.
    std::string path = Write(c.from, c.to);
    try {
      content::LoadGameData({path});
      // Reached when loading did not throw; it records the failure and lets the remaining cases
      // run.
      ADD_FAILURE() << "accepted " << c.to;
    } catch (const engine::DataError& e) {
      std::string what = e.what();
      EXPECT_NE(what.find("tuning.json"), std::string::npos) << what;
      EXPECT_NE(what.find(c.path), std::string::npos) << what;
      EXPECT_NE(what.find(c.expected), std::string::npos) << what;
    }
  }
}

}  // namespace
