/*
 * Turns a course description, read through a DataReader, into a CourseData and rejects one that
 * cannot be played. The work runs in two passes: the Read functions convert one section each and
 * check its own ranges, then the Check functions compare sections with each other and with the
 * tuning. Hard errors go to Fail on the reader of the value at fault, so the message can point
 * there, while playable oddities go through Warn. The position checks share one Walkable, which
 * models where the character can stand.
 */
#include "content/course_data.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>

namespace content {

using engine::DataReader;

namespace {

constexpr float kFar = 10000.0f;  // no course reaches further from the origin
constexpr float kMinZoneSide = 0.01f;
constexpr float kArrival = 0.5f;  // the character arrives at the boss's spot within this

// Returns the index of the name in kColorTypeNames, so the order of that table decides the stored
// number. The comparison is exact, including upper and lower case.
int ColorType(const DataReader& r) {
  std::string name = r.String();
  for (int i = 0; i < static_cast<int>(std::size(kColorTypeNames)); ++i) {
    if (name == kColorTypeNames[i]) return i;
  }
  // No return follows, so this function depends on Fail not coming back. The checks below depend
  // on it too, as they go on to use the value they have just tested.
  r.Fail("a colour type (Player, Dumbbell, Stray, Red, Blue, Yellow or Green)");
}

engine::Vector3 Position(const DataReader& r) {
  engine::Vector3 v = r.Vec3();
  // Each coordinate is tested alone and the error is raised on its own element, so a y of 20000 is
  // reported at index 1 and not at the whole vector.
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(v[i]) > kFar) r[static_cast<size_t>(i)].Fail("a coordinate within 10000");
  }
  return v;
}

CourseData::Ground ReadGround(const DataReader& r) {
  CourseData::Ground g;
  g.width = r["width"].FloatIn(2.0f, 100.0f);
  g.start = r["start"].FloatIn(-kFar, kFar);
  g.end = r["end"].FloatIn(-kFar, kFar);
  if (g.end <= g.start + 10.0f) r["end"].Fail("an end at least 10 beyond the start");
  return g;
}

CourseData::PlayerStart ReadPlayer(const DataReader& r) {
  CourseData::PlayerStart p;
  p.position = Position(r["position"]);
  p.colliderRadius = r["colliderRadius"].FloatIn(0.05f, 10.0f);
  DataReader models = r["models"];
  p.models = models.IntList();
  if (p.models.empty()) models.Fail("one body model type per model, at least one");
  // The list's position is the model and its value the body type, so 0, 0, 1, 2 describes four
  // models. Types may repeat; whether there are enough models is tested later against the tuning.
  for (size_t i = 0; i < p.models.size(); ++i) {
    if (p.models[i] < 0 || p.models[i] > 2) models[i].Fail("a body model type 0, 1 or 2");
  }
  return p;
}

CourseData::DumbbellAct ReadDumbbell(const DataReader& r) {
  CourseData::DumbbellAct d;
  d.posY = r["hop"].Curve();
  d.rot = r["spin"].Curve();
  d.rotAxis = r["spinAxis"].Vec3();
  // An axis without length gives no direction to spin around. The test relies on Normalized
  // answering a zero vector for such input.
  if (engine::math::Normalized(d.rotAxis) == engine::Vector3(0.0f)) {
    r["spinAxis"].Fail("an axis of some length");
  }
  d.colliderRadius = r["colliderRadius"].FloatIn(0.05f, 10.0f);
  d.size = r["size"].FloatIn(0.1f, 10.0f);
  return d;
}

CourseData::Cluster ReadCluster(const DataReader& r) {
  CourseData::Cluster c;
  c.position = Position(r["position"]);
  DataReader grid = r["grid"];
  if (grid.size() != 2) grid.Fail("[columns, rows]");
  c.columns = grid[0].IntIn(1, 100);
  c.rows = grid[1].IntIn(1, 100);
  c.cellSpacing = r["cellSpacing"].FloatIn(0.1f, 100.0f);
  // The upper limit equals the largest grid, 100 by 100. A count above this cluster's own grid is
  // accepted here and only warned about in CheckTotals.
  c.count = r["count"].IntIn(0, 10000);
  c.colorType = ColorType(r["colorType"]);
  return c;
}

