#pragma once
// The humanoid rig every character shares: a skeleton of bone transforms carrying rigid
// low-poly parts, an animator playing the humanoid clips and an AnimController beside it.
//
// The model's root stands on the ground (y = 0) facing +z; under it a "Rig" object carries the
// body's own size, and the bones hang under that:
//   Hips - Spine - Chest - Neck - Head
//                       \ ShoulderL/R - UpperArmL/R - ForearmL/R - HandL/R
//        \ ThighL/R - ShinL/R - FootL/R
// Clips key these bones by name, so every body shape plays the same clips.

#include <memory>
#include <string>

#include "engine/animation/animator.h"
#include "engine/engine.h"
#include "game/player/anim_controller.h"

namespace content {

namespace bones {
constexpr const char* kHips = "Hips";
constexpr const char* kSpine = "Spine";
constexpr const char* kChest = "Chest";
constexpr const char* kNeck = "Neck";
constexpr const char* kHead = "Head";
}  // namespace bones

// Proportions, in world units at scale 1. Radii are half widths (x) and half depths (z).
struct BodyShape {
  // The whole rig's size (the character's own scale, by level, is set on the model's root).
  float scale = 1.0f;
  // Skeleton.
  float hipHeight = 0.95f;
  float spineLength = 0.10f;  // hips to the spine bone
  float waistLength = 0.20f;  // spine bone to the chest bone
  float chestLength = 0.28f;  // chest bone to the neck
  float neckLength = 0.08f;
  float shoulderX = 0.19f;  // shoulder joints from the middle
  float shoulderY = 0.23f;  // above the chest bone
  float armSpread = 0.0f;   // degrees the arms hang out from the body at rest
  float upperArmLength = 0.29f;
  float forearmLength = 0.26f;
  float hipX = 0.095f;
  float thighLength = 0.42f;
  float shinLength = 0.40f;

  // Flesh.
  float pelvisRx = 0.15f, pelvisRz = 0.10f;
  float waistRx = 0.13f, waistRz = 0.09f;
  float chestRx = 0.18f, chestRz = 0.11f;
  float neckR = 0.05f;
  float headR = 0.13f;
  float deltoidR = 0.065f;
  float upperArmR = 0.05f;
  float bicepR = 0.055f;
  float forearmR = 0.045f;
  float wristR = 0.035f;
  float handR = 0.05f;
  float thighR = 0.08f;
  float kneeR = 0.055f;
  float calfR = 0.06f;
  float ankleR = 0.04f;
  float footLength = 0.22f;
  float footWidth = 0.09f;
  float pecR = 0.0f;   // chest muscles; 0 for none
  float trapR = 0.0f;  // the slope from neck to shoulders; 0 for none
  float absR = 0.0f;   // the blocks of the belly; 0 for none
};

// What a character wears and how it looks, beyond its skin.
struct BodyLook {
  std::shared_ptr<engine::Material> skin;    // shared by every skin part
  std::shared_ptr<engine::Material> trunks;  // shorts or trunks
  std::shared_ptr<engine::Material> shoes;
  std::shared_ptr<engine::Material> detail;  // eyes, brows, hair
  std::shared_ptr<engine::Material> accent;  // headband, wristbands, horns, spikes; may be null
  std::shared_ptr<engine::Material> metal;   // shoulder pads and belt; null uses `accent`
  std::shared_ptr<engine::Material> glow;    // eyes that glow; null for plain eyes
  bool hair = false;
  bool headband = false;
  bool brows = false;  // angry brows
  bool horns = false;
  bool shoulderPads = false;
  bool belt = false;
  bool wristbands = false;
  float shadowRadius = 0.45f;
};

struct HumanoidModel {
  engine::GameObject* root = nullptr;
  engine::Animator* animator = nullptr;
  game::AnimController* animController = nullptr;
  engine::Transform* levelUiTarget = nullptr;    // above the head, on the root (does not bob)
  engine::MeshRenderer* bodyRenderer = nullptr;  // the chest, in the skin material
  std::shared_ptr<engine::Material> skin;
};

// Builds a character under `parent`. `meshKey` names the shape and look for the mesh cache:
// models built with the same key share their meshes.
HumanoidModel BuildHumanoid(const std::string& name, engine::Transform* parent,
                            const BodyShape& shape, const BodyLook& look,
                            const std::string& meshKey);

}  // namespace content
