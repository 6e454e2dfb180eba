/*
 * Builds two demo scenes in code and supplies the small behaviours that keep them moving. Each
 * builder sets up the camera, the ground and the skins before the models, then passes the
 * references found in each model struct to the public fields of a behaviour, which works from them
 * once it starts. The stand scene gives every model its own replay timer, while the close-up scene
 * drives all its models from one clock. Captions and level badges hang on a UI canvas and follow
 * points in the world.
 */
#include "content/showcase/showcase.h"

#include <cmath>
#include <string>
#include <vector>

#include "content/data.h"
#include "content/models/characters.h"
#include "content/models/humanoid_clips.h"
#include "content/models/level_badge.h"
#include "content/models/player_param_asset.h"
#include "content/models/props.h"
#include "engine/engine.h"
#include "game/player/anim_controller.h"
#include "game/screens/level_ui.h"

namespace content {

using engine::Color;
using engine::GameObject;
using engine::Material;
using engine::Ref;
using engine::Transform;
using engine::Vector3;
using S = game::AnimController::AnimState;

namespace {

// The five columns stand at x = (col - 2) * 1.55 + 0.6, so from -2.5 to 3.7, inside the stand's
// half width of 4.8.
constexpr float kColumnSpacing = 1.55f;
constexpr float kColumnOffset = 0.6f;  // room on the left for the row captions
// Steps and characters are both placed from these two values, so a change moves them together: row
// 2 stands at y = 2.9 and z = 4.2, on a box 2.9 high centred at z = 4.2.
constexpr float kRowDepth = 2.1f;
constexpr float kStepHeight = 1.45f;
constexpr float kStandWidth = 9.6f;

struct Row {
  S state;
  const char* label;
};
// The order counts twice: it is the order of the rows going up the stand and the order in which
// ShowcaseCycle plays the clips.
constexpr Row kRows[] = {
    {S::Idle, "Idle"},         {S::Move, "Move"},       {S::Attack_1, "Attack_1"},
    {S::Death, "Death"},       {S::Happy, "Happy"},     {S::BlowStart, "BlowStart"},
    {S::BlowLoop, "BlowLoop"}, {S::BlowEnd, "BlowEnd"},
};
constexpr int kRowCount = sizeof(kRows) / sizeof(kRows[0]);
// Read with the same index that BuildColumn takes, so the captions must keep its order of bodies.
// The builders loop to a literal 5, which has to follow a change here.
constexpr const char* kColumns[] = {"Slim", "Athletic", "Muscular", "Enemy", "Boss"};

// Plays one state; a state that plays once starts again every `period` seconds.
class ShowcaseReplay : public engine::Behaviour {
 public:
  Ref<game::AnimController> controller;
  S state = S::Idle;
  // Seconds between restarts; zero or less means that the clip is started once and then left
  // alone.
  float period = 0.0f;

  void Start() override { Play(); }
  void Update() override {
    if (period <= 0.0f) return;
    elapsed_ += engine::Time::deltaTime();
    if (elapsed_ > period) {
      elapsed_ = 0.0f;
      Play();
    }
  }

 private:
  void Play() {
    if (controller) controller->SetAnimation(state, false, true, 0.1f);
  }
  float elapsed_ = 0.0f;
};

// Walks from side to side, facing where it goes.
class ShowcaseWalker : public engine::Behaviour {
 public:
  Ref<game::AnimController> controller;
  Ref<Transform> model;
  float speed = 2.2f;
  float halfRange = 3.6f;

  void Update() override {
    Transform& t = transform();
    Vector3 p = t.position();
    p.x += direction_ * speed * engine::Time::deltaTime();
    // The position is put back on the limit before the turn, so the next step leads inward. A
    // walker left outside would turn round again on every frame. With a range of 3.6, a step to
    // 3.63 becomes 3.6 and the direction -1.
    if (std::fabs(p.x) > halfRange) {
      p.x = std::copysign(halfRange, p.x);
      direction_ = -direction_;
    }
    t.SetPosition(p);
    // Only the model turns; the object that carries it just slides along x.
    if (model) model->SetRotation(engine::math::LookRotation(Vector3(direction_, 0, 0)));
    if (controller) controller->SetAnimation(S::Move);
  }

 private:
  float direction_ = 1.0f;
};

// Counts the front row's badges up so that they pop.
class ShowcaseLevels : public engine::Behaviour {
 public:
  // These three lists run in parallel: entry i of each describes the same badge, so whoever adds a
  // badge must push to all three.
  std::vector<Ref<game::LevelUi>> badges;
  std::vector<Transform*> targets;
  std::vector<int> levels;
  float interval = 1.6f;

