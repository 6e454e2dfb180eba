/*
 * Lays out a row of numbered walls and breaks them one by one as the target comes within reach.
 * The two levels set from outside give the number of walls that break, and both the stopping point
 * and the breaking test read that same number, so they agree. The levels must be set after Awake,
 * which puts them back to unset. From then on each Update breaks at most one wall and moves the
 * index on.
 */
#include "game/opponents/break_walls.h"

#include <algorithm>
#include <cstdint>

#include "game/effects/particle_main.h"
#include "game/effects/sound_player.h"
#include "game/flow/game_events.h"
#include "game/flow/log_once.h"

namespace game {

using engine::Vector3;

namespace {

constexpr float kLastBreakTimeScale = 0.25f;  // slow motion from the last wall that breaks
constexpr float kBreakEffectScale = 3.0f;
const Vector3 kAlongCourse(0.0f, 0.0f, 1.0f);

// One bit covers the whole row: a second wall with the same gap is not logged again.
enum Missing : unsigned {
  kNoWalls = 1u << 0,
  kWallAnimator = 1u << 1,
  kWallNum = 1u << 2,
  kTarget = 1u << 3,
};

}  // namespace

void BreakWalls::Missing(const char* what, unsigned bit) const {
  if (!FirstTime(reportedMissing_, bit)) return;
  engine::Log::Error(engine::Format("BreakWalls '{0}': {1}", gameObject().name(), what));
}

void BreakWalls::Awake() {
  m_currentBreakWall = 0;
  m_bossLevel = UNSET_BOSS_LEVEL;
  m_playerLevel = UNSET_PLAYER_LEVEL;
  const int count = WallCount();
  if (count == 0) Missing("the row has no walls (m_wallAnim is empty)", kNoWalls);
  const Vector3 base = transform().position();
  for (int a = 0; a < count; ++a) {
    engine::Animator* anim = m_wallAnim[static_cast<size_t>(a)].get();
    if (!anim) {
      Missing("a wall of the row has no animator", kWallAnimator);
      continue;
    }
    // The offset comes from the index, so a wall without an animator still leaves its gap: with a
    // spacing of 3 the walls stand 0, 3, 6 and so on past the row's own position.
    anim->transform().SetPosition(base + kAlongCourse * (m_wallSpace * static_cast<float>(a)));
    BreakWallNum* num = anim->gameObject().GetComponent<BreakWallNum>();
    if (!num) {
      Missing("a wall of the row has no number (BreakWallNum)", kWallNum);
      continue;
    }
    num->SetNum(a + FIRST_NUMBER);
    // The last wall can be marked here for good, because the break count stops at one less than
    // the number of walls.
    if (a == count - 1) num->SetActive(false);
  }
}

int BreakWalls::BreakWallCount() const {
  if (m_playerLevel == UNSET_PLAYER_LEVEL || m_bossLevel == UNSET_BOSS_LEVEL) return 0;
  const int walls = WallCount();
  if (walls == 0) return 0;
  // Wide enough that no pair of levels overflows; division truncates toward zero.
  const int64_t q = (static_cast<int64_t>(m_playerLevel) - m_bossLevel + 1) / 2;
  // Player 20 against boss 15 gives (20 - 15 + 1) / 2 = 3. Player 12 against boss 15 gives -1,
  // raised to 0. The empty row has returned already, since clamping needs an upper bound that is
  // not below the lower one.
  return static_cast<int>(std::clamp<int64_t>(q, 0, walls - 1));
}

Vector3 BreakWalls::WallPosition(int index) const {
  if (index >= 0 && index < WallCount()) {
    if (engine::Animator* anim = m_wallAnim[static_cast<size_t>(index)].get()) {
      return anim->transform().position();
    }
  }
  return transform().position() + kAlongCourse * (m_wallSpace * static_cast<float>(index));
}

Vector3 BreakWalls::BlowTargetPos() const {
  if (WallCount() == 0) Missing("the row has no walls (m_wallAnim is empty)", kNoWalls);
  // The count is also the index of the first wall left standing. With 3 breaking, a spacing of 3
  // and an offset of 2, wall 3 stands at 9 and the stop is at 7; wall 2 at 6 is then within reach,
  // so it still breaks.
  return WallPosition(BreakWallCount()) - kAlongCourse * m_wallOffset;
}

bool BreakWalls::HasWallToBreak() const {
  engine::Transform* target = m_target.get();
  if (!target || m_currentBreakWall >= BreakWallCount()) return false;
  return WallPosition(m_currentBreakWall).z < target->position().z + m_wallOffset;
}

void BreakWalls::Update() {
  engine::Transform* target = m_target.get();
  if (!target) {
    Missing("the target whose passage breaks the walls (m_target) is not set", kTarget);
    return;
  }
  if (!HasWallToBreak()) return;
  const int index = m_currentBreakWall;
  const Vector3 targetPos = target->position();

  // Tested before the index moves on; a count of 1 slows the game at the very first wall.
  if (index == BreakWallCount() - 1) engine::Time::SetTimeScale(kLastBreakTimeScale);
  if (engine::Animator* anim = m_wallAnim[static_cast<size_t>(index)].get()) {
    anim->SetEnabled(true);
  } else {
    Missing("a wall of the row has no animator", kWallAnimator);
  }
  // Moves on even when the animator is missing; otherwise HasWallToBreak would stay true and the
  // same wall would be handled again every frame.
  m_currentBreakWall = index + 1;
  if (ParticleMain* particles = ParticleMain::Instance()) {
    particles->StartParticle(ParticleMain::ParticleType::WallBreak,
                             targetPos + Vector3(0.0f, 2.0f, 0.0f) + kAlongCourse * m_wallOffset,
                             Vector3(kBreakEffectScale));
  }
  if (SoundPlayer* sound = SoundPlayer::Instance()) sound->Play(SoundPlayer::SoundType::WallBreak);
  ReportEvent("wall_break", {{"index", index}, {"number", index + FIRST_NUMBER}});
}

// ---------------------------------------------------------------- one wall

void BreakWallNum::SetNum(int num) {
  SpriteListDisplay* ones = m_spriteListDisplay0.get();
  SpriteListDisplay* tens = m_spriteListDisplay1.get();
  if ((!ones || !tens) && !missingDigitLogged_) {
    missingDigitLogged_ = true;
    engine::Log::Error(
        engine::Format("BreakWallNum '{0}': a digit display is not set", gameObject().name()));
  }
  // 27 shows 7 and 2; a number of three digits loses its hundreds, so 112 shows 2 and 1.
  if (ones) ones->Index(num % 10);
  if (tens) tens->Index((num % 100) / 10);
}

void BreakWallNum::SetActive(bool active) {
  if (engine::GameObject* part = m_lastWall.get()) {
    part->SetActive(active);
  } else if (!missingPartLogged_) {
    missingPartLogged_ = true;
    engine::Log::Error(
        engine::Format("BreakWallNum '{0}': the part m_lastWall is not set", gameObject().name()));
  }
}

// Works apart from the row: it neither reads nor advances the row's index, and entering again only
// enables the animator once more.
void BreakWall::OnTriggerEnter(engine::Collider& /*other*/) {
  if (engine::Animator* anim = m_anim.get()) {
    anim->SetEnabled(true);
  } else if (!missingLogged_) {
    missingLogged_ = true;
    engine::Log::Error(engine::Format("BreakWall '{0}': the wall's animator (m_anim) is not set",
                                      gameObject().name()));
  }
}

}  // namespace game
