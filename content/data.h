#pragma once
// The design-time data of the game, read from the data files built into the program
// (content/data/*.json), each of which `--data FILE` can replace.

#include <map>
#include <string>
#include <vector>

#include "content/course_data.h"
#include "engine/core/data.h"
#include "engine/math/math.h"

namespace content {

struct GameParamData {
  int startStage = 1;
  int stageMax = 5;
  bool isStageRandom = false;
  std::vector<engine::Color> palette;  // indexed by the colour type
};

struct FadeData {
  float fadeTime = 1.0f;
  bool startFadeIn = true;
  engine::Color color = engine::Color::White();
};

struct TitleData {
  float fadeTime = 1.0f;
  bool startFade = true;
};

// The player's tuning: speed, levels per dumbbell, level cap, size by level, body-model
// thresholds and colour by level.
struct PlayerParamData {
  struct LevelColor {
    int level = 1;
    engine::Color color = engine::Color::White();
  };
  float moveSpeedRate = 1.0f;
  int dumbbellAddLevel = 1;
  int levelMax = 70;
  float addScaleMax = 4.0f;
  engine::AnimationCurve addScale;    // over levels 1..levelMax
  std::vector<int> charaModel;        // lowest level of each body model, ascending
  std::vector<LevelColor> colorData;  // ascending by level, at least one
};

struct GameData {
  GameParamData gameParam;
  FadeData fade;
  TitleData title;
  PlayerParamData player;
  CourseData course;
};

// The texts of the data files: the built-in ones, each replaced by the `--data` file of the same
// name. Refuses (engine::DataError, naming the path as given) a name that is not one of the
// data files, two replacements of one file, and a replacement that cannot be read or is not a
// regular file (engine::ReadDataFile).
class DataFiles {
 public:
  explicit DataFiles(const std::vector<std::string>& overridePaths = {});
  // Parses the data file `name` ("tuning.json"); its errors name the replacement's path where
  // there is one, else the built-in name.
  engine::DataReader Parse(const std::string& name) const;
  // Replaces the data file `name` with `text`, named `label` in errors (tools and tests that
  // hold the text already). Refuses a name that is not one of the data files.
  void Replace(const std::string& name, std::string text, const std::string& label);
  // The data files' names, in order ("course.json", "tuning.json").
  std::vector<std::string> Names() const;
  // The text of `name` as it will be read, and the name its errors give (the replacement's path
  // where there is one). Both throw engine::DataError for a name that is not a data file.
  const std::string& Text(const std::string& name) const;
  const std::string& Label(const std::string& name) const;
  // Puts `text` (an edited copy of the file, for instance) in place of `name`'s text; its errors
  // still name the file as before.
  void SetText(const std::string& name, std::string text);

 private:
  struct File {
    std::string text;
    std::string label;
    bool replaced = false;
  };
  const File& Find(const std::string& name) const;
  std::map<std::string, File> files_;
};

// Reads every data file, taking an override's text in place of the built-in file of the same
// name. Throws engine::DataError with the file, the JSON path and what was expected. Each file
// is read strictly: sections must be objects, values must make sense together, and members
// that are not read are refused (DataReader::RejectUnknownKeys).
GameData LoadGameData(const std::vector<std::string>& overridePaths = {});
// The same, from data files already at hand. What is odd but playable in them is logged as a
// warning, one line each, or handed to `warnings` when given.
GameData ReadGameData(const DataFiles& files, std::vector<std::string>* warnings = nullptr);

// The data the scenes are built from; LoadGameData's result once the app has set it, else the
// built-in data.
const GameData& Data();
void SetData(GameData data);

// The text of a built-in data file by name ("tuning.json"), or empty when there is none.
std::string_view BuiltInFile(const std::string& name);
std::vector<std::string> BuiltInFileNames();

}  // namespace content
