#pragma once
// The course of "MainScene" as data (content/data/course.json): the course's size, the player
// with its body models, the stage slots (a dumbbell cluster and at most one enemy each), the
// boss with its trigger zone and marked spot, the row of numbered walls and the camera's four
// mode entries.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/data.h"
#include "engine/math/curve.h"
#include "engine/math/math.h"

namespace content {

// The palette's slots by name, in the order of their numbers (GameParam::ColorType): the colour
// types of the course's clusters and enemies, and the entries of the tuning's palette.
inline constexpr const char* kColorTypeNames[] = {"Player", "Dumbbell", "Stray", "Red",
                                                  "Blue",   "Yellow",   "Green"};

struct CourseData {
  struct Ground {
    float width = 8.0f;    // x from -width/2 to width/2
    float start = -10.0f;  // z where the ground begins
    float end = 160.0f;    // z where it ends
  };
  struct PlayerStart {
    engine::Vector3 position{0.0f};
    float colliderRadius = 0.7f;
    std::vector<int> models;  // body model types, in order of growth (0 slim ... 2 very muscular)
  };
  struct Cluster {
    engine::Vector3 position{0.0f};
    int columns = 3;  // along x
    int rows = 3;     // along z
    float cellSpacing = 1.0f;
    int count = 0;
    int colorType = 1;  // a palette slot (GameParam::ColorType)
  };
  struct EnemyEntry {
    engine::Vector3 position{0.0f};
    float yaw = 180.0f;  // the root's facing in degrees (180: back down the course)
    int level = 1;
    int levelUpCount = 0;
    int colorType = 3;
  };
  struct Slot {
    Cluster cluster;
    std::optional<EnemyEntry> enemy;
  };
  struct Boss {
    engine::Vector3 position{0.0f};
    int level = 10;
    float blowVelocity = 16.0f;
    engine::Vector3 spot{0.0f};        // where the player stands for the fight
    engine::Vector3 zoneCenter{0.0f};  // the trigger zone, a box
    engine::Vector3 zoneSize{8.0f, 3.0f, 2.0f};
  };
  struct Walls {
    engine::Vector3 start{0.0f};  // the first wall
    float space = 4.0f;
    int count = 10;
    float offset = 2.0f;
  };
  // One camera mode: what it follows, the pivot's Euler angles, the arm's length.
  struct CameraMode {
    std::string target;  // "player", "bossFight" (between the spot and the boss) or "boss"
    engine::Vector3 targetOffset{0.0f};
    engine::Vector3 rotation{0.0f};
    float arm = 10.0f;
  };
  struct Camera {
    engine::Vector3 offset{0.0f, 8.0f, -8.0f};  // from the player's target at design time
    float fieldOfView = 50.0f;
    CameraMode modes[4];  // Player, Boss, Blow, BlowAfter
  };
  struct DumbbellAct {
    engine::AnimationCurve posY;
    engine::AnimationCurve rot;  // turns
    engine::Vector3 rotAxis{0.0f, 1.0f, 0.0f};
    float colliderRadius = 0.45f;
    float size = 1.0f;  // of the model; the collider keeps its radius
  };

  Ground ground;
  PlayerStart player;
  DumbbellAct dumbbell;
  std::vector<Slot> slots;
  Boss boss;
  Walls walls;
  Camera camera;
};

constexpr int kMinCourseSlots = 4;
constexpr int kMinCourseWalls = 10;
constexpr const char* kCameraModeNames[4] = {"Player", "Boss", "Blow", "BlowAfter"};
constexpr const char* kCameraTargets[3] = {"player", "bossFight", "boss"};

// The character's root is held this far inside the course's width and one unit in front of the
// ground's start (content::CourseBounds); its trigger sphere sits this high above the root.
constexpr float kCourseBoundsMargin = 0.35f;
constexpr float kCourseStartMargin = 1.0f;
constexpr float kPlayerReachHeight = 0.8f;

// Totals no designed course comes near (the shipped one has 53 dumbbells and 5 enemies, the
// benchmarks' huge one 10,000 and 1,000): a course above them is refused before it can take the
// memory and the minutes of the machine. The wall row holds at most 99 walls, and coordinates
// lie within 10,000 of the origin, so the ground is at most 20,000 long.
constexpr int kMaxCourseSlots = 4000;
constexpr int kMaxCourseDumbbells = 20000;
constexpr int kMaxCourseEnemies = 2000;
// An attempt played headless (the bot, random input, many attempts) is given up after ten
// minutes; a course whose clear cannot fit in them is refused.
constexpr float kAttemptSeconds = 600.0f;

// What the course is checked against from the tuning.
struct CourseTuning {
  int levelMax = 70;           // enemy and boss levels lie within 0 .. levelMax
  float moveSpeedRate = 5.0f;  // the character's walk, units a second
  int dumbbellAddLevel = 1;    // levels a dumbbell gives
  size_t modelThresholds = 3;  // entries of charaModel: the course needs a body model for each
};

// Reads and checks course.json's root against the tuning. Throws engine::DataError naming the
// file, the JSON path and what was expected, also for a course that cannot be finished (a boss
// zone or spot the character cannot reach, a clear longer than an attempt's ten minutes) or that
// exceeds the totals above. What is merely odd (a cluster's count above its cells, a zone a
// character can walk round, a boss no player can out-level) is added to `warnings`, one line
// each, naming the file and the path; the course is taken all the same.
CourseData ReadCourse(const engine::DataReader& root, const CourseTuning& tuning,
                      std::vector<std::string>* warnings = nullptr);

}  // namespace content