// Both the level and the gain are bounded by the tuning's cap. A missing yaw leaves the default of
// EnemyEntry in place.
CourseData::EnemyEntry ReadEnemy(const DataReader& r, int levelMax) {
  CourseData::EnemyEntry e;
  e.position = Position(r["position"]);
  if (r.Has("yaw")) e.yaw = r["yaw"].FloatIn(-360.0f, 360.0f);
  e.level = r["level"].IntIn(0, levelMax);
  e.levelUpCount = r["levelUpCount"].IntIn(0, levelMax);
  e.colorType = ColorType(r["colorType"]);
  return e;
}

CourseData::Boss ReadBoss(const DataReader& r, int levelMax) {
  CourseData::Boss b;
  b.position = Position(r["position"]);
  b.level = r["level"].IntIn(1, levelMax);
  b.blowVelocity = r["blowVelocity"].FloatIn(0.1f, 1000.0f);
  b.spot = Position(r["spot"]);
  DataReader zone = r.Section("zone");
  b.zoneCenter = Position(zone["center"]);
  b.zoneSize = zone["size"].Vec3();
  // A zone of no size is a slip: only a character walking exactly through it would start the
  // fight.
  for (size_t i = 0; i < 3; ++i) {
    // Written as a negated >= so that a NaN, which fails every comparison, is rejected as well.
    // The same form guards the spot and the first wall below.
    if (!(b.zoneSize[static_cast<int>(i)] >= kMinZoneSide) ||
        b.zoneSize[static_cast<int>(i)] > kFar) {
      zone["size"][i].Fail("a size from 0.01 to 10000");
    }
  }
  // The player walks on the ground to the spot and arrives within 0.5 in full 3D distance.
  if (std::fabs(b.spot.y) > 0.25f) r["spot"][1].Fail("a spot on the ground (y 0)");
  // The boss lies further along +z than the spot, so the character still faces forward when it
  // stops. Equal z is refused too.
  if (!(b.spot.z < b.position.z)) r["spot"][2].Fail("a spot in front of the boss (smaller z)");
  return b;
}

// Needs the boss's z, so the boss must be read first. With the boss at z 100 and an offset of 2,
// the first wall must start beyond z 102.
CourseData::Walls ReadWalls(const DataReader& r, float bossZ) {
  CourseData::Walls w;
  w.start = Position(r["start"]);
  w.space = r["space"].FloatIn(0.5f, 100.0f);
  w.count = r["count"].IntIn(kMinCourseWalls, 99);
  w.offset = r["offset"].FloatIn(0.0f, 100.0f);
  if (!(w.start.z - w.offset > bossZ)) {
    r["start"][2].Fail("a first wall more than the offset behind the boss");
  }
  return w;
}

CourseData::CameraMode ReadMode(const DataReader& r) {
  CourseData::CameraMode m;
  m.target = r["target"].String();
  // The name is checked while loading, so a misspelt target stops here with the accepted names and
  // never reaches the camera.
  bool known = false;
  for (const char* t : kCameraTargets) known = known || m.target == t;
  if (!known) r["target"].Fail("a target: player, bossFight or boss");
  if (r.Has("targetOffset")) m.targetOffset = Position(r["targetOffset"]);
  m.rotation = r["rotation"].Vec3();
  for (size_t i = 0; i < 3; ++i) {
    if (std::fabs(m.rotation[static_cast<int>(i)]) > 360.0f) {
      r["rotation"][i].Fail("an angle within 360 degrees");
    }
  }
  m.arm = r["arm"].FloatIn(0.5f, 500.0f);
  return m;
}

