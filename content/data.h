#pragma once
// The design-time data of the game, read from the data files built into the program
// (content/data/*.json), each of which `--data FILE` can replace.

#include <string>
#include <vector>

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

struct GameData {
  GameParamData gameParam;
  FadeData fade;
  TitleData title;
};

// Reads every data file, taking an override's text in place of the built-in file of the same
// name. Throws engine::DataError with the file, the JSON path and what was expected.
GameData LoadGameData(const std::vector<std::string>& overridePaths = {});

// The data the scenes are built from; LoadGameData's result once the app has set it, else the
// built-in data.
const GameData& Data();
void SetData(GameData data);

// The text of a built-in data file by name ("tuning.json"), or empty when there is none.
std::string_view BuiltInFile(const std::string& name);
std::vector<std::string> BuiltInFileNames();

}  // namespace content
