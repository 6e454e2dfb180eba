/*
 * Turns the course data into scene objects: ground, dumbbell clusters, enemies, boss, walls,
 * player and camera. Each helper creates objects, adds components and wires them together through
 * their public fields. BuildCourse calls the helpers in the order in which their results are
 * needed: the walls take the boss, the player takes the walls, and the camera takes the player and
 * the boss. Every character reads the same PlayerParam, and all level badges are placed under one
 * UI transform. The returned struct only points at components that the scene's objects hold.
 */
#include "content/stage/course_scene.h"

#include <string>

#include "content/models/characters.h"
#include "content/models/level_badge.h"
#include "content/models/player_param_asset.h"
#include "content/models/props.h"
#include "content/stage/course_bounds.h"
#include "content/stage/scenery_props.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/flow/game_main.h"
#include "game/flow/game_param.h"
#include "game/opponents/break_walls.h"
#include "game/opponents/enemy.h"
#include "game/opponents/last_boss.h"
#include "game/player/player.h"
#include "game/screens/camera_main.h"
#include "game/screens/level_ui.h"
#include "game/stage/dumbbell.h"
#include "game/stage/stage.h"

namespace content {

using namespace engine;

namespace {

// Also handed to BuildWallToys, so what it builds keeps in step with the rails.
constexpr float kRailWidth = 0.5f;

// Numbered("Enemy", 3) gives "Enemy3".
std::string Numbered(const char* base, size_t i) { return base + std::to_string(i); }

// Soft two-tone tiles, one world unit each, so walking reads as movement. Painted when first
// drawn.
std::shared_ptr<Texture2D> Tiles(const Color& light, const Color& dark) {
  // The colours are captured by value because the painting happens later, when the arguments of
  // this call are gone.
  auto tex = Texture2D::Painted(64, 64, [light, dark](Texture2D& t) {
    for (int y = 0; y < 64; ++y) {
      // Squares of 32 pixels in a two by two checker: (0, 0) is light, (32, 0) dark and (32, 32)
      // light again. The pattern meets itself at the edges, so it repeats without a seam.
      for (int x = 0; x < 64; ++x) t.SetPixel(x, y, ((x / 32) + (y / 32)) % 2 ? dark : light);
    }
  });
  return tex;
}

// Created on the first call and kept for the whole run, so a rebuilt course uses the same texture
// again. The two functions below work alike.
const std::shared_ptr<Texture2D>& CourseTiles() {
  static const auto t = Tiles(Color(0.95f, 0.96f, 1.0f), Color(0.84f, 0.88f, 0.98f));
  return t;
}

const std::shared_ptr<Texture2D>& ArenaTiles() {
  static const auto t = Tiles(Color(1.0f, 0.88f, 0.78f), Color(0.98f, 0.78f, 0.66f));
  return t;
}

const std::shared_ptr<Texture2D>& RailTiles() {
  static const auto t = Tiles(Color(0.6f, 0.82f, 1.0f), Color(0.5f, 0.74f, 0.98f));
  return t;
}

// The course's surfaces are unit meshes sized by their objects' scale: one mesh each for the
// whole run, so a reload builds none and the renderer uploads none again.
const std::shared_ptr<Mesh>& UnitPlane(int divisionsZ) {
  static const auto coarse = Mesh::Plane(1.0f, 1.0f, 1, 1);
  static const auto fine = Mesh::Plane(1.0f, 1.0f, 1, 14);
  // There are just two meshes to choose from: any value above 1 selects the one with 14 divisions.
  return divisionsZ > 1 ? fine : coarse;
}

const std::shared_ptr<Mesh>& UnitBox() {
  static const auto box = Mesh::Box(Vector3(1.0f));
  return box;
}

void BuildGround(const CourseData::Ground& g) {
  GameObject& course = GameObject::Create("Course");
  // The plane is centred on its object, so it needs the length and the middle: a start of -10 and
  // an end of 190 give 200 and 90.
  const float length = g.end - g.start;
  const float middle = (g.start + g.end) * 0.5f;
  // Surfaces are unit meshes sized by their scale, and tile by it: one tile every two units.
  GameObject& ground = GameObject::Create("Ground", &course.transform());
  ground.transform().SetLocalPosition({0, 0, middle});
  ground.transform().SetLocalScale({g.width, 1.0f, length});
  auto& groundRenderer = ground.AddComponent<MeshRenderer>();
  groundRenderer.mesh = UnitPlane(14);
  auto groundMaterial = Material::Create(Color::White(), "Course");
  groundMaterial->mainTexture = CourseTiles();
  groundRenderer.SetSharedMaterial(groundMaterial);
  TileSurface(groundRenderer, 0.5f);

  // Low walls along both sides show where the course ends.
  auto edge = Material::Create(Color::White(), "CourseEdge");
  edge->mainTexture = RailTiles();
  for (float side : {-1.0f, 1.0f}) {
    GameObject& rail = GameObject::Create(side < 0 ? "RailLeft" : "RailRight", &course.transform());
    // Half the ground plus half a rail puts the rail's inner face on the ground's edge: for a
    // width of 8 the centre is at 4.25 and the rail reaches from 4.0 to 4.5. A height of 0.5
    // centred at 0.25 rests on the ground.
    rail.transform().SetLocalPosition({side * (g.width + kRailWidth) * 0.5f, 0.25f, middle});
    rail.transform().SetLocalScale({kRailWidth, 0.5f, length});
    auto& r = rail.AddComponent<MeshRenderer>();
    r.mesh = UnitBox();
    r.SetSharedMaterial(edge);
    TileSurface(r, 0.5f);
  }
  BuildWallToys(g, kRailWidth, 0.5f);
}

// ---------------------------------------------------------------- dumbbells

std::shared_ptr<game::AnimCurve> DumbbellAct(const CourseData::DumbbellAct& d) {
  auto curve = std::make_shared<game::AnimCurve>();
  curve->m_animPosY = d.posY;
  curve->m_animRot = d.rot;
  // Normalized here, so the length of the axis in the data has no effect on the turn.
  curve->m_RotVec = math::Normalized(d.rotAxis);
  return curve;
}

// One dumbbell of a cluster: the pickup in the cluster's material, under the cluster's grid whose
// scale is the cell spacing (the dumbbell undoes it and takes its own size; its collider keeps
// the radius and height the course gives it).
Template DumbbellTemplate(std::shared_ptr<Material> material,
                          std::shared_ptr<const game::AnimCurve> act, float spacing,
                          const CourseData::DumbbellAct& d) {
  // Copied out of `d` so that the lambda holds only values and shared pointers. It can then build
  // dumbbells long after this call without the course data's reference.
  const float size = d.size, radius = d.colliderRadius;
  return {"Dumbbell", [material, act, spacing, size, radius](Transform* parent) -> GameObject& {
            DumbbellModel model = BuildDumbbell(parent, material);
            GameObject& go = *model.root;
            go.SetTag(game::GameMain::DUMBBELL_TAG);
            // The grid above multiplies by the spacing, so dividing by it leaves the wanted size:
            // size 0.8 in a grid of 0.5 gives a local scale of 1.6 and 0.8 in the world. Spacing
            // and size must not be zero.
            go.transform().SetLocalScale(Vector3(size / spacing));
            auto& collider = go.AddComponent<SphereCollider>();
            // The collider is measured in the dumbbell's own scale, which comes to `size` in the
            // world. Dividing by it keeps the centre 0.25 world units up and the radius as given:
            // 0.4 at size 0.8 becomes 0.5 locally and 0.4 again in the world.
            collider.SetCenter({0, 0.25f / size, 0});
            collider.SetRadius(radius / size);
            auto& d = go.AddComponent<game::Dumbbell>();
            d.m_animCurve = act;
            d.m_meshRenderer = model.renderer;
            d.m_animTarget = model.animTarget;
            return go;
          }};
}

// Builds the generator of one slot with two children: an area whose scale holds the columns and
// rows, and a grid whose scale holds the cell spacing. No dumbbells are made here; the generator
// receives a template for them.
game::DumbbellGenerator& BuildCluster(size_t slot, const CourseData::Cluster& c,
                                      const std::shared_ptr<const game::AnimCurve>& act,
                                      const CourseData::DumbbellAct& d,
                                      const std::vector<Color>& palette) {
  GameObject& go = GameObject::Create(Numbered("Cluster", slot));
  go.transform().SetPosition(c.position);
  auto& gen = go.AddComponent<game::DumbbellGenerator>();
  GameObject& area = GameObject::Create("Area", &go.transform());
  area.transform().SetLocalScale({static_cast<float>(c.columns), 1.0f, static_cast<float>(c.rows)});
  GameObject& grid = GameObject::Create("Dumbbells", &go.transform());
  grid.transform().SetLocalScale(Vector3(c.cellSpacing));
  // at() throws for a colour type outside the palette, so bad data stops the build here. The same
  // number is cast to ColorType below, so the palette must follow the enum's order.
  gen.m_dumbbellMaterial =
      Material::Create(palette.at(static_cast<size_t>(c.colorType)), go.name());
  gen.m_dumbbellMaterial->rim = 0.5f;
  // Needs the finished material: the template keeps a pointer to it, so all dumbbells of the
  // cluster share the one that the generator holds.
  gen.m_dumbbell = DumbbellTemplate(gen.m_dumbbellMaterial, act, c.cellSpacing, d);
  gen.m_parent = &grid.transform();
  gen.m_GenerateArea = &area.transform();
  gen.m_param.m_count = c.count;
  gen.m_param.m_colorType = static_cast<game::GameParam::ColorType>(c.colorType);
  return gen;
}

// ---------------------------------------------------------------- characters

// A collider that fits a character of `level` standing on the ground.
void FitCollider(SphereCollider& collider, float size) {
  // Centre and radius grow together, so the sphere keeps its place on the body: at size 1.2 it is
  // centred at 1.08 with radius 0.6 and spans heights 0.48 to 1.68.
  collider.SetCenter({0, 0.9f * size, 0});
  collider.SetRadius(0.5f * size);
}

float SizeAt(const game::PlayerParam& param, int level) {
  // Without a scale curve every level has size 1.
  return param.AddScale() ? param.AddScale()->Evaluate(static_cast<float>(level)) : 1.0f;
}

// The outer object holds the tag, the collider and the game logic, and the visible model is a
// child, so the model can be scaled or turned without moving the collider.
game::Enemy& BuildEnemy(size_t slot, const CourseData::EnemyEntry& e,
                        const std::shared_ptr<game::PlayerParam>& param, Transform& gameUi) {
  GameObject& go = GameObject::Create(Numbered("Enemy", slot));
  go.SetTag(game::GameMain::ENEMY_TAG);
  go.transform().SetPosition(e.position);
  go.transform().SetRotation(math::Euler(0, e.yaw, 0));
  HumanoidModel model = BuildEnemyModel(&go.transform());
  AddBigFists(model, 1.2f);
  // Enemies far down the course keep their clocks but pose nothing until the camera comes.
  model.animator->cullingMode(Animator::CullingMode::CullUpdateTransforms);
  auto& collider = go.AddComponent<SphereCollider>();
  // Fitted to the starting level at once, so the collider matches before the enemy's own code has
  // run.
  FitCollider(collider, SizeAt(*param, e.level));
  auto& enemy = go.AddComponent<game::Enemy>();
  enemy.m_playerParam = param;
  enemy.m_meshRenderer = model.bodyRenderer;
  enemy.m_animController = model.animController;
  enemy.m_collider = &collider;
  // The badge is a child of the UI, not of the enemy; levelUiTarget is what ties it to the body.
  enemy.m_levelUi = &BuildLevelBadge(&gameUi, Numbered("EnemyBadge", slot));
  enemy.m_levelUiTarget = model.levelUiTarget;
  enemy.m_modelTransform = &model.root->transform();
  enemy.m_EnemyParam.level = e.level;
  enemy.m_EnemyParam.levelUpCount = e.levelUpCount;
  enemy.m_EnemyParam.colorType = static_cast<game::GameParam::ColorType>(e.colorType);
  return enemy;
}

// Creates the boss, the place it is sent to, its floor and the trigger zone that refers to it.
// BuildWalls later fills in m_breakWalls, so the boss isn't complete when this returns.
game::LastBoss& BuildBoss(const CourseData::Boss& b,
                          const std::shared_ptr<game::PlayerParam>& param, Transform& gameUi) {
  GameObject& go = GameObject::Create("LastBoss");
  go.transform().SetPosition(b.position);
  go.transform().SetRotation(math::LookRotation({0, 0, -1}));
  HumanoidModel model = BuildBossModel(&go.transform());
  AddBigFists(model, 1.35f);
  // The boss moves through the walls' triggers as it flies; it pushes nothing.
  go.AddComponent<Rigidbody>().SetConstraints(RigidbodyConstraints::FreezeAll);
  auto& collider = go.AddComponent<SphereCollider>();
  collider.SetCenter({0, 1.2f, 0});
  collider.SetRadius(0.9f);

  // A root object, not a child of the boss, so it stays in place when the boss moves.
  GameObject& spot = GameObject::Create("BossSpot");
  spot.transform().SetPosition(b.spot);

  auto& boss = go.AddComponent<game::LastBoss>();
  boss.m_playerParam = param;
  boss.m_animController = model.animController;
  boss.m_modelTransform = &model.root->transform();
  boss.m_blowVelo = b.blowVelocity;
  boss.m_moveTarget = &spot.transform();
  boss.m_level = b.level;
  boss.m_levelUiTarget = model.levelUiTarget;
  boss.m_levelUi = &BuildLevelBadge(&gameUi, "BossBadge");

  // The boss's ground: a warm floor from the zone to past the last wall, and a stripe across the
  // course where the zone begins, so the end of the course reads from afar.
  GameObject& arena = GameObject::Create("BossArena");
  // Raised by 0.005 so that the floor doesn't flicker against the course ground at height 0. Its z
  // is the near edge of the zone: centre 100 and depth 20 give 90.
  arena.transform().SetPosition({0, 0.005f, b.zoneCenter.z - b.zoneSize.z * 0.5f});
  auto& floor = GameObject::Create("Floor", &arena.transform()).AddComponent<MeshRenderer>();
  constexpr float kArenaLength = 120.0f;
  floor.mesh = UnitPlane(1);
  // Shifted by half its length, so the floor begins at the zone's near edge and runs 120 units
  // onward. The length is fixed; a longer row of walls would need more.
  floor.transform().SetLocalPosition({0, 0, kArenaLength * 0.5f});
  floor.transform().SetLocalScale({b.zoneSize.x, 1.0f, kArenaLength});
  auto arenaMaterial = Material::Create(Color::White(), "BossArena");
  arenaMaterial->mainTexture = ArenaTiles();
  floor.SetSharedMaterial(arenaMaterial);
  TileSurface(floor, 0.5f);
  auto& stripe = GameObject::Create("Stripe", &arena.transform()).AddComponent<MeshRenderer>();
  stripe.mesh = UnitBox();
  // Half of its height of 0.04 and half of its depth of 0.6, so the stripe lies on the floor and
  // starts exactly at the zone's edge.
  stripe.transform().SetLocalPosition({0, 0.02f, 0.3f});
  stripe.transform().SetLocalScale({b.zoneSize.x, 0.04f, 0.6f});
  stripe.SetSharedMaterial(Material::Create(Color(0.95f, 0.35f, 0.3f), "BossLine"));

  GameObject& zone = GameObject::Create("BossZone");
  zone.transform().SetPosition(b.zoneCenter);
  auto& box = zone.AddComponent<BoxCollider>();
  box.SetSize(b.zoneSize);
  // A trigger reports who enters without blocking the way.
  box.SetIsTrigger(true);
  zone.AddComponent<game::LastBossTrigger>().m_lastBoss = &boss;
  return boss;
}

// Creates the walls and links them with the boss both ways: the row follows the boss's transform
// as its target, and the boss gets the row. All walls start at the row's origin; space and offset
// are passed on to BreakWalls.
game::BreakWalls& BuildWalls(const CourseData::Walls& w, game::LastBoss& boss) {
  GameObject& row = GameObject::Create("Walls");
  row.transform().SetPosition(w.start);
  auto& walls = row.AddComponent<game::BreakWalls>();
  walls.m_wallSpace = w.space;
  walls.m_wallOffset = w.offset;
  walls.m_target = &boss.transform();
  for (int i = 0; i < w.count; ++i) {
    BreakWallModel model = BuildBreakWall(&row.transform());
    model.root->SetName(Numbered("Wall", static_cast<size_t>(i)));
    auto& num = model.root->AddComponent<game::BreakWallNum>();
    // Display 0 takes the ones and display 1 the tens; swapped, the numbers would read backwards.
    num.m_spriteListDisplay0 = model.onesDigit;
    num.m_spriteListDisplay1 = model.tensDigit;
    num.m_lastWall = model.lastWall;
    auto& box = model.root->AddComponent<BoxCollider>();
    // Lifted by half the height so that the box stands on the wall's foot.
    box.SetCenter({0, kWallHeight * 0.5f, 0});
    box.SetSize({kWallWidth, kWallHeight, kWallThickness});
    box.SetIsTrigger(true);
    model.root->AddComponent<game::BreakWall>().m_anim = model.animator;
    // Pushed in building order, so entry i belongs to the object named Wall i.
    walls.m_wallAnim.emplace_back(model.animator);
    model.animator->Rebind();  // now, not at the break
  }
  boss.m_breakWalls = &walls;
  return walls;
}

// Makes one moving object with all the player's bodies as children, of which only the first is
// active at the start. The limits come from the caller, so they follow the ground's width.
game::Player& BuildPlayer(const CourseData::PlayerStart& p, const GameData& data,
                          const std::shared_ptr<game::PlayerParam>& param, Transform& gameUi,
                          float minX, float maxX, float minZ) {
  GameObject& go = GameObject::Create("Player");
  go.SetTag(game::GameMain::PLAYER_TAG);
  go.transform().SetPosition(p.position);
  auto& body = go.AddComponent<Rigidbody>();
  // Physics may neither turn the player nor change its height, so it stays on the course's plane.
  body.SetConstraints(RigidbodyConstraints::FreezeRotation | RigidbodyConstraints::FreezePositionY);
  auto& collider = go.AddComponent<SphereCollider>();
  collider.SetCenter({0, kPlayerReachHeight, 0});
  collider.SetRadius(p.colliderRadius);
  collider.SetIsTrigger(true);

  // The first entry gives the starting colour; an empty table gives white.
  Color start =
      data.player.colorData.empty() ? Color::White() : data.player.colorData.front().color;
  // One material for all bodies, and the player holds it too, so a change of colour is there
  // whichever body is shown.
  auto skin = Material::Create(start, "PlayerBody");
  auto& player = go.AddComponent<game::Player>();
  for (size_t i = 0; i < p.models.size(); ++i) {
    HumanoidModel model = BuildPlayerModel(p.models[i], &go.transform(), skin);
    model.root->SetName(Numbered("Body", i));
    if (i > 0) model.root->SetActive(false);
    // Bound now, not when the body is first shown in play.
    model.animator->Rebind();
    // Entries keep the order of p.models, so an index into one list is valid for the other.
    player.m_modelParam.push_back({model.root, model.levelUiTarget, model.animController});
    // The player's direct references must name the body that is active, which is the first. With
    // an empty list of models they stay unset.
    if (i == 0) {
      player.m_animController = model.animController;
      player.m_modelTransform = &model.root->transform();
      player.m_levelTarget = model.levelUiTarget;
    }
  }
  player.m_rigidbody = &body;
  player.m_collider = &collider;
  player.m_playerParam = param;
  player.m_levelUi = &BuildLevelBadge(&gameUi, "PlayerBadge");
  player.m_playerMaterial = skin;

  auto& bounds = go.AddComponent<CourseBounds>();
  bounds.body = &body;
  bounds.minX = minX;
  bounds.maxX = maxX;
  bounds.minZ = minZ;
  return player;
}

// ---------------------------------------------------------------- camera

Transform& CameraTarget(const CourseData::CameraMode& mode, const char* modeName,
                        game::Player& player, game::LastBoss& boss, const CourseData::Boss& b) {
  // This view watches a fixed point halfway between the boss's start and its spot: z of 120 and
  // 100 give 110, plus the offset. It has no parent, so it stays still while the boss moves.
  if (mode.target == "bossFight") {
    GameObject& go = GameObject::Create(std::string("CameraTarget") + modeName);
    go.transform().SetPosition((b.spot + b.position) * 0.5f + mode.targetOffset);
    return go.transform();
  }
  // Any word other than "boss" or "bossFight" means the player, so a misspelt target in the data
  // gives the player's view.
  Transform& anchor = mode.target == "boss" ? boss.transform() : player.transform();
  // With no offset the anchor itself will do, and no extra object is made.
  if (mode.targetOffset == Vector3(0.0f)) return anchor;
  // As a child it moves and turns with its anchor, so the offset is in the anchor's own
  // directions.
  GameObject& go = GameObject::Create(std::string("CameraTarget") + modeName, &anchor);
  go.transform().SetLocalPosition(mode.targetOffset);
  return go.transform();
}

// Nests the camera in a pivot and the pivot in a rig, so the follow logic can move the pivot while
// the camera keeps its own offset and angle.
game::CameraMain& BuildCamera(const CourseData::Camera& c, game::Player& player,
                              game::LastBoss& boss, const CourseData::Boss& b) {
  GameObject& rig = GameObject::Create("CameraRig");
  GameObject& pivot = GameObject::Create("CameraPivot", &rig.transform());
  GameObject& cam = GameObject::Create("Main Camera", &pivot.transform());
  cam.SetTag("MainCamera");
  auto& camera = cam.AddComponent<Camera>();
  camera.fieldOfView = c.fieldOfView;
  camera.minimumAspect = 9.0f / 16.0f;  // tall phones see the course's width as a 9:16 one does
  camera.farClip = 400.0f;
  camera.fogStart = 60.0f;
  camera.fogEnd = 200.0f;

  // Exactly four modes: c.modes and kCameraModeNames are read up to index 3. Mode 0 is the one the
  // camera starts in.
  Transform* targets[4];
  for (int i = 0; i < 4; ++i) {
    targets[i] = &CameraTarget(c.modes[i], kCameraModeNames[i], player, boss, b);
  }
  // Placed as at design time: the pivot on the first target, the camera at the offset from it.
  pivot.transform().SetPosition(targets[0]->position());
  // The pivot had to be placed first: moving a parent carries its child, so the other order would
  // shift the camera away from this spot.
  cam.transform().SetPosition(targets[0]->position() + c.offset);
  cam.transform().LookAt(targets[0]->position());

  auto& rigCamera = rig.AddComponent<game::CameraMain>();
  rigCamera.m_camera = &camera;
  rigCamera.m_target = targets[0];
  rigCamera.m_cameraRoot = &pivot.transform();
  rigCamera.player(&player);
  // Added in the order of c.modes, so a mode's number is also its index in m_cameraParam.
  for (int i = 0; i < 4; ++i) {
    rigCamera.m_cameraParam.push_back({targets[i], c.modes[i].rotation, c.modes[i].arm});
  }
  return rigCamera;
}

// A label the stage can show over a slot.
Template DebugIdTemplate() {
  return {"DebugId", [](Transform* parent) -> GameObject& {
            GameObject& go = GameObject::Create("DebugId", parent);
            auto& text = go.AddComponent<TextMesh>();
            text.size = 0.8f;
            text.color = Color(0.1f, 0.1f, 0.2f);
            go.AddComponent<game::DebugId>().m_text = &text;
            return go;
          }};
}

}  // namespace

// Lower numbers run earlier, so these two values only have meaning relative to the other
// components. Giving the bounds a number below the player's would clamp the position before the
// move and let it end the step outside.
void SetCourseExecutionOrders(Runtime& rt) {
  // Late in the frame the camera places itself before the badges place themselves over it.
  rt.SetExecutionOrder<game::CameraMain>(-50);
  // The course's bounds hold the character after it has moved.
  rt.SetExecutionOrder<CourseBounds>(100);
}

// Builds everything from the data and returns pointers to the main components. The order of the
// calls matters, since later builders take references to what earlier ones made.
Course BuildCourse(const GameData& data, Transform& gameUi) {
  const CourseData& c = data.course;
  auto param = PlayerParamAsset();

  BuildGround(c.ground);

  Course out;
  // Made once and shared by the dumbbells of every cluster.
  auto act = DumbbellAct(c.dumbbell);
  GameObject& stageObject = GameObject::Create("Stage");
  auto& stage = stageObject.AddComponent<game::Stage>();
  for (size_t i = 0; i < c.slots.size(); ++i) {
    const CourseData::Slot& slot = c.slots[i];
    stage.m_generatorData.emplace_back(
        &BuildCluster(i, slot.cluster, act, c.dumbbell, data.gameParam.palette));
    // A slot without an enemy still gets a null entry, so that index i means the same slot in
    // m_enemy and in m_generatorData.
    stage.m_enemy.emplace_back(slot.enemy ? &BuildEnemy(i, *slot.enemy, param, gameUi) : nullptr);
  }
  game::LastBoss& boss = BuildBoss(c.boss, param, gameUi);
  stage.m_lastBoss = &boss;
  stage.m_debugIdBase = DebugIdTemplate();
  stage.m_debugIdParent = &GameObject::Create("DebugIds").transform();
  game::BreakWalls& walls = BuildWalls(c.walls, boss);

  // The margin keeps the character's root off the very edge: a width of 8 with a margin of 0.4
  // gives limits of -3.6 and 3.6. Only the near end is limited along z here; the far limit keeps
  // its default of a million units.
  const float half = c.ground.width * 0.5f - kCourseBoundsMargin;
  game::Player& player =
      BuildPlayer(c.player, data, param, gameUi, -half, half, c.ground.start + kCourseStartMargin);
  player.m_breakWalls = &walls;
  game::CameraMain& camera = BuildCamera(c.camera, player, boss, c.boss);
  // The camera gets the player's own badge, so this has to wait until the player has been built.
  camera.m_levelUi = player.m_levelUi;

  out.stage = &stage;
  out.player = &player;
  out.camera = &camera;
  out.boss = &boss;
  out.walls = &walls;
  return out;
}

}  // namespace content