CourseData::Camera ReadCamera(const DataReader& r) {
  CourseData::Camera c;
  c.offset = Position(r["offset"]);
  if (engine::math::Normalized(c.offset) == engine::Vector3(0.0f)) {
    r["offset"].Fail("an offset of some length");
  }
  c.fieldOfView = r["fieldOfView"].FloatIn(10.0f, 120.0f);
  DataReader modes = r.Section("modes");
  // Modes are looked up by name and stored by index, so modes[i] belongs to kCameraModeNames[i]
  // whatever order the data lists them in.
  for (int i = 0; i < 4; ++i) c.modes[i] = ReadMode(modes.Section(kCameraModeNames[i]));
  return c;
}

// ---------------------------------------------------------------- what makes a course playable

std::string Figure(double v) {
  // %g keeps six significant digits and drops trailing zeros, so 4.50 prints as 4.5. Its longest
  // output fits easily in 32 characters.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// A null list means that the caller wants no warnings, and the message is dropped. An empty path
// is the document's root and is shown as a slash.
void Warn(std::vector<std::string>* warnings, const DataReader& at, const std::string& what) {
  if (warnings)
    warnings->push_back(at.file() + ": " + (at.path().empty() ? "/" : at.path()) + ": " + what);
}

int Cells(const CourseData::Cluster& c) { return c.columns * c.rows; }

// Where the character's root can be: held inside the width and in front of the start; along the
// course it walks on past the ground's end.
struct Walkable {
  // std::clamp needs a halfWidth that is not negative. The narrowest ground is 2 wide, so
  // kCourseBoundsMargin must not exceed 1.
  float halfWidth, minZ;
  engine::Vector3 Hold(engine::Vector3 p) const {
    p.x = std::clamp(p.x, -halfWidth, halfWidth);
    p.z = std::max(p.z, minZ);
    return p;
  }
};

// The distance from the sphere at `center` to the box, 0 when they overlap.
float BoxDistance(const engine::Vector3& center, const engine::Vector3& boxCenter,
                  const engine::Vector3& boxSize) {
  // Takes the gap on each axis, 0 where the centre lies between the two faces, and combines them.
  // Gaps of 3, 4 and 0 give 5. The radius is not subtracted: the caller compares the result with
  // it.
  engine::Vector3 d(0.0f);
  for (int i = 0; i < 3; ++i) {
    const float lo = boxCenter[i] - boxSize[i] * 0.5f, hi = boxCenter[i] + boxSize[i] * 0.5f;
    d[i] = center[i] < lo ? lo - center[i] : center[i] > hi ? center[i] - hi : 0.0f;
  }
  return glm::length(d);
}

void CheckTotals(const DataReader& slots, const CourseData& c, std::vector<std::string>* warnings) {
  long long dumbbells = 0;
  int enemies = 0;
  for (size_t i = 0; i < c.slots.size(); ++i) {
    const CourseData::Cluster& cluster = c.slots[i].cluster;
    if (cluster.count > Cells(cluster)) {
      Warn(warnings, slots[i]["cluster"]["count"],
           std::to_string(cluster.count) + " dumbbells on a grid of " +
               std::to_string(Cells(cluster)) + " cells: only " + std::to_string(Cells(cluster)) +
               " are laid out");
    }
    // Counts what is laid out, not what is asked for: 50 dumbbells on a grid of 6 by 5 add 30. The
    // limit is tested inside the loop so that the error names the cluster that crosses it.
    dumbbells += std::min(cluster.count, Cells(cluster));
    if (dumbbells > kMaxCourseDumbbells) {
      slots[i]["cluster"]["count"].Fail(
          "at most " + std::to_string(kMaxCourseDumbbells) +
          " dumbbells on the course in all, reached at this cluster (" + std::to_string(dumbbells) +
          " so far)");
    }
    // The increment sits behind the && and runs only for slots that have an enemy, so the number
    // in the message is that enemy's place among the enemies, not its slot.
    if (c.slots[i].enemy && ++enemies > kMaxCourseEnemies) {
      slots[i]["enemy"].Fail("at most " + std::to_string(kMaxCourseEnemies) +
                             " enemies on the course, this is enemy " + std::to_string(enemies));
    }
  }
}

void CheckPlayer(const DataReader& player, const CourseData& c, const CourseTuning& t,
                 const Walkable& walk, std::vector<std::string>* warnings) {
  const engine::Vector3 start = c.player.position;
  // The character keeps the height it starts at: above or below the ground it reaches neither
  // the dumbbells nor the enemies.
  if (std::fabs(start.y) > 0.25f) {
    player["position"][1].Fail("a start on the ground (y 0): the character keeps its height");
  }
  // Exact comparison works here because Hold hands back an unchanged coordinate when it is already
  // within bounds.
  if (walk.Hold(start) != start) {
    Warn(warnings, player["position"],
         "a start outside where the character can stand (x within " + Figure(walk.halfWidth) +
             ", z from " + Figure(walk.minZ) + "): it is put back on the course at once");
  }
  // More models than thresholds are fine; fewer would leave a threshold without a body model.
  if (c.player.models.size() < t.modelThresholds) {
    player["models"].Fail(
        "a body model for each of the tuning's " + std::to_string(t.modelThresholds) +
        " body-model thresholds (charaModel), found " + std::to_string(c.player.models.size()));
  }
}

void CheckBoss(const DataReader& boss, const CourseData& c, const Walkable& walk,
               std::vector<std::string>* warnings) {
  const CourseData::Boss& b = c.boss;
  const CourseData::Ground& g = c.ground;
  const float reach = c.player.colliderRadius;
  // The spot: the walk there is flat and ends within 0.5 of it, where the character can stand.
  const engine::Vector3 held = walk.Hold({b.spot.x, 0.0f, b.spot.z});
  // Hold can only raise z, so offZ is never negative and needs no fabs. It is above 0 only for a
  // spot before the walkable start.
  const float offX = std::fabs(held.x - b.spot.x), offZ = held.z - b.spot.z;
  // Allows 0.45 of the 0.5 arrival distance, which keeps a small margin. With a halfWidth of 4, a
  // spot at x 4.4 passes and one at x 5 fails.
  if (glm::length(engine::Vector2(offX, offZ)) > kArrival * 0.9f) {
    // Blames the axis with the larger miss, so that the error points at the coordinate to change
    // first.
    if (offX >= offZ) {
      boss["spot"][0].Fail("a spot on the ground's width (x within " +
                           Figure(walk.halfWidth + kArrival * 0.9f) +
                           "): the character cannot reach it");
    }
    boss["spot"][2].Fail("a spot in front of the ground's start (z from " +
                         Figure(walk.minZ - kArrival * 0.9f) + "): the character cannot reach it");
  }
  if (b.spot.z > g.end) {
    boss["spot"][2].Fail("a spot on the ground, before its end at z " + Figure(g.end));
  }

  // The zone: the character's trigger sphere must be able to touch it somewhere it can walk.
  DataReader zone = boss["zone"];
  const engine::Vector3 lo = b.zoneCenter - b.zoneSize * 0.5f;
  const engine::Vector3 hi = b.zoneCenter + b.zoneSize * 0.5f;
  // The height of the trigger sphere's centre, which is above the character's root. The vertical
  // tests use it with the collider radius as reach on both sides.
  const float reachY = c.player.position.y + kPlayerReachHeight;
  if (lo.y > reachY + reach || hi.y < reachY - reach) {
    zone["center"][1].Fail("a zone at the character's height (its reach runs from y " +
                           Figure(reachY - reach) + " to " + Figure(reachY + reach) +
                           "): it is out of reach");
  }
  if (lo.x > walk.halfWidth + reach || hi.x < -walk.halfWidth - reach) {
    zone["center"][0].Fail("a zone on the course's width (x within " + Figure(walk.halfWidth) +
                           "): it is out of reach");
  }
  // Only the near side needs this test with the reach, as the character can walk on towards +z
  // without a bound.
  if (hi.z < walk.minZ - reach) {
    zone["center"][2].Fail("a zone in front of the ground's start (z " + Figure(walk.minZ) +
                           "): it is out of reach");
  }
  // Only the zone's near face has to lie before the ground's end; the rest may extend past it.
  if (lo.z > g.end) {
    zone["center"][2].Fail("a zone on the ground, before its end at z " + Figure(g.end));
  }
  // Uses the held start, because a start outside the bounds is moved there at once. Touching
  // counts as standing in the zone, hence <= below.
  const engine::Vector3 start = walk.Hold(c.player.position);
  if (BoxDistance(start + engine::Vector3(0, kPlayerReachHeight, 0), b.zoneCenter, b.zoneSize) <=
      reach) {
    zone.Fail(
        "a zone clear of the player's start: the character would stand in it from the "
        "first frame and start the boss fight before the title");
  }
  // Tests a character hugging either edge. With a halfWidth of 4 and a radius of 0.5, a zone from
  // x -3.6 is still touched at the left edge, but one from x -3.4 is missed.
  if (lo.x - reach > -walk.halfWidth || hi.x + reach < walk.halfWidth) {
    Warn(warnings, zone["size"],
         "a zone narrower than the course (x from " + Figure(lo.x) + " to " + Figure(hi.x) +
             " of " + Figure(-walk.halfWidth) + " to " + Figure(walk.halfWidth) +
             "): a character can walk past it");
  }
}

// The quickest clear the course allows, in the real seconds of a headless attempt: the walk to
// the zone and on to the spot, the fight's fixed parts, and the boss's flight through every wall
// that can break (the last stretch, after the last wall that breaks, at a quarter speed).
void CheckTime(const DataReader& root, const CourseData& c, const CourseTuning& t,
               const Walkable& walk) {
  constexpr float kFixedSeconds = 12.0f;  // fades, the title, the turn, the strike, the landing
  const CourseData::Boss& b = c.boss;
  const CourseData::Walls& w = c.walls;
  const engine::Vector3 start = walk.Hold(c.player.position);
  engine::Vector3 entry = start;
  // Clamps x and z only, giving the zone's nearest point on the ground plan. Height plays no part
  // in the walk.
  for (int i : {0, 2}) {
    entry[i] = std::clamp(start[i], b.zoneCenter[i] - b.zoneSize[i] * 0.5f,
                          b.zoneCenter[i] + b.zoneSize[i] * 0.5f);
  }
  auto flat = [](engine::Vector3 v) { return glm::length(engine::Vector2(v.x, v.z)); };
  // The first leg is shortened by the radius because the fight starts on contact. From z 0 with
  // radius 0.5, a zone face at z 100 and a spot at z 110 make 99.5 + 10 = 109.5 units.
  const float walkUnits = std::max(0.0f, flat(entry - start) - c.player.colliderRadius) +
                          flat(walk.Hold(b.spot) - entry);
  const float walkSeconds = walkUnits / t.moveSpeedRate;
  // The index count - 2 leaves the row's last wall out. A start at z 120, space 10, count 20 and
  // offset 2 give 120 + 180 - 2 = 298.
  const float lastBreak = w.start.z + w.space * static_cast<float>(w.count - 2) - w.offset;
  const float flightUnits = std::max(0.0f, lastBreak - b.position.z) + w.space;
  // The last stretch is one space long but flown at a quarter speed, so it takes the time of four.
  // With the boss at z 100 and that row, (198 + 40) / 20 is 11.9 seconds at velocity 20.
  const float flightSeconds =
      (std::max(0.0f, lastBreak - b.position.z) + 4.0f * w.space) / b.blowVelocity;
  const float total = walkSeconds + flightSeconds + kFixedSeconds;
  if (total <= kAttemptSeconds) return;
  const std::string figures = " (the walk, " + Figure(walkUnits) + " units at " +
                              Figure(t.moveSpeedRate) + " a second, takes " +
                              Figure(std::round(walkSeconds)) + " s; the boss's longest flight, " +
                              Figure(flightUnits) + " units at " + Figure(b.blowVelocity) +
                              " a second, " + Figure(std::round(flightSeconds)) + " s)";
  const std::string what = "a clear within the ten minutes an attempt has: it takes at least " +
                           Figure(std::round(total)) + " s" + figures;
  // The error goes to the larger share of the time, since shortening the other would gain less.
  if (walkSeconds >= flightSeconds) root["boss"]["zone"]["center"][2].Fail(what);
  // A row that begins further from the boss than it is long is too far away; otherwise the
  // boss flies too slowly.
  if (w.start.z - b.position.z > w.space * static_cast<float>(w.count)) {
    root["walls"]["start"][2].Fail(what);
  }
  root["boss"]["blowVelocity"].Fail(what);
}

// A boss no player can out-level is only ever drawn with or lost to.
void CheckBossLevel(const DataReader& root, const CourseData& c, const CourseTuning& t,
                    std::vector<std::string>* warnings) {
  // Adds up the best case from level 1: every dumbbell laid out and every enemy's gain. The sum is
  // kept in long long and capped only at the end.
  long long best = 1;
  for (const CourseData::Slot& s : c.slots) {
    best +=
        static_cast<long long>(std::min(s.cluster.count, Cells(s.cluster))) * t.dumbbellAddLevel;
    if (s.enemy) best += s.enemy->levelUpCount;
  }
  best = std::min<long long>(best, t.levelMax);
  // An equal level is warned about as well, because it ends in a draw and not a win.
  if (best <= c.boss.level) {
    Warn(warnings, root["boss"]["level"],
         "a boss at level " + std::to_string(c.boss.level) +
             " cannot be beaten: the dumbbells and enemies give at most level " +
             std::to_string(best) + " (the cap is " + std::to_string(t.levelMax) + ")");
  }
}

}  // namespace