  // Relies on the lists being complete by now: the scene builder goes on filling them after it has
  // added this component, the walker's badge last.
  void Start() override {
    for (size_t i = 0; i < badges.size(); ++i) {
      if (badges[i]) badges[i]->Init(targets[i], levels[i]);
    }
  }
  void Update() override {
    elapsed_ += engine::Time::deltaTime();
    if (elapsed_ <= interval) return;
    elapsed_ = 0.0f;
    for (size_t i = 0; i < badges.size(); ++i) {
      // The step depends on the badge's place, so that they don't all change alike: 1, 2, 3, 1, 2,
      // 3. The walker's badge is entry 5 and goes 7, 10, 13.
      levels[i] += static_cast<int>(i % 3) + 1;
      // Levels wrap to 1 after 99: the boss's badge climbs from 50 in twos to 98, and 100 becomes
      // 1.
      if (levels[i] > 99) levels[i] = 1;
      if (badges[i]) badges[i]->ChangeLevel(levels[i]);
    }
  }

 private:
  float elapsed_ = 0.0f;
};

// Stands whole for a while, breaks, and stands again: the break replays by enabling the animator.
class ShowcaseWall : public engine::Behaviour {
 public:
  Ref<engine::Animator> animator;
  // Seconds of standing, then seconds given to the break, so one round takes 3 seconds.
  float whole = 1.2f;
  float breaking = 1.8f;

  void Start() override { Restart(); }
  void Update() override {
    if (!animator) return;
    elapsed_ += engine::Time::deltaTime();
    if (elapsed_ > whole) animator->speed(1.0f);
    // Comes after the speed has been set to 1, so that on the frame of the restart the freeze in
    // Restart has the last word.
    if (elapsed_ > whole + breaking) Restart();
  }

 private:
  void Restart() {
    elapsed_ = 0.0f;
    if (!animator) return;
    animator->SetEnabled(false);
    animator->SetEnabled(true);
    // Speed 0 holds the wall at the start of its break until `whole` seconds have passed and
    // Update lets it run.
    animator->speed(0.0f);
  }
  float elapsed_ = 0.0f;
};

// Hops and spins the dumbbells in turn.
class ShowcaseDumbbells : public engine::Behaviour {
 public:
  std::vector<Transform*> targets;

  void Update() override {
    time_ += engine::Time::deltaTime();
    for (size_t i = 0; i < targets.size(); ++i) {
      // Each dumbbell runs 0.4 s ahead of the one before it in a cycle of 2 seconds: dumbbell 1
      // starts a hop at 1.6 s, dumbbell 0 at 2.0 s.
      float phase = std::fmod(time_ + 0.4f * static_cast<float>(i), 2.0f);
      // Half a sine wave over the first 0.6 s, highest at 0.6 units when the phase is 0.3 s. It is
      // zero at both ends, so take-off and landing show no jump.
      float hop = phase < 0.6f ? std::sin(phase / 0.6f * 3.14159f) * 0.6f : 0.0f;
      targets[i]->SetLocalPosition({0, hop, 0});
      // One full turn per hop, so the fall back to 0 degrees on landing can't be seen.
      targets[i]->SetLocalEulerAngles({0, phase < 0.6f ? phase / 0.6f * 360.0f : 0.0f, 0});
    }
  }

