#pragma once
// A number drawn with one sprite display per digit place, in a row whose ones place sits at the
// row's origin and higher places step to the left by `m_width`; leading places show the blank
// (entry 10 of the digit list). The row shifts sideways for the alignment, and an optional mark
// is placed to the left of the digits.

#include <array>
#include <vector>

#include "engine/engine.h"
#include "game/screens/sprite_list_display.h"

namespace game {

class NumberUi : public engine::Behaviour {
 public:
  enum class Alignment : int32_t { Left = 0, Center = 1, Right = 2 };

  static constexpr int BLANK_INDEX = 10;

  // Design time.
  std::array<float, 3> m_AlignmentNum = {0.0f, 0.5f, 1.0f};  // indexed by m_align
  Alignment m_align = Alignment::Left;
  engine::Ref<engine::Transform> m_markUi;  // optional
  engine::Ref<SpriteListDisplay> m_mark;
  engine::Ref<engine::Transform> m_Transform;  // the row of digit displays
  int m_num = 0;
  float m_width = 1.0f;
  // One display per place; the last is the ones place, the one before it the tens, and so on.
  std::vector<engine::Ref<SpriteListDisplay>> m_spd;

  void SetNum(int num);
  // Redraws m_num, clamped to 0 .. 10^places - 1 (and stored back).
  void NumUpdate();
  void SetMark(int id);

  float Width() const { return m_width; }
  int Digit() const { return m_digit; }

  void Awake() override;

 private:
  int m_digit = 0;
};

}  // namespace game
