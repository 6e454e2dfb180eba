#include "content/course_data.h"

#include <cmath>
#include <iterator>
#include <string>

namespace content {

using engine::DataReader;

namespace {

constexpr float kFar = 10000.0f;  // no course reaches further from the origin

int ColorType(const DataReader& r) {
  std::string name = r.String();
  for (int i = 0; i < static_cast<int>(std::size(kColorTypeNames)); ++i) {
    if (name == kColorTypeNames[i]) return i;
  }
  r.Fail("a colour type (Player, Dumbbell, Stray, Red, Blue, Yellow or Green)");
}

engine::Vector3 Position(const DataReader& r) {
  engine::Vector3 v = r.Vec3();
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
  c.count = r["count"].IntIn(0, 10000);
  c.colorType = ColorType(r["colorType"]);
  return c;
}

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
  for (size_t i = 0; i < 3; ++i) {
    if (!(b.zoneSize[static_cast<int>(i)] > 0.0f) || b.zoneSize[static_cast<int>(i)] > kFar) {
      zone["size"][i].Fail("a size above 0");
    }
  }
  // The player walks on the ground to the spot and arrives within 0.5 in full 3D distance.
  if (std::fabs(b.spot.y) > 0.25f) r["spot"][1].Fail("a spot on the ground (y 0)");
  if (!(b.spot.z < b.position.z)) r["spot"][2].Fail("a spot in front of the boss (smaller z)");
  return b;
}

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
  for (int i = 0; i < 4; ++i) c.modes[i] = ReadMode(modes.Section(kCameraModeNames[i]));
  return c;
}

}  // namespace

CourseData ReadCourse(const DataReader& root, int levelMax) {
  CourseData c;
  c.ground = ReadGround(root.Section("ground"));
  c.player = ReadPlayer(root.Section("player"));
  c.dumbbell = ReadDumbbell(root.Section("dumbbell"));
  DataReader slots = root["slots"];
  if (slots.size() < static_cast<size_t>(kMinCourseSlots)) {
    slots.Fail("at least " + std::to_string(kMinCourseSlots) + " stage slots");
  }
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
  return c;
}

}  // namespace content
