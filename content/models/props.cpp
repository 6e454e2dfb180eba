/*
 * Builds the dumbbell and the breakable wall from primitive meshes, and bakes the wall's collapse
 * into a clip. The wall is a grid of blocks; BuildBreakWall names and places them with PieceName
 * and PieceCentre, and BreakClip uses the same two functions, so its tracks match the blocks.
 * Meshes and the controller are made once and shared, while each call builds its own objects and
 * hands back pointers into them.
 */
#include "content/models/props.h"

#include <cmath>
#include <string>

#include "content/models/digit_sprites.h"
#include "content/models/mesh_builder.h"

namespace content {

using engine::AnimationClip;
using engine::AnimatorController;
using engine::Color;
using engine::GameObject;
using engine::Material;
using engine::Mesh;
using engine::MeshRenderer;
using engine::Quaternion;
using engine::Vector3;

namespace {

constexpr int kWallColumns = 4;
constexpr int kWallRows = 3;
constexpr float kWallGap = 0.05f;
constexpr float kDigitScale = 1.3f;

// Along x: a loft is built along y and laid down.
const Quaternion kAlongX = engine::math::Euler(0, 0, -90);

struct DumbbellMeshes {
  std::shared_ptr<Mesh> weights;
  std::shared_ptr<Mesh> bar;
};

const DumbbellMeshes& DumbbellParts() {
  static const DumbbellMeshes meshes = [] {
    DumbbellMeshes m;
    MeshBuilder weights;
    for (float side : {-1.0f, 1.0f}) {
      // A hexagonal plate with a smaller collar inside it.
      weights.Add(Loft({{-0.07f, 0.21f, 0.21f}, {0.07f, 0.21f, 0.21f}}, 6), {side * 0.28f, 0, 0},
                  kAlongX);
      // The collar spans 0.14 to 0.22 from the middle and the plate 0.21 to 0.35, so they overlap
      // slightly and leave no gap.
      weights.Add(Loft({{-0.04f, 0.14f, 0.14f}, {0.04f, 0.14f, 0.14f}}, 6), {side * 0.18f, 0, 0},
                  kAlongX);
    }
    m.weights = weights.Build("DumbbellWeights");
    MeshBuilder bar;
    bar.Add(Loft({{-0.44f, 0.045f, 0.045f}, {0.44f, 0.045f, 0.045f}}, 8), {0, 0, 0}, kAlongX);
    m.bar = bar.Build("DumbbellBar");
    return m;
  }();
  return meshes;
}

// The middle of a grid cell, with x centred on the wall and y counted from the ground: the four
// columns lie at -3/8, -1/8, 1/8 and 3/8 of the width.
Vector3 PieceCentre(int column, int row) {
  return {-kWallWidth * 0.5f + (column + 0.5f) * kWallWidth / kWallColumns,
          (row + 0.5f) * kWallHeight / kWallRows, 0.0f};
}

// Row first, then column: column 2 of row 1 is "Piece12". Both must stay below 10 for the names to
// be unambiguous.
std::string PieceName(int column, int row) {
  return "Piece" + std::to_string(row) + std::to_string(column);
}

// A small fixed hash so every wall breaks the same way.
float Jitter(int i, int salt) {
  // The products are signed ints, so `i` has to stay below 30 to avoid overflow; the wall's blocks
  // go up to 11. `salt` gives one block several unrelated values.
  uint32_t h = static_cast<uint32_t>(i * 73856093) ^ static_cast<uint32_t>(salt * 19349663);
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return static_cast<float>(h & 0xffff) / 65535.0f * 2.0f - 1.0f;  // -1 .. 1
}

// Works out each block's flight in advance and stores it as 15 keys, one every 0.1 s up to the
// clip's 1.4 s.
std::shared_ptr<AnimationClip> BreakClip() {
  auto clip = std::make_shared<AnimationClip>("Break", 1.4f, false);
  const float g = 9.8f;
  const float half = kWallHeight / kWallRows * 0.5f;
  for (int row = 0; row < kWallRows; ++row) {
    for (int col = 0; col < kWallColumns; ++col) {
      const int i = row * kWallColumns + col;
      Vector3 c = PieceCentre(col, row);
      // Away from the blow (+z), out from the middle, up more for the higher blocks.
      Vector3 v(c.x / (kWallWidth * 0.5f) * 2.6f + Jitter(i, 1) * 0.6f,
                2.2f + row * 1.3f + Jitter(i, 2) * 0.8f, 6.5f + Jitter(i, 3) * 2.0f);
      Vector3 spin(Jitter(i, 4) * 420.0f + 240.0f, Jitter(i, 5) * 300.0f, Jitter(i, 6) * 360.0f);
      auto& track = clip->Track(PieceName(col, row));
      track.interpolation = engine::KeyInterpolation::Linear;
      for (int k = 0; k <= 14; ++k) {
        float t = k * 0.1f;
        // The offset from where the block started, by thrown motion: v * t less half of g * t
        // squared.
        Vector3 p = v * t + Vector3(0, -0.5f * g * t * t, 0);
        // Blocks come to rest on the ground instead of sinking through it.
        p.y = std::max(p.y, half * 0.5f - c.y);
        track.Pos(t, p);
        track.Rot(t, spin * t);
        // Full size until 0.9 s, then shrinking to nothing at 1.4 s: at 1.2 s the scale is 1 - 0.3
        // / 0.5 = 0.4.
        float s = t < 0.9f ? 1.0f : std::max(0.0f, 1.0f - (t - 0.9f) / 0.5f);
        track.Scale(t, Vector3(s));
      }
    }
  }
  return clip;
}

}  // namespace

DumbbellModel BuildDumbbell(engine::Transform* parent, std::shared_ptr<Material> material) {
  static const std::shared_ptr<Material> steel = [] {
    auto m = Material::Create(Color(0.55f, 0.58f, 0.62f), "DumbbellBar");
    m->rim = 0.6f;
    return m;
  }();
  DumbbellModel model;
  GameObject& root = GameObject::Create("Dumbbell", parent);
  // The hop moves this one from the ground up and back, so the lift above the ground lives below
  // it.
  GameObject& hop = GameObject::Create("Hop", &root.transform());
  GameObject& visual = GameObject::Create("Visual", &hop.transform());
  // The plates have a radius of 0.21, so this holds them just clear of the ground.
  visual.transform().SetLocalPosition({0, 0.22f, 0});
  GameObject& weights = GameObject::Create("Weights", &visual.transform());
  auto& wr = weights.AddComponent<MeshRenderer>();
  wr.mesh = DumbbellParts().weights;
  wr.SetSharedMaterial(std::move(material));
  wr.castShadow = true;
  wr.shadowRadius = 0.4f;
  GameObject& bar = GameObject::Create("Bar", &visual.transform());
  auto& br = bar.AddComponent<MeshRenderer>();
  br.mesh = DumbbellParts().bar;
  br.SetSharedMaterial(steel);
  model.root = &root;
  // Animation goes to the hop object, which leaves the root's own position to whoever placed the
  // dumbbell.
  model.animTarget = &hop.transform();
  model.renderer = &wr;
  return model;
}

std::shared_ptr<const AnimatorController> WallController() {
  static const auto controller = [] {
    auto c = std::make_shared<AnimatorController>();
    c->name = "BreakWall";
    c->AddState("Break", BreakClip());
    return std::shared_ptr<const AnimatorController>(c);
  }();
  return controller;
}

BreakWallModel BuildBreakWall(engine::Transform* parent) {
  static const std::shared_ptr<Mesh> block = Mesh::Box(
      {kWallWidth / kWallColumns - kWallGap, kWallHeight / kWallRows - kWallGap, kWallThickness});
  static const std::shared_ptr<Mesh> strip = Mesh::Box({0.7f, 0.04f, 3.0f});
  auto light = Material::Create(Color(0.86f, 0.93f, 1.0f), "WallLight");
  auto dark = Material::Create(Color(0.66f, 0.8f, 0.97f), "WallDark");
  auto stripMaterial = Material::Create(Color(1.0f, 0.84f, 0.3f), "WallStrip");

  BreakWallModel model;
  GameObject& root = GameObject::Create("BreakWall", parent);
  model.root = &root;
  // Filled by the loop below with the two inner blocks of the middle row. makeDigit dereferences
  // them, so a grid without columns 1 and 2 in row 1 would leave a null here.
  engine::Transform* digitBlock[2] = {nullptr, nullptr};
  for (int row = 0; row < kWallRows; ++row) {
    for (int col = 0; col < kWallColumns; ++col) {
      GameObject& piece = GameObject::Create(PieceName(col, row), &root.transform());
      piece.transform().SetLocalPosition(PieceCentre(col, row));
      auto& r = piece.AddComponent<MeshRenderer>();
      r.mesh = block;
      r.SetSharedMaterial(((row + col) % 2 == 0) ? light : dark);
      if (row == 1 && (col == 1 || col == 2)) digitBlock[col - 1] = &piece.transform();
    }
  }

  auto digits = DigitSpriteList();
  auto makeDigit = [&](const char* name, engine::Transform* onBlock, float x) {
    GameObject& go = GameObject::Create(name, onBlock);
    // The wanted point in the wall's space less the block's position gives the digit's place on
    // the block, 0.02 in front of its face. As a child of the block, the digit flies off with it.
    Vector3 local =
        Vector3(x, kWallHeight * 0.5f, -kWallThickness * 0.5f - 0.02f) - onBlock->localPosition();
    go.transform().SetLocalPosition(local);
    go.transform().SetLocalScale(Vector3(kDigitScale));
    auto& sr = go.AddComponent<engine::SpriteRenderer>();
    auto& display = go.AddComponent<game::SpriteListDisplay>();
    display.m_spriteRenderer = &sr;
    display.m_spriteList = digits;
    display.m_index = 0;
    return &display;
  };
  model.tensDigit = makeDigit("TensDigit", digitBlock[0], -0.5f);
  model.onesDigit = makeDigit("OnesDigit", digitBlock[1], 0.5f);

  GameObject& last = GameObject::Create("ToNextWall", &root.transform());
  // Half of the strip's length of 3 is 1.5, so it begins right at the wall's back face. It is not
  // one of the named pieces, so the break clip does not move it.
  last.transform().SetLocalPosition({0, 0.02f, kWallThickness * 0.5f + 1.5f});
  auto& lr = last.AddComponent<MeshRenderer>();
  lr.mesh = strip;
  lr.SetSharedMaterial(stripMaterial);
  model.lastWall = &last;

  auto& animator = root.AddComponent<engine::Animator>();
  // The controller's only state is the break itself, so the animator is left off and the caller
  // gets it through the model.
  animator.SetEnabled(false);
  animator.SetController(WallController());
  model.animator = &animator;
  return model;
}

}  // namespace content
