/*
 * Turns the game's JSON texts into one checked GameData and holds the current one for the whole
 * program. DataFiles first gathers the built-in texts, then lays replacements over them by file
 * name. ReadGameData parses those texts, the tuning before the course, because the course is
 * checked against the player's values. A failed check throws DataError, so no half-read GameData
 * is returned. Data() and SetData() share a single stored object, which is loaded from the
 * built-in files on first use if nothing has been set.
 */
#include "content/data.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "embedded_data.h"
#include "engine/core/log.h"

namespace content {

using engine::DataError;
using engine::DataReader;

namespace {

// Empty until the first SetData() or Data() call.
std::unique_ptr<GameData> g_data;

GameParamData ReadGameParam(const DataReader& r) {
  GameParamData d;
  d.startStage = r.Get("startStage", 1);
  d.stageMax = r.Get("stageMax", 5);
  d.isStageRandom = r.Get("isStageRandom", false);
  DataReader palette = r.Section("palette");
  // Filled in the order of kColorTypeNames, not of the JSON, so a colour type works as an index:
  // palette[3] is "Red".
  for (const char* name : kColorTypeNames) d.palette.push_back(palette[name].ColorValue());
  if (d.startStage < 1) r["startStage"].Fail("a stage number of 1 or more");
  if (d.stageMax < 1) r["stageMax"].Fail("a stage count of 1 or more");
  // Checked on the final values, defaults included: a startStage of 6 with no stageMax given fails
  // against the default 5.
  if (d.startStage > d.stageMax) {
    r["startStage"].Fail("a stage number no higher than stageMax (" + std::to_string(d.stageMax) +
                         ")");
  }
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
  // Read before the members it bounds: with a cap of 70, a dumbbell may add 1 to 70 levels, and
  // thresholds and colour levels lie in 0 to 70.
  d.levelMax = r["levelMax"].IntIn(1, 999);
  d.dumbbellAddLevel = r["dumbbellAddLevel"].IntIn(1, d.levelMax);
  // Read and kept, as stored files have it, though nothing sizes by it.
  d.addScaleMax = r["addScaleMax"].FloatIn(0.01f, 100.0f);
  d.addScale = r["addScale"].Curve();
  // Characters are sized at whole levels, 0 (an enemy may stand at 0) to the cap: between its
  // keys a curve's tangents can take it below zero where no key is.
  for (int level = 0; level <= d.levelMax; ++level) {
    const float size = d.addScale.Evaluate(static_cast<float>(level));
    // Written as a negated comparison so that NaN fails too; infinity passes the first test and is
    // caught by the second.
    if (!(size > 0.0f) || !std::isfinite(size)) {
      char buf[48];
      std::snprintf(buf, sizeof buf, "%g", double(size));
      r["addScale"].Fail("a curve of sizes above 0 at every level from 0 to " +
                         std::to_string(d.levelMax) + " (at level " + std::to_string(level) +
                         " it gives " + buf + ")");
    }
  }
  DataReader models = r["charaModel"];
  if (models.size() == 0) models.Fail("one level threshold per body model");
  for (size_t i = 0; i < models.size(); ++i) {
    d.charaModel.push_back(models[i].IntIn(0, d.levelMax));
    // Equal neighbours pass: 0, 20, 20 is accepted, while 0, 30, 20 fails at index 2.
    if (i > 0 && d.charaModel[i] < d.charaModel[i - 1]) {
      models[i].Fail("thresholds in ascending order");
    }
  }
  DataReader colors = r["colorData"];
  if (colors.size() == 0) colors.Fail("at least one {\"level\", \"color\"} entry");
  for (size_t i = 0; i < colors.size(); ++i) {
    PlayerParamData::LevelColor c;
    c.level = colors[i]["level"].IntIn(0, d.levelMax);
    c.color = colors[i]["color"].ColorValue();
    // Compared with the last entry kept, so a repeated level is accepted and only a step down is
    // refused.
    if (!d.colorData.empty() && c.level < d.colorData.back().level) {
      colors[i]["level"].Fail("levels in ascending order");
    }
    d.colorData.push_back(c);
  }
  return d;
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

DataFiles::DataFiles(const std::vector<std::string>& overridePaths) {
  for (const std::string& name : BuiltInFileNames()) {
    files_[name] = {std::string(BuiltInFile(name)), name, false};
  }
  for (const std::string& path : overridePaths) {
    // Only the last part of the path picks the file to replace, so "mods/tuning.json" stands in
    // for "tuning.json" whatever its folder.
    std::string name = std::filesystem::path(path).filename().string();
    auto it = files_.find(name);
    if (it == files_.end()) {
      std::string known;
      for (auto& [n, f] : files_) known += (known.empty() ? "" : ", ") + n;
      throw DataError(path + ": not one of the game's data files (" + known + ")");
    }
    // Two replacements of one file: whichever was meant, the other would be dropped unseen.
    if (it->second.replaced) {
      throw DataError(path + ": " + it->second.label + " already replaces " + name +
                      "; give --data once for each file");
    }
    // The text is read here but not parsed, so malformed JSON shows up only at Parse(). The path
    // becomes the label that errors give, and the flag makes a second override of this name fail.
    it->second = {engine::ReadDataFile(path, engine::DataLimits().maxBytes), path, true};
  }
}

// The lookup behind Parse, Text, Label and SetText, which gives them the same error for an unknown
// name.
const DataFiles::File& DataFiles::Find(const std::string& name) const {
  auto it = files_.find(name);
  if (it == files_.end()) throw DataError(name + ": there is no such data file built in");
  return it->second;
}

// Parses the text held at the time of the call, so a later SetText or Replace shows only in a new
// Parse.
DataReader DataFiles::Parse(const std::string& name) const {
  const File& f = Find(name);
  return DataReader::Parse(f.text, f.label);
}

std::vector<std::string> DataFiles::Names() const {
  std::vector<std::string> out;
  for (const auto& [name, f] : files_) out.push_back(name);
  return out;
}

const std::string& DataFiles::Text(const std::string& name) const { return Find(name).text; }

const std::string& DataFiles::Label(const std::string& name) const { return Find(name).label; }

void DataFiles::SetText(const std::string& name, std::string text) {
  // Called only for its throw: without it, operator[] below would add an entry for an unknown
  // name.
  Find(name);
  files_[name].text = std::move(text);
}

// Unlike the constructor, this accepts a name that is already replaced, and the latest text and
// label win.
void DataFiles::Replace(const std::string& name, std::string text, const std::string& label) {
  auto it = files_.find(name);
  if (it == files_.end()) throw DataError(label + ": not one of the game's data files");
  it->second = {std::move(text), label, true};
}

GameData LoadGameData(const std::vector<std::string>& overridePaths) {
  return ReadGameData(DataFiles(overridePaths));
}

GameData ReadGameData(const DataFiles& files, std::vector<std::string>* warnings) {
  GameData data;
  DataReader tuning = files.Parse("tuning.json");
  data.gameParam = ReadGameParam(tuning.Section("gameParam"));
  data.fade = ReadFade(tuning.Section("fade"));
  data.title = ReadTitle(tuning.Section("title"));
  data.player = ReadPlayer(tuning.Section("player"));
  // Has to follow the last section read, since members not read by then are refused.
  tuning.RejectUnknownKeys();
  DataReader course = files.Parse("course.json");
  // Carries the tuning just read into the course's checks, so a changed tuning file can get an
  // unchanged course refused.
  CourseTuning against;
  against.levelMax = data.player.levelMax;
  against.moveSpeedRate = data.player.moveSpeedRate;
  against.dumbbellAddLevel = data.player.dumbbellAddLevel;
  against.modelThresholds = data.player.charaModel.size();
  // Collected locally and passed on only once the course is accepted, so a throw leaves the
  // caller's list as it was.
  std::vector<std::string> odd;
  data.course = ReadCourse(course, against, &odd);
  course.RejectUnknownKeys();
  // Odd but playable: said once each, and the run goes on.
  if (warnings) {
    warnings->insert(warnings->end(), odd.begin(), odd.end());
  } else {
    for (const std::string& w : odd) engine::Log::Warning(w);
  }
  return data;
}

const GameData& Data() {
  // If loading throws, nothing is stored and the next call tries again.
  if (!g_data) g_data = std::make_unique<GameData>(LoadGameData());
  return *g_data;
}

// Destroys the previous object, so references taken from Data() before this call must not be used
// afterwards.
void SetData(GameData data) { g_data = std::make_unique<GameData>(std::move(data)); }

}  // namespace content
