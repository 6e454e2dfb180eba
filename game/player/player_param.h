#pragma once
// The player character's tuning: walking speed, levels per dumbbell, the level cap, the
// size-by-level curve, the level thresholds of the body models and the colour by level.
//
// One asset is shared by reference by the player, the enemies, the boss and the debug page. Its
// design values stay as they were loaded: loading copies the five scalar settings into working
// copies, and the properties read and write only those, so edits made during play (the debug
// menu) last until the asset is loaded again.

#include <memory>
#include <vector>

#include "engine/math/curve.h"
#include "engine/math/math.h"

namespace engine {
class Transform;
}

namespace game {

// Sizes a character's model for `level` along the tuning's size-by-level curve (the same scale on
// all three axes).
void SizeForLevel(engine::Transform& model, const engine::AnimationCurve& sizeByLevel, int level);

// The body colour from `level` on.
struct ColorData {
  int level = 0;
  engine::Color color;
};

class PlayerParam {
 public:
  // Design values.
  float m_moveSpeedRate = 1.0f;  // world units per second
  int m_DumbbellAddLevel = 1;
  std::shared_ptr<engine::AnimationCurve> m_addScale;  // time: level, value: uniform scale
  int m_levelMax = 70;
  float m_addScaleMax = 4.0f;  // exposed; nothing computes with it
  // Entry i (i >= 1) is the lowest level of body model i; entry 0 stands for model 0 and is not
  // read. Ascending.
  std::vector<int> m_charaModel;
  // Ascending by level; the first entry colours the lowest levels.
  std::vector<ColorData> m_colorData;

  // Loading: the working copies take the design values (the size curve is shared, not copied).
  void OnLoad();

  float MoveSpeedRate() const { return _moveSpeedRate; }
  void MoveSpeedRate(float value) { _moveSpeedRate = value; }
  int DumbbellAddLevel() const { return _getDumbbellAddLevel; }
  void DumbbellAddLevel(int value) { _getDumbbellAddLevel = value; }
  // Null when the asset has no size curve (a configuration error for whoever sizes with it).
  const std::shared_ptr<engine::AnimationCurve>& AddScale() const { return _addScale; }
  float AddScaleMax() const { return _addScaleMax; }
  void AddScaleMax(float value) { _addScaleMax = value; }
  int LevelMax() const { return _levelMax; }
  void LevelMax(int value) { _levelMax = value; }
  std::vector<int>& CharaModelParam() { return m_charaModel; }
  const std::vector<int>& CharaModelParam() const { return m_charaModel; }

  // The colour of the last entry, scanning from the first, whose level does not exceed `level`;
  // the scan ends at the first entry above it, and a level below every entry gets entry 0's.
  // An empty table is a configuration error: std::out_of_range (the runtime logs it and skips
  // the caller's step).
  engine::Color GetColor(int level) const;

 private:
  float _moveSpeedRate = 1.0f;
  int _getDumbbellAddLevel = 1;
  std::shared_ptr<engine::AnimationCurve> _addScale;
  float _addScaleMax = 4.0f;
  int _levelMax = 70;
};

}  // namespace game
