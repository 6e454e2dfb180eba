#pragma once
// Game-wide design values that belong to no single character: the colour palette enemies and
// dumbbell clusters take their colours from, and a stage counter with its progression rule
// (the stages in order, then random stages that never repeat the current one).

#include <vector>

#include "game/flow/singleton.h"

namespace game {

class GameParam : public SingletonBehaviour<GameParam> {
 public:
  enum class ColorType : int32_t {
    Player = 0,
    Dumbbell = 1,
    Stray = 2,
    Red = 3,
    Blue = 4,
    Yellow = 5,
    Green = 6,
  };

  // Design time.
  int m_startStage = 1;
  int m_stageMax = 5;
  bool m_isStageRandom = false;
  std::vector<engine::Color> m_ColorList;

  void Awake() override;

  // Palette entry `id`. An id outside the palette is a configuration error: it throws
  // std::out_of_range (the runtime logs it and skips the caller's step), never reads out of range.
  engine::Color GetColor(int id) const;
  engine::Color GetColor(ColorType id) const { return GetColor(static_cast<int>(id)); }

  int CurrentStage() const { return m_currentStage; }
  int StageMax() const { return m_stageMax; }
  bool IsStageRandom() const { return m_isStageRandom; }
  void IsStageRandom(bool value) { m_isStageRandom = value; }
  void ForceStage(int id) { m_currentStage = id; }
  int NextStage();

 private:
  int m_currentStage = 1;
};

}  // namespace game