 private:
  float time_ = 0.0f;
};

// A caption on the canvas that stays over a point of the world; with `screenX` at 0 or more it
// keeps that distance in screen pixels from the left edge and follows the point's height only.
class ShowcaseLabel : public engine::Behaviour {
 public:
  Ref<Transform> anchor;
  float screenX = -1.0f;
  void LateUpdate() override {
    engine::Camera* cam = engine::Camera::main();
    // Without a camera or an anchor the caption stays where it was last put.
    if (!cam || !anchor) return;
    Vector3 p = cam->WorldToScreenPoint(anchor->position());
    if (screenX >= 0.0f) p.x = screenX;
    // Screen pixels serve directly as the position of the canvas object.
    transform().SetPosition(p);
  }
};

engine::Text& AddLabel(Transform* canvas, Transform* anchor, const std::string& text, float size,
                       engine::TextAnchor align, const engine::Vector2& box,
                       float screenX = -1.0f) {
  GameObject& go = engine::CreateUIObject("Label " + text, canvas);
  // The cast holds only because CreateUIObject gives its objects a RectTransform; a plain object
  // must not be passed through here.
  auto& rect = static_cast<engine::RectTransform&>(go.transform());
  rect.sizeDelta = box;
  // Left-aligned text hangs from its left edge, so `screenX` is where the words begin; other text
  // is centred on its point.
  rect.pivot = {align == engine::TextAnchor::MiddleLeft ? 0.0f : 0.5f, 0.5f};
  auto& label = go.AddComponent<engine::Text>();
  label.text = text;
  label.fontSize = size;
  label.alignment = align;
  label.color = Color(1, 1, 1, 1);
  label.outlineColor = Color(0.08f, 0.1f, 0.2f, 1);
  label.outlineWidth = 4.0f;
  auto& follow = go.AddComponent<ShowcaseLabel>();
  follow.anchor = anchor;
  follow.screenX = screenX;
  return label;
}

// Makes an empty object to serve as a caption's anchor. The transform belongs to that object, so
// the caller doesn't free it.
Transform* Point(const char* name, const Vector3& p) {
  GameObject& go = GameObject::Create(name);
  go.transform().SetPosition(p);
  return &go.transform();
}

// Plays the clips in turn on every model, `slot` seconds each, and names the one playing.
class ShowcaseCycle : public engine::Behaviour {
 public:
  std::vector<Ref<game::AnimController>> controllers;
  Ref<engine::Text> caption;
  float slot = 3.0f;

  void Update() override {
    elapsed_ += engine::Time::deltaTime();
    // With 3 s slots, 7.5 s gives index 2, Attack_1; at 24 s all eight rows have played and the
    // index is 0 again. `slot` must stay above zero.
    int index = static_cast<int>(elapsed_ / slot) % kRowCount;
    // Without this the clip would be started anew on every frame. `shown_` begins at -1, so the
    // first frame counts as a change and starts Idle.
    if (index == shown_) return;
    shown_ = index;
    for (auto& c : controllers) {
      if (c) c->SetAnimation(kRows[index].state, false, true, 0.1f);
    }
    if (caption) caption->text = kRows[index].label;
  }

