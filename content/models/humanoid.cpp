/*
 * Builds a character as a tree of bone objects with rigid meshes hung on them, so a pose comes
 * from moving bones and no vertex is skinned. BuildHumanoid asks BodyFor for the body of a mesh
 * key; BodyFor gets the bones from Skeleton and the meshes from MakeParts and keeps both in a
 * cache that lasts as long as the program. BuildHumanoid then creates fresh objects for each
 * model, pairs the shared meshes with that model's own materials, and adds the badge target, the
 * animator and its controller.
 */
#include "content/models/humanoid.h"

#include <cstring>
#include <map>
#include <stdexcept>
#include <vector>

#include "content/models/humanoid_clips.h"
#include "content/models/mesh_builder.h"

namespace content {

using engine::GameObject;
using engine::Material;
using engine::Mesh;
using engine::MeshRenderer;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

namespace {

// The order must match the `slots` array in BuildHumanoid, which is indexed by these values.
// kSlotCount stays last because it sizes that array.
enum Slot { kSkin, kTrunks, kShoes, kDetail, kAccent, kGlow, kMetal, kSlotCount };

// A mesh and where it belongs, with no material: it names a slot, and each model fills that slot
// from its own look. This is what lets differently coloured models share it.
struct PartMesh {
  std::string bone;
  Slot slot;
  std::shared_ptr<Mesh> mesh;
  std::string objectName;  // the bone's name and "Mesh"
  int boneIndex = 0;       // in the skeleton it is placed on
};

struct BoneSpec {
  std::string name;
  std::string parent;  // empty: the model's root
  Vector3 position;
  Quaternion rotation{1, 0, 0, 0};
  int parentIndex = -1;  // the parent's place in the skeleton; -1 for the model's root
};

// Sizes the fixed array of transforms in BuildHumanoid. The skeleton now has 5 bones in the middle
// and 7 on each side, 19 in all; BodyFor throws if it outgrows the limit.
constexpr size_t kMaxBones = 32;

// A linear search by name, used only while a body is worked out; building a model uses the stored
// indices. An unknown name throws, so a misspelt bone fails at once instead of hanging a part in
// the wrong place.
int BoneIndex(const std::vector<BoneSpec>& bones, const std::string& name) {
  for (size_t i = 0; i < bones.size(); ++i) {
    if (bones[i].name == name) return static_cast<int>(i);
  }
  throw std::out_of_range("no bone '" + name + "' in the humanoid's skeleton");
}

// Height of the foot bone above the ground in the rest pose. The 0.05 is the drop from hips to
// thighs in Skeleton and must change with it. The defaults give 0.95 - 0.05 - 0.42 - 0.40 = 0.08.
float AnkleHeight(const BodyShape& s) { return s.hipHeight - 0.05f - s.thighLength - s.shinLength; }

// Lists every parent before its children, which BuildHumanoid relies on when it looks up a
// parent's transform. Positions are relative to the parent bone.
std::vector<BoneSpec> Skeleton(const BodyShape& s) {
  std::vector<BoneSpec> b = {
      {"Hips", "", {0, s.hipHeight, 0}},         {"Spine", "Hips", {0, s.spineLength, 0}},
      {"Chest", "Spine", {0, s.waistLength, 0}}, {"Neck", "Chest", {0, s.chestLength, 0}},
      {"Head", "Neck", {0, s.neckLength, 0}},
  };
  for (int side = 0; side < 2; ++side) {
    const std::string k = side == 0 ? "L" : "R";
    const float x = side == 0 ? -1.0f : 1.0f;
    // The shoulder carries the resting spread and the upper arm below it starts unrotated, so a
    // rotation on the upper arm adds to the spread. The sign follows the side: a spread of 10
    // gives -10 degrees on the left and +10 on the right, both outwards.
    b.push_back({"Shoulder" + k,
                 "Chest",
                 {x * s.shoulderX, s.shoulderY, 0},
                 engine::math::Euler(0, 0, x * s.armSpread)});
    b.push_back({"UpperArm" + k, "Shoulder" + k, {0, 0, 0}});
    b.push_back({"Forearm" + k, "UpperArm" + k, {0, -s.upperArmLength, 0}});
    b.push_back({"Hand" + k, "Forearm" + k, {0, -s.forearmLength, 0}});
    b.push_back({"Thigh" + k, "Hips", {x * s.hipX, -0.05f, 0}});
    b.push_back({"Shin" + k, "Thigh" + k, {0, -s.thighLength, 0}});
    b.push_back({"Foot" + k, "Shin" + k, {0, -s.shinLength, 0}});
  }
  for (BoneSpec& bone : b) {
    if (!bone.parent.empty()) bone.parentIndex = BoneIndex(b, bone.parent);
  }
  return b;
}

Quaternion RotZ(float degrees) { return engine::math::Euler(0, 0, degrees); }

// The meshes of every part, grouped per bone and material.
std::vector<PartMesh> MakeParts(const BodyShape& s, const BodyLook& look) {
  // Pieces with the same bone and slot collect in one builder and become one mesh, so a character
  // needs one renderer per pair rather than one per piece. `at` creates the builder on first use.
  std::map<std::pair<std::string, int>, MeshBuilder> parts;
  auto at = [&](const std::string& bone, Slot slot) -> MeshBuilder& { return parts[{bone, slot}]; };

  // Pelvis in trunks, with a belt.
  at("Hips", kTrunks)
      .Add(Loft({{-0.10f, s.pelvisRx * 0.88f, s.pelvisRz * 0.92f},
                 {-0.03f, s.pelvisRx, s.pelvisRz},
                 {0.05f, s.waistRx * 1.04f, s.waistRz * 1.05f},
                 {s.spineLength + 0.03f, s.waistRx * 1.01f, s.waistRz * 1.02f}},
                10));
  if (look.belt) {
    at("Hips", kMetal)
        .Add(Loft({{s.spineLength - 0.035f, s.waistRx * 1.1f, s.waistRz * 1.12f},
                   {s.spineLength + 0.03f, s.waistRx * 1.1f, s.waistRz * 1.12f}},
                  10))
        .Add(Mesh::Box({0.09f, 0.075f, 0.03f}), {0, s.spineLength, s.waistRz * 1.12f});
  }

  // Belly and chest.
  at("Spine", kSkin)
      .Add(Loft({{-0.02f, s.waistRx, s.waistRz},
                 {s.waistLength * 0.5f, s.waistRx * 0.98f, s.waistRz},
                 {s.waistLength + 0.03f, s.chestRx * 0.86f, s.chestRz * 0.95f}},
                10));
  // Three rows of two blocks, spaced by their own size. With absR 0.034 the rows sit at 0.07, 0.13
  // and 0.19, just below the chest bone at 0.20; a much larger absR would push the top row into
  // the chest.
  if (s.absR > 0.0f) {
    for (int row = 0; row < 3; ++row) {
      for (float x : {-1.0f, 1.0f}) {
        at("Spine", kSkin)
            .Add(Ellipsoid({s.absR, s.absR * 0.8f, s.absR * 0.3f}, 8, 4),
                 {x * s.absR * 1.05f, 0.07f + row * s.absR * 1.75f, s.waistRz * 0.93f});
      }
    }
  }
  // The chest's lowest ring has the radii of the belly's top ring and starts 0.02 below the chest
  // bone, while the belly ends 0.03 above it. This overlap hides the seam when the chest turns, so
  // change both ends together.
  const float cl = s.chestLength;
  at("Chest", kSkin)
      .Add(Loft({{-0.02f, s.chestRx * 0.86f, s.chestRz * 0.95f},
                 {cl * 0.45f, s.chestRx, s.chestRz, 0.01f},
                 {cl * 0.78f, s.chestRx * 1.02f, s.chestRz * 0.96f},
                 {cl * 0.98f, s.chestRx * 0.62f, s.chestRz * 0.72f},
                 {cl + 0.02f, s.neckR * 1.25f, s.neckR * 1.15f}},
                10));
  if (s.pecR > 0.0f) {
    for (float x : {-1.0f, 1.0f}) {
      at("Chest", kSkin)
          .Add(Ellipsoid({s.pecR * 1.25f, s.pecR * 0.8f, s.pecR * 0.42f}, 10, 5),
               {x * s.chestRx * 0.44f, cl * 0.64f, s.chestRz * 0.86f});
    }
  }
  // The tilt is mirrored with x, so each piece slopes down from the neck towards its shoulder.
  if (s.trapR > 0.0f) {
    for (float x : {-1.0f, 1.0f}) {
      at("Chest", kSkin)
          .Add(Ellipsoid({s.shoulderX * 0.42f, s.trapR, s.chestRz * 0.55f}, 8, 5),
               {x * s.shoulderX * 0.45f, cl * 0.93f, -0.01f}, RotZ(-x * 22.0f));
    }
  }

  // Neck and head.
  at("Neck", kSkin)
      .Add(Loft(
          {{-0.03f, s.neckR * 1.08f, s.neckR * 1.05f}, {s.neckLength + 0.04f, s.neckR, s.neckR}},
          8));
  const float h = s.headR;
  at("Head", kSkin)
      .Add(Ellipsoid({h * 0.9f, h, h * 0.95f}, 12, 8), {0, h * 0.9f, 0})
      .Add(Ellipsoid({h * 0.14f, h * 0.16f, h * 0.14f}, 6, 4), {0, h * 0.78f, h * 0.93f});
  // Without a glow material the eyes share the detail slot, and so one mesh, with any brows and
  // hair. The choice is baked into the cached mesh, so looks with and without glow need different
  // mesh keys.
  at("Head", look.glow ? kGlow : kDetail)
      .Add(Ellipsoid({h * 0.13f, h * 0.17f, h * 0.08f}, 6, 4), {-h * 0.36f, h * 0.98f, h * 0.84f})
      .Add(Ellipsoid({h * 0.13f, h * 0.17f, h * 0.08f}, 6, 4), {h * 0.36f, h * 0.98f, h * 0.84f});
  // Turning by x * 20 degrees lifts the outer ends and lowers the inner ones, which gives the
  // angry look.
  if (look.brows) {
    for (float x : {-1.0f, 1.0f}) {
      at("Head", kDetail)
          .Add(Mesh::Box({h * 0.42f, h * 0.09f, h * 0.1f}), {x * h * 0.35f, h * 1.2f, h * 0.84f},
               RotZ(x * 20.0f));
    }
  }
  if (look.hair) {
    at("Head", kDetail)
        .Add(Ellipsoid({h * 0.96f, h * 0.62f, h * 0.98f}, 12, 6), {0, h * 1.28f, -h * 0.1f})
        .Add(Ellipsoid({h * 0.55f, h * 0.3f, h * 0.4f}, 8, 4), {h * 0.15f, h * 1.55f, h * 0.45f},
             RotZ(-15.0f));
  }
  // The headband, horns, wristbands and shoulder pads are left out when there is no accent
  // material, even if their switch is on. The belt depends on its switch alone.
  if (look.headband && look.accent) {
    at("Head", kAccent)
        .Add(Loft({{h * 1.12f, h * 0.93f, h * 0.99f}, {h * 1.32f, h * 0.9f, h * 0.96f}}, 12))
        .Add(Ellipsoid({h * 0.12f, h * 0.25f, h * 0.06f}, 6, 4), {0, h * 0.95f, -h * 0.98f},
             engine::math::Euler(20, 0, 0));
  }
  if (look.horns && look.accent) {
    for (float x : {-1.0f, 1.0f}) {
      at("Head", kAccent)
          .Add(Cone(h * 0.24f, h * 0.95f, 8), {x * h * 0.55f, h * 1.45f, 0.0f}, RotZ(-x * 32.0f));
    }
  }

  // Arms.
  for (int side = 0; side < 2; ++side) {
    const std::string k = side == 0 ? "L" : "R";
    const float x = side == 0 ? -1.0f : 1.0f;
    at("UpperArm" + k, kSkin)
        .Add(Loft({{0.03f, s.upperArmR, s.upperArmR},
                   {-s.upperArmLength * 0.45f, s.bicepR, s.bicepR, (s.bicepR - s.upperArmR) * 0.5f},
                   {-s.upperArmLength, s.forearmR * 1.05f, s.forearmR * 1.05f}},
                  8))
        .Add(Ellipsoid({s.deltoidR, s.deltoidR * 1.08f, s.deltoidR * 0.95f}, 8, 6),
             {x * 0.012f, -0.025f, 0});
    // The pads go in the metal slot and their spikes in the accent slot, but both hang on the
    // upper arm, so they move with a raised arm.
    if (look.shoulderPads && look.accent) {
      const float d = s.deltoidR;
      at("UpperArm" + k, kMetal)
          .Add(Ellipsoid({d * 1.45f, d * 0.85f, d * 1.35f}, 10, 5), {x * d * 0.25f, d * 0.25f, 0});
      for (float z : {-0.5f, 0.5f}) {
        at("UpperArm" + k, kAccent)
            .Add(Cone(d * 0.28f, d * 0.9f, 6), {x * d * 0.45f, d * 0.9f, z * d}, RotZ(-x * 25.0f));
      }
    }
    // Joint caps: a bent elbow or knee shows no gap between its two parts.
    at("Forearm" + k, kSkin).Add(Ellipsoid(Vector3(s.forearmR * 1.07f), 8, 5));
    at("Shin" + k, kSkin).Add(Ellipsoid(Vector3(s.kneeR * 1.06f), 8, 5));
    at("Forearm" + k, kSkin)
        .Add(Loft({{0.02f, s.forearmR * 1.05f, s.forearmR * 1.05f},
                   {-s.forearmLength * 0.3f, s.forearmR * 1.12f, s.forearmR * 1.08f},
                   {-s.forearmLength, s.wristR, s.wristR}},
                  8));
    if (look.wristbands && look.accent) {
      at("Forearm" + k, kAccent)
          .Add(Loft({{-s.forearmLength * 0.98f, s.wristR * 1.3f, s.wristR * 1.3f},
                     {-s.forearmLength * 0.72f, s.forearmR * 1.2f, s.forearmR * 1.2f}},
                    8));
    }
    at("Hand" + k, kSkin)
        .Add(Ellipsoid({s.handR * 0.85f, s.handR, s.handR * 0.95f}, 8, 6),
             {0, -s.handR * 0.8f, 0.005f});

    // Legs.
    at("Thigh" + k, kSkin)
        .Add(Loft({{0.04f, s.thighR * 1.05f, s.thighR * 1.05f},
                   {-s.thighLength * 0.4f, s.thighR, s.thighR, 0.005f},
                   {-s.thighLength, s.kneeR, s.kneeR}},
                  8));
    at("Thigh" + k, kTrunks)
        .Add(Loft({{0.07f, s.thighR * 1.2f, s.thighR * 1.2f},
                   {-s.thighLength * 0.33f, s.thighR * 1.14f, s.thighR * 1.14f}},
                  10));
    at("Shin" + k, kSkin)
        .Add(Loft({{0.03f, s.kneeR, s.kneeR},
                   {-s.shinLength * 0.3f, s.calfR, s.calfR, -s.calfR * 0.3f},
                   {-s.shinLength, s.ankleR, s.ankleR}},
                  8));
    const float ankle = AnkleHeight(s);
    // The shoe reaches from the ground to 0.02 above the ankle joint, and is at least 0.07 high.
    // With the default ankle of 0.08 it is 0.10 high and centred at -0.03, so its sole lies at
    // -0.08, exactly on the ground.
    const float shoeH = std::max(0.07f, ankle + 0.02f);
    at("Foot" + k, kShoes)
        .Add(Mesh::Box({s.footWidth, shoeH, s.footLength}),
             {0, -ankle + shoeH * 0.5f, s.footLength * 0.28f})
        .Add(Ellipsoid({s.footWidth * 0.5f, shoeH * 0.5f, s.footWidth * 0.6f}, 8, 4),
             {0, -ankle + shoeH * 0.5f, s.footLength * 0.78f});
  }

  std::vector<PartMesh> out;
  // The map's order makes the part list the same on every run. boneIndex is still 0 here; BodyFor
  // sets it once the skeleton is known.
  for (auto& [key, builder] : parts) {
    if (builder.empty()) continue;
    out.push_back({key.first, static_cast<Slot>(key.second),
                   builder.Build(key.first + "/" + std::to_string(key.second)),
                   key.first + "Mesh"});
  }
  return out;
}

// What a body of one mesh key is made of, worked out once: its skeleton, with each bone's parent
// as an index, and its parts, each with the index of the bone it hangs on. The parts are kept
// for the key's first shape, as the meshes always were; the skeleton follows the shape asked for,
// and is worked out again whenever a shape differs (to the bit) from the one it was made for.
struct Body {
  BodyShape shape;
  std::vector<BoneSpec> bones;
  std::vector<PartMesh> parts;
};

// The look and the part shapes count only on the first call for a key; later calls get the same
// parts whatever they pass. The returned reference stays valid because map nodes don't move, but a
// later call with another shape under the same key rewrites its bones, so use it before asking
// again.
const Body& BodyFor(const std::string& key, const BodyShape& s, const BodyLook& look) {
  static std::map<std::string, Body> cache;
  auto it = cache.find(key);
  const bool made = it == cache.end();
  if (made) it = cache.emplace(key, Body{s, {}, MakeParts(s, look)}).first;
  Body& body = it->second;
  // `made` is needed because a new entry already holds this shape and would compare equal, leaving
  // its skeleton empty. Comparing bytes works while BodyShape holds nothing but floats; a member
  // that brings padding would make equal shapes look different.
  if (made || std::memcmp(&body.shape, &s, sizeof(BodyShape)) != 0) {
    body.shape = s;
    body.bones = Skeleton(s);
    if (body.bones.size() > kMaxBones) throw std::length_error("too many bones in the skeleton");
    for (PartMesh& part : body.parts) part.boneIndex = BoneIndex(body.bones, part.bone);
  }
  return body;
}

}  // namespace

HumanoidModel BuildHumanoid(const std::string& name, Transform* parent, const BodyShape& shape,
                            const BodyLook& look, const std::string& meshKey) {
  HumanoidModel model;
  GameObject& root = GameObject::Create(name, parent);
  model.root = &root;
  model.skin = look.skin;

  // The body's scale sits on the rig, which leaves the root's own scale free for the character.
  // Whatever hangs directly on the root doesn't get this scale.
  GameObject& rig = GameObject::Create("Rig", &root.transform());
  rig.transform().SetLocalScale(Vector3(shape.scale));
  const Body& body = BodyFor(meshKey, shape, look);
  Transform* boneAt[kMaxBones];
  for (size_t i = 0; i < body.bones.size(); ++i) {
    const BoneSpec& b = body.bones[i];
    // The parent's entry is already filled because the skeleton lists parents first; an index of
    // -1 hangs the bone on the rig.
    Transform* p = b.parentIndex < 0 ? &rig.transform() : boneAt[b.parentIndex];
    // The object takes the bone's plain name because the clips find bones by name.
    GameObject& go = GameObject::Create(b.name, p);
    go.transform().SetLocalPosition(b.position);
    go.transform().SetLocalRotation(b.rotation);
    boneAt[i] = &go.transform();
  }

  // In the order of Slot. Missing optional materials fall back: accent and glow to detail, metal
  // to accent and then detail. A belt without a metal material is therefore still drawn.
  const std::shared_ptr<Material> slots[kSlotCount] = {
      look.skin,
      look.trunks,
      look.shoes,
      look.detail,
      look.accent ? look.accent : look.detail,
      look.glow ? look.glow : look.detail,
      look.metal ? look.metal : (look.accent ? look.accent : look.detail)};
  for (const PartMesh& part : body.parts) {
    GameObject& go = GameObject::Create(part.objectName, boneAt[part.boneIndex]);
    auto& r = go.AddComponent<MeshRenderer>();
    r.mesh = part.mesh;
    r.SetSharedMaterial(slots[part.slot]);
    // One part per character carries the ground shadow. The pelvis in trunks is made for every
    // body, and checking the slot keeps the belt, also on the hips, from adding a second shadow.
    if (part.bone == bones::kHips && part.slot == kTrunks) {
      r.castShadow = true;
      r.shadowRadius = look.shadowRadius;
    }
    if (part.bone == bones::kChest && part.slot == kSkin) model.bodyRenderer = &r;
  }

  GameObject& target = GameObject::Create("LevelUiTarget", &root.transform());
  // The bone lengths up to the head plus the head's full height. The target is outside the rig, so
  // the scale is applied by hand, and the 0.45 gap stays the same for every body. For the boss,
  // 1.844 * 1.3 + 0.45 is about 2.85.
  float top = shape.hipHeight + shape.spineLength + shape.waistLength + shape.chestLength +
              shape.neckLength + shape.headR * 2.0f;
  target.transform().SetLocalPosition({0, top * shape.scale + 0.45f, 0});
  model.levelUiTarget = &target.transform();

  auto& animator = root.AddComponent<engine::Animator>();
  animator.SetController(HumanoidController());
  // Around the feet, reaching past the head and the arms in every pose (a fall lies within it).
  animator.cullingRadius((top * shape.scale + 0.45f) * 1.25f + 0.5f);
  model.animator = &animator;
  // Added after the animator because it keeps a pointer to it.
  auto& controller = root.AddComponent<game::AnimController>();
  controller.m_animCompanion = &animator;
  model.animController = &controller;
  return model;
}

}  // namespace content
