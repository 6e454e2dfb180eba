#include "content/stage/scenery_props.h"

#include <cmath>
#include <string_view>
#include <vector>

#include "engine/physics/rigidbody.h"
#include "game/stage/scenery.h"

namespace content {

using namespace engine;

namespace {

// The hands' meshes below `t`, depth first, left and right apart: one walk of the body.
void FindHands(Transform& t, std::vector<Transform*>& left, std::vector<Transform*>& right) {
  constexpr std::string_view kLeft = "HandLMesh", kRight = "HandRMesh";
  const std::string_view name = t.gameObject().name();
  if (name.size() == kLeft.size()) {  // the two names are as long
    if (name == kLeft) left.push_back(&t);
    if (name == kRight) right.push_back(&t);
  }
  for (Transform* child : t.children()) FindHands(*child, left, right);
}

// Segments of two colours around the ball's upright axis, so its roll shows. Painted when first
// drawn.
std::shared_ptr<Texture2D> BallTexture() {
  static const auto tex = [] {
    auto t = Texture2D::Painted(64, 8, [](Texture2D& p) {
      const Color colours[] = {Color(0.95f, 0.25f, 0.25f), Color(1, 1, 1),
                               Color(0.25f, 0.5f, 0.95f),  Color(1, 1, 1),
                               Color(1.0f, 0.8f, 0.2f),    Color(1, 1, 1)};
      for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 64; ++x) p.SetPixel(x, y, colours[(x * 6) / 64]);
      }
    });
    t->filter = TextureFilter::Nearest;
    return t;
  }();
  return tex;
}

}  // namespace

void TileSurface(MeshRenderer& renderer, float tileSize) {
  auto& tiling = renderer.gameObject().AddComponent<game::TillingMaterial>();
  tiling.m_meshRenderer = &renderer;
  tiling.m_tileSize = tileSize;
}

void AddBigFists(const HumanoidModel& model, float factor) {
  if (!model.root) return;
  // Every left hand, then every right one.
  std::vector<Transform*> hands, right;
  FindHands(model.root->transform(), hands, right);
  hands.insert(hands.end(), right.begin(), right.end());
  if (hands.empty()) return;
  auto& scaler = model.root->AddComponent<game::PartsScaler>();
  for (Transform* hand : hands) scaler.m_scalers.push_back({hand, 1.0f});
  scaler.m_scale = factor;
}

void BuildWallToys(const CourseData::Ground& ground, float railWidth, float railHeight) {
  const float wallX = (ground.width + railWidth) * 0.5f;

  // The ball rolls along the top of the left wall.
  constexpr float kBallRadius = 0.24f;
  GameObject& ball = GameObject::Create("WallBall");
  ball.transform().SetPosition({-wallX, railHeight + kBallRadius, 9.0f});
  auto& ballBody = ball.AddComponent<Rigidbody>();
  ballBody.SetConstraints(RigidbodyConstraints::FreezePositionY |
                          RigidbodyConstraints::FreezeRotation);
  GameObject& ballVisual = GameObject::Create("Visual", &ball.transform());
  auto& ballRenderer = ballVisual.AddComponent<MeshRenderer>();
  static const auto ballMesh = Mesh::Sphere(kBallRadius, 18, 10);
  ballRenderer.mesh = ballMesh;
  auto ballMaterial = Material::Create(Color::White(), "WallBall");
  ballMaterial->mainTexture = BallTexture();
  ballRenderer.SetSharedMaterial(ballMaterial);
  ballRenderer.castShadow = true;
  ballRenderer.shadowRadius = kBallRadius;
  auto& sphere = ball.AddComponent<game::Sphere>();
  sphere.m_Velo = 2.5f;
  sphere.m_rigid = &ballBody;
  auto& roll = ball.AddComponent<RollWithTravel>();
  roll.visual = &ballVisual.transform();
  roll.radius = kBallRadius;

  // Skittles stand on the right wall, held upright until P sets them free.
  GameObject& row = GameObject::Create("WallSkittles");
  auto& record = row.AddComponent<game::Record>();
  const auto red = Material::Create(Color(0.92f, 0.28f, 0.24f), "Skittle");
  const auto white = Material::Create(Color(0.96f, 0.96f, 0.94f), "Skittle");
  constexpr float kHeight = 0.62f;
  static const auto skittleMesh = Mesh::Cylinder(0.12f, kHeight, 12);
  for (int i = 0; i < 5; ++i) {
    GameObject& skittle = GameObject::Create("Skittle" + std::to_string(i), &row.transform());
    skittle.transform().SetPosition({wallX, railHeight, 4.0f + 2.2f * float(i)});
    auto& body = skittle.AddComponent<Rigidbody>();
    body.SetConstraints(RigidbodyConstraints::FreezeAll);
    GameObject& visual = GameObject::Create("Visual", &skittle.transform());
    visual.transform().SetLocalPosition({0, kHeight * 0.5f, 0});
    auto& r = visual.AddComponent<MeshRenderer>();
    r.mesh = skittleMesh;
    r.SetSharedMaterial(i % 2 ? white : red);
    auto& tip = skittle.AddComponent<TipOverWhenFreed>();
    tip.body = &body;
    record.m_list.emplace_back(&body);
  }
}

void TipOverWhenFreed::Update() {
  if (t_ >= 1.0f) return;
  if (t_ < 0.0f) {
    const Rigidbody* b = body.get();
    if (!b || HasAll(b->constraints(), RigidbodyConstraints::FreezeRotationZ)) return;
    upright_ = transform().rotation();
    t_ = 0.0f;
  }
  t_ = std::min(1.0f, t_ + Time::deltaTime() / std::max(duration, 0.01f));
  // About the base, faster as it goes, toward the outside of the course: a turn about +z takes
  // the top toward -x, so toward +x is the other way round.
  const float angle = (side > 0.0f ? -90.0f : 90.0f) * t_ * t_;
  transform().SetRotation(math::AngleAxis(angle, {0, 0, 1}) * upright_);
}

void RollWithTravel::Start() { last_ = transform().position(); }

void RollWithTravel::LateUpdate() {
  Transform* v = visual.get();
  if (!v || radius <= 0.0f) return;
  const Vector3 now = transform().position();
  const float travel = now.z - last_.z;
  last_ = now;
  if (travel == 0.0f) return;
  const float degrees = travel / radius * (180.0f / 3.14159265f);
  v->SetLocalRotation(math::AngleAxis(degrees, {1, 0, 0}) * v->localRotation());
}

}  // namespace content