 private:
  float elapsed_ = 0.0f;
  int shown_ = -1;
};

// Player bodies come first, then the enemy, and any higher column gives the boss. `skins` must
// hold one material per player body followed by the enemy's; the boss takes none of them.
HumanoidModel BuildColumn(int column, Transform* parent,
                          const std::vector<std::shared_ptr<Material>>& skins) {
  if (column < kPlayerModelCount) return BuildPlayerModel(column, parent, skins[size_t(column)]);
  if (column == kPlayerModelCount) return BuildEnemyModel(parent, skins[size_t(column)]);
  return BuildBossModel(parent);
}

}  // namespace

// Places every model by its row and column, then adds the wall, the walker and the dumbbells.
// Behaviours are added first and given their references afterwards, so none of them may need its
// fields before Start.
void BuildShowcaseScene(engine::Runtime& rt) {
  (void)rt;
  const GameData& data = Data();
  auto param = PlayerParamAsset();

  GameObject& cam = GameObject::Create("Main Camera");
  cam.SetTag("MainCamera");
  cam.transform().SetPosition({0, 15.5f, -16.5f});
  cam.transform().LookAt(Vector3(0, 5.6f, 8.0f));
  auto& camera = cam.AddComponent<engine::Camera>();
  camera.fieldOfView = 52.0f;
  // The top row is about 33 units from the camera, so the fog leaves the whole stand clear.
  camera.fogStart = 60.0f;
  camera.fogEnd = 160.0f;

  GameObject& canvas = engine::CreateCanvas("ShowcaseUi");

  // The stand: one step per clip, rising away from the camera.
  auto stepLight = Material::Create(Color(0.93f, 0.95f, 0.99f), "StepLight");
  auto stepDark = Material::Create(Color(0.8f, 0.86f, 0.95f), "StepDark");
  GameObject& ground = GameObject::Create("Ground");
  ground.transform().SetLocalPosition({0, 0, 6});
  auto& groundRenderer = ground.AddComponent<engine::MeshRenderer>();
  groundRenderer.mesh = engine::Mesh::Plane(40, 60);
  groundRenderer.SetSharedMaterial(Material::Create(Color(0.72f, 0.86f, 0.7f), "Grass"));
  // Row 0 stands on the ground, so the boxes begin at 1, and the eighth carries the wall. Each is
  // as high as its top and centred at half of that, which brings its foot to the ground.
  for (int row = 1; row <= kRowCount; ++row) {
    float height = kStepHeight * static_cast<float>(row);
    GameObject& step = GameObject::Create("Step" + std::to_string(row));
    step.transform().SetPosition({0, height * 0.5f, kRowDepth * row});
    auto& r = step.AddComponent<engine::MeshRenderer>();
    r.mesh = engine::Mesh::Box({kStandWidth, height, kRowDepth});
    r.SetSharedMaterial(row % 2 ? stepDark : stepLight);
  }

  // Skins: the player's columns in the colours of levels 1, 10 and 30, a red enemy.
  std::vector<std::shared_ptr<Material>> skins;
  for (int level : {1, 10, 30})
    skins.push_back(Material::Create(param->GetColor(level), "PlayerBody"));
  // Entry 4 needs a palette of at least five colours; a shorter one gets the fixed colour instead.
  skins.push_back(Material::Create(
      data.gameParam.palette.size() > 4 ? data.gameParam.palette[4] : Color(0.22f, 0.45f, 0.95f),
      "EnemySkin"));

  auto& levels = GameObject::Create("Levels").AddComponent<ShowcaseLevels>();
  for (int row = 0; row < kRowCount; ++row) {
    const float y = kStepHeight * static_cast<float>(row);
    const float z = kRowDepth * static_cast<float>(row);
    for (int col = 0; col < 5; ++col) {
      HumanoidModel m = BuildColumn(col, nullptr, skins);
      float x = (static_cast<float>(col) - 2.0f) * kColumnSpacing + kColumnOffset;
      m.root->transform().SetPosition({x, y, z});
      m.root->transform().SetRotation(engine::math::LookRotation(Vector3(0, 0, -1)));
      auto& replay = m.root->AddComponent<ShowcaseReplay>();
      replay.controller = m.animController;
      replay.state = kRows[row].state;
      // STATE_NAMES is indexed by the enum's value, so the two must keep the same order.
      auto clip = HumanoidClip(game::AnimController::STATE_NAMES[size_t(kRows[row].state)]);
      // A clip that plays once gets 1.2 s of rest before its replay: one of 0.8 s restarts after 2
      // s. Looping and missing clips get 0 and are never restarted.
      replay.period = clip && !clip->loop ? clip->length + 1.2f : 0.0f;
      if (row == 0) {
        levels.badges.emplace_back(&BuildLevelBadge(&canvas.transform()));
        levels.targets.push_back(m.levelUiTarget);
        // Starting levels across the front row: 1, 13, 25, 15, 50.
        levels.levels.push_back(col < 3 ? 1 + col * 12 : (col == 3 ? 15 : 50));
      }
    }
    // The anchor only gives the caption its height, 0.9 above the step; the 14 pixels at the end
    // fix it to the left edge.
    AddLabel(&canvas.transform(), Point("RowLabel", {0, y + 0.9f, z}), kRows[row].label, 40.0f,
             engine::TextAnchor::MiddleLeft, {320, 60}, 14.0f);
  }
  for (int col = 0; col < 5; ++col) {
    float x = (static_cast<float>(col) - 2.0f) * kColumnSpacing + kColumnOffset;
    AddLabel(&canvas.transform(), Point("ColumnLabel", {x, 0.05f, -1.0f}), kColumns[col], 34.0f,
             engine::TextAnchor::MiddleCenter, {260, 50});
  }

  // The numbered wall on top of the stand.
  BreakWallModel wall = BuildBreakWall(nullptr);
  // The top of the last step is at y = 11.6; the wall stands 0.6 behind the middle of that step.
  wall.root->transform().SetPosition({0, kStepHeight * kRowCount, kRowDepth * kRowCount + 0.6f});
  wall.tensDigit->Index(1);
  wall.onesDigit->Index(1);
  wall.root->AddComponent<ShowcaseWall>().animator = wall.animator;

  // In front: a walker with its badge and a few dumbbells.
  GameObject& walker = GameObject::Create("Walker");
  walker.transform().SetPosition({0, 0, -2.6f});
  HumanoidModel walkerModel = BuildPlayerModel(1, &walker.transform(), skins[1]);
  auto& walk = walker.AddComponent<ShowcaseWalker>();
  walk.controller = walkerModel.animController;
  // The walker object carries the movement and its child model the facing, so the two never
  // overwrite each other.
  walk.model = &walkerModel.root->transform();
  levels.badges.emplace_back(&BuildLevelBadge(&canvas.transform(), "WalkerBadge"));
  levels.targets.push_back(walkerModel.levelUiTarget);
  levels.levels.push_back(7);

  auto dumbbellMaterial = Material::Create(param->GetColor(10), "Dumbbells");
  auto& hops = GameObject::Create("Dumbbells").AddComponent<ShowcaseDumbbells>();
  for (int i = 0; i < 3; ++i) {
    DumbbellModel d = BuildDumbbell(nullptr, dumbbellMaterial);
    d.root->transform().SetPosition({-2.0f + 2.0f * static_cast<float>(i), 0, -4.4f});
    // The hop is applied to the part inside the model, so the root keeps the place set above.
    hops.targets.push_back(d.animTarget);
  }
}

// Sets up the close-up view, where one ShowcaseCycle receives the controllers of all five models
// and so keeps them on the same clip.
void BuildShowcaseModelsScene(engine::Runtime& rt) {
  (void)rt;
  auto param = PlayerParamAsset();
  const GameData& data = Data();

  GameObject& cam = GameObject::Create("Main Camera");
  cam.SetTag("MainCamera");
  cam.transform().SetPosition({0, 4.6f, -8.8f});
  cam.transform().LookAt(Vector3(0, 1.75f, 1.6f));
  cam.AddComponent<engine::Camera>().fieldOfView = 50.0f;

  GameObject& ground = GameObject::Create("Ground");
  auto& groundRenderer = ground.AddComponent<engine::MeshRenderer>();
  groundRenderer.mesh = engine::Mesh::Plane(30, 30);
  groundRenderer.SetSharedMaterial(Material::Create(Color(0.72f, 0.86f, 0.7f), "Grass"));
  GameObject& step = GameObject::Create("Step");
  // One unit high and centred at 0.5, so its top is at y = 1, the height given to the two rear
  // places below.
  step.transform().SetPosition({0, 0.5f, 3.4f});
  auto& stepRenderer = step.AddComponent<engine::MeshRenderer>();
  stepRenderer.mesh = engine::Mesh::Box({7.0f, 1.0f, 3.0f});
  stepRenderer.SetSharedMaterial(Material::Create(Color(0.85f, 0.9f, 0.97f), "Step"));

  std::vector<std::shared_ptr<Material>> skins;
  for (int level : {1, 10, 30})
    skins.push_back(Material::Create(param->GetColor(level), "PlayerBody"));
  skins.push_back(Material::Create(
      data.gameParam.palette.size() > 4 ? data.gameParam.palette[4] : Color(0.22f, 0.45f, 0.95f),
      "EnemySkin"));

  // The player's three bodies in front, the enemy and the boss behind them on a step; all turned
  // a little so that punches and falls show from the side.
  const Vector3 places[] = {
      {-1.7f, 0, 0}, {0, 0, 0}, {1.7f, 0, 0}, {-1.3f, 1.0f, 3.4f}, {1.3f, 1.0f, 3.4f}};
  GameObject& canvas = engine::CreateCanvas("ShowcaseUi");
  auto& cycle = GameObject::Create("Cycle").AddComponent<ShowcaseCycle>();
  for (int col = 0; col < 5; ++col) {
    HumanoidModel m = BuildColumn(col, nullptr, skins);
    m.root->transform().SetPosition(places[col]);
    m.root->transform().SetRotation(engine::math::LookRotation(Vector3(-0.75f, 0, -1)));
    cycle.controllers.emplace_back(m.animController);
    AddLabel(&canvas.transform(), Point("ColumnLabel", places[col] + Vector3(0, 0, -0.8f)),
             kColumns[col], 40.0f, engine::TextAnchor::MiddleCenter, {300, 60});
  }
  GameObject& title = engine::CreateUIObject("Clip", &canvas.transform());
  auto& rect = static_cast<engine::RectTransform&>(title.transform());
  // Anchored to the middle of the top edge, so the offset below counts down from there at any
  // screen size.
  rect.SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
  rect.sizeDelta = {900, 140};
  rect.anchoredPosition = {0, -160};
  auto& caption = title.AddComponent<engine::Text>();
  caption.fontSize = 110.0f;
  caption.color = Color(1, 1, 1, 1);
  caption.outlineColor = Color(0.08f, 0.1f, 0.2f, 1);
  caption.outlineWidth = 6.0f;
  // The cycle was created before its caption, and its Update skips the text while this is unset.
  cycle.caption = &caption;
}

void RegisterShowcase(engine::Runtime& rt) {
  rt.RegisterScene(kShowcaseScene, BuildShowcaseScene);
  rt.RegisterScene(kShowcaseModelsScene, BuildShowcaseModelsScene);
  rt.RegisterScene(kShowcaseFieldsScene, BuildShowcaseFieldsScene);
}

}  // namespace content
