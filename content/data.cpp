#include "content/data.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "embedded_data.h"

namespace content {

using engine::DataError;
using engine::DataReader;

namespace {

std::unique_ptr<GameData> g_data;

const char* const kColorTypeNames[] = {"Player", "Dumbbell", "Stray", "Red",
                                       "Blue",   "Yellow",   "Green"};

GameParamData ReadGameParam(const DataReader& r) {
  GameParamData d;
  d.startStage = r.Get("startStage", 1);
  d.stageMax = r.Get("stageMax", 5);
  d.isStageRandom = r.Get("isStageRandom", false);
  DataReader palette = r["palette"];
  for (const char* name : kColorTypeNames) d.palette.push_back(palette[name].ColorValue());
  if (d.startStage < 1) r["startStage"].Fail("a stage number of 1 or more");
  if (d.stageMax < 1) r["stageMax"].Fail("a stage count of 1 or more");
  return d;
}

FadeData ReadFade(const DataReader& r) {
  FadeData d;
  d.fadeTime = r.Has("fadeTime") ? r["fadeTime"].FloatIn(0.0f, 60.0f) : 1.0f;
  d.startFadeIn = r.Get("startFadeIn", true);
  if (r.Has("color")) d.color = r["color"].ColorValue();
  return d;
}

TitleData ReadTitle(const DataReader& r) {
  TitleData d;
  d.fadeTime = r.Has("fadeTime") ? r["fadeTime"].FloatIn(0.0f, 60.0f) : 1.0f;
  d.startFade = r.Get("startFade", true);
  return d;
}

PlayerParamData ReadPlayer(const DataReader& r) {
  PlayerParamData d;
  d.moveSpeedRate = r["moveSpeedRate"].FloatIn(0.01f, 100.0f);
  d.levelMax = r["levelMax"].IntIn(1, 999);
  d.dumbbellAddLevel = r["dumbbellAddLevel"].IntIn(1, d.levelMax);
  d.addScaleMax = r["addScaleMax"].FloatIn(0.01f, 100.0f);
  d.addScale = r["addScale"].Curve();
  for (const engine::Keyframe& k : d.addScale.keys()) {
    if (!(k.value > 0.0f)) r["addScale"].Fail("a curve of sizes above 0");
  }
  DataReader models = r["charaModel"];
  d.charaModel = models.IntList();
  if (d.charaModel.empty()) models.Fail("one level threshold per body model");
  for (size_t i = 1; i < d.charaModel.size(); ++i) {
    if (d.charaModel[i] < d.charaModel[i - 1]) models[i].Fail("thresholds in ascending order");
  }
  DataReader colors = r["colorData"];
  if (colors.size() == 0) colors.Fail("at least one {\"level\", \"color\"} entry");
  for (size_t i = 0; i < colors.size(); ++i) {
    PlayerParamData::LevelColor c;
    c.level = colors[i]["level"].Int();
    c.color = colors[i]["color"].ColorValue();
    if (!d.colorData.empty() && c.level < d.colorData.back().level) {
      colors[i]["level"].Fail("levels in ascending order");
    }
    d.colorData.push_back(c);
  }
  return d;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw DataError(path + ": cannot be read");
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

std::string_view BuiltInFile(const std::string& name) {
  const embedded_data::File* f = embedded_data::Find(name.c_str());
  return f ? f->text() : std::string_view();
}

std::vector<std::string> BuiltInFileNames() {
  std::vector<std::string> out;
  for (int i = 0; i < embedded_data::Count(); ++i) out.push_back(embedded_data::At(i).name);
  return out;
}

GameData LoadGameData(const std::vector<std::string>& overridePaths) {
  std::map<std::string, std::string> texts;
  for (const std::string& name : BuiltInFileNames()) texts[name] = std::string(BuiltInFile(name));
  for (const std::string& path : overridePaths) {
    std::string name = std::filesystem::path(path).filename().string();
    if (!texts.count(name)) {
      std::string known;
      for (auto& [n, t] : texts) known += (known.empty() ? "" : ", ") + n;
      throw DataError(path + ": not one of the game's data files (" + known + ")");
    }
    texts[name] = ReadFile(path);
  }

  GameData data;
  DataReader tuning = DataReader::Parse(texts["tuning.json"], "tuning.json");
  data.gameParam = ReadGameParam(tuning["gameParam"]);
  data.fade = ReadFade(tuning["fade"]);
  data.title = ReadTitle(tuning["title"]);
  data.player = ReadPlayer(tuning["player"]);
  DataReader course = DataReader::Parse(texts["course.json"], "course.json");
  data.course = ReadCourse(course, data.player.levelMax);
  return data;
}

const GameData& Data() {
  if (!g_data) g_data = std::make_unique<GameData>(LoadGameData());
  return *g_data;
}

void SetData(GameData data) { g_data = std::make_unique<GameData>(std::move(data)); }

}  // namespace content