CourseData ReadCourse(const DataReader& root, const CourseTuning& tuning,
                      std::vector<std::string>* warnings) {
  const int levelMax = tuning.levelMax;
  CourseData c;
  c.ground = ReadGround(root.Section("ground"));
  c.player = ReadPlayer(root.Section("player"));
  c.dumbbell = ReadDumbbell(root.Section("dumbbell"));
  DataReader slots = root["slots"];
  if (slots.size() < static_cast<size_t>(kMinCourseSlots)) {
    slots.Fail("at least " + std::to_string(kMinCourseSlots) + " stage slots");
  }
  if (slots.size() > static_cast<size_t>(kMaxCourseSlots)) {
    slots.Fail("at most " + std::to_string(kMaxCourseSlots) + " stage slots, found " +
               std::to_string(slots.size()));
  }
  // Slots keep the order of the data, which CheckTotals needs: it uses the same index for the
  // reader and for c.slots to place its errors.
  for (size_t i = 0; i < slots.size(); ++i) {
    DataReader s = slots[i];
    CourseData::Slot slot;
    if (!s.Has("cluster")) s.Fail("a slot with its dumbbell cluster (\"cluster\")");
    slot.cluster = ReadCluster(s.Section("cluster"));
    if (s.Has("enemy")) slot.enemy = ReadEnemy(s.Section("enemy"), levelMax);
    c.slots.push_back(std::move(slot));
  }
  c.boss = ReadBoss(root.Section("boss"), levelMax);
  c.walls = ReadWalls(root.Section("walls"), c.boss.position.z);
  c.camera = ReadCamera(root.Section("camera"));

  // Built only after the ground has been read and checked. The same bounds go to the player, boss
  // and time checks, so they agree on where the character can stand.
  const Walkable walk{c.ground.width * 0.5f - kCourseBoundsMargin,
                      c.ground.start + kCourseStartMargin};
  CheckTotals(slots, c, warnings);
  CheckPlayer(root["player"], c, tuning, walk, warnings);
  CheckBoss(root["boss"], c, walk, warnings);
  // Takes no warnings list: a course that cannot be cleared in time is an error. It follows
  // CheckBoss, so the spot and zone it measures to are already known to be reachable.
  CheckTime(root, c, tuning, walk);
  CheckBossLevel(root, c, tuning, warnings);
  return c;
}

}  // namespace content
