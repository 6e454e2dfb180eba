/*
 * Splits the stored number into decimal digits from the ones place up, gives each display its
 * digit or the blank, then shifts the row for the alignment and places the optional mark from the
 * row's shift. Waking and setting a number both go through NumUpdate, while SetMark only changes
 * the mark's sprite.
 */
#include "game/screens/number_ui.h"

#include <cmath>

namespace game {

void NumberUi::Awake() { NumUpdate(); }

void NumberUi::SetNum(int num) {
  m_num = num;
  NumUpdate();
}

void NumberUi::SetMark(int id) {
  if (SpriteListDisplay* mark = m_mark.get()) {
    mark->Index(id);
  } else {
    engine::Log::Warning(
        engine::Format("NumberUi on '{0}': SetMark without a mark display", gameObject().name()));
  }
}

void NumberUi::NumUpdate() {
  const int places = static_cast<int>(m_spd.size());
  const float w = m_width;

  // Compared in single precision, as a float; 10^places above the int range is never reached.
  const float limit = std::pow(10.0f, static_cast<float>(places));
  if (static_cast<float>(m_num) >= limit) m_num = static_cast<int>(limit) - 1;
  if (m_num < 0) m_num = 0;

  m_digit = 0;
  int firstBlank = -1;
  int n = m_num;
  for (int j = 0; j < places; ++j) {
    SpriteListDisplay* display = m_spd[static_cast<size_t>(places - 1 - j)].get();
    int index;
    // With five places, 305 gives 5, 0, 3 and two blanks: the inner zero is drawn because n is
    // still 30 there.
    if (n != 0) {
      ++m_digit;
      index = n % 10;
      n /= 10;
    } else if (j == 0) {
      ++m_digit;
      index = 0;
    } else {
      index = BLANK_INDEX;
      if (firstBlank == -1) firstBlank = j;
    }
    if (!display) continue;  // a missing place draws nothing but still counts
    display->Index(index);
    display->transform().SetLocalPosition({-w * static_cast<float>(j), 0.0f, 0.0f});
  }

  size_t align = static_cast<size_t>(m_align);
  // A negative alignment becomes a huge size_t, so it falls back to entry 0 too.
  if (align >= m_AlignmentNum.size()) align = 0;
  const float a = m_AlignmentNum[align];
  const bool hasMark = static_cast<bool>(m_markUi);
  // Center with three digits and no mark shifts by (1.5 - 0.5) * w, leaving digits at -w, 0 and w.
  const float s = hasMark ? 0.0f : a;
  engine::Transform* row = m_Transform.get();
  float rowX = (a * static_cast<float>(m_digit) - s) * w;
  if (row) row->SetLocalPosition({rowX, 0.0f, 0.0f});

  if (engine::Transform* mark = m_markUi.get()) {
    engine::Vector3 p = mark->localPosition();
    float blankFactor = static_cast<float>(places - 1 - firstBlank);
    p.x = rowX - 0.5f * mark->localScale().x - 0.5f * w * blankFactor;
    mark->SetLocalPosition(p);
  }
}

}  // namespace game
