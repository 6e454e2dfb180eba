#pragma once
// What the benchmarks that play the stage share: which frames are play, and a course's boss end
// moved along it.

#include "content/data.h"
#include "game/flow/game_main.h"

namespace bench {

// Walking, fighting, the boss fight and its flight.
inline bool InPlay() {
  game::GameMain* gm = game::GameMain::Instance();
  if (!gm) return false;
  const game::GameMain::GameState s = gm->CurrentState();
  return s == game::GameMain::GameState::Game || s == game::GameMain::GameState::BossBattle;
}

// Moves the boss, its spot and zone, the wall row and the ground's end `shift` units along the
// course, as the course's slots were laid further.
inline void MoveCourseEnd(content::CourseData& c, float shift) {
  c.boss.position.z += shift;
  c.boss.spot.z += shift;
  c.boss.zoneCenter.z += shift;
  c.walls.start.z += shift;
  c.ground.end += shift;
}

}  // namespace bench
