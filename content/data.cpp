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
  return data;
}

const GameData& Data() {
  if (!g_data) g_data = std::make_unique<GameData>(LoadGameData());
  return *g_data;
}

void SetData(GameData data) { g_data = std::make_unique<GameData>(std::move(data)); }

}  // namespace content
