/*
 * Turns each kind of character into a set of proportions, materials and switches, and leaves the
 * building to BuildHumanoid. The shape functions start from the default BodyShape and override
 * only what differs, so a field they don't set keeps its default. The build functions then fill a
 * BodyLook and pass it on with a mesh key. Meshes are shared by that key, while the materials made
 * here are new for each model, so two enemies share geometry but can differ in colour.
 */
#include "content/models/characters.h"

#include <algorithm>
#include <string>

namespace content {

using engine::Color;
using engine::Material;

namespace {

// Makes a new material on each call, so changing the trunks or shoes of one model leaves other
// models alone. The rim default suits most parts; hair and brows pass a lower value, the boss's
// skin and gold a higher one.
std::shared_ptr<Material> Mat(const Color& c, const char* name, float rim = 0.35f) {
  auto m = Material::Create(c, name);
  m->rim = rim;
  return m;
}

}  // namespace

// The clamp comes before the switch, so type -1 gives the slim body and type 7 the very muscular
// one through the default case. Leg lengths and hip height keep their defaults in all three, which
// keeps the feet at the same height when models are swapped.
BodyShape PlayerBodyShape(int type) {
  BodyShape s;
  switch (std::clamp(type, 0, kPlayerModelCount - 1)) {
    // pecR, trapR and absR stay 0 here, so MakeParts adds no muscle pieces to this body.
    case 0:  // slim
      s.shoulderX = 0.165f;
      s.chestRx = 0.148f, s.chestRz = 0.094f;
      s.waistRx = 0.118f, s.waistRz = 0.084f;
      s.pelvisRx = 0.132f, s.pelvisRz = 0.092f;
      s.neckR = 0.04f;
      s.headR = 0.135f;
      s.deltoidR = 0.048f;
      s.upperArmR = 0.038f, s.bicepR = 0.04f;
      s.forearmR = 0.034f, s.wristR = 0.028f, s.handR = 0.044f;
      s.thighR = 0.066f, s.kneeR = 0.047f, s.calfR = 0.05f, s.ankleR = 0.034f;
      s.footWidth = 0.08f;
      break;
    case 1:  // athletic
      s.shoulderX = 0.215f;
      s.chestRx = 0.2f, s.chestRz = 0.125f;
      s.waistRx = 0.138f, s.waistRz = 0.094f;
      s.pelvisRx = 0.15f, s.pelvisRz = 0.1f;
      s.neckR = 0.058f;
      s.headR = 0.13f;
      s.deltoidR = 0.078f;
      s.upperArmR = 0.057f, s.bicepR = 0.072f;
      s.forearmR = 0.052f, s.wristR = 0.038f, s.handR = 0.056f;
      s.thighR = 0.088f, s.kneeR = 0.058f, s.calfR = 0.068f, s.ankleR = 0.042f;
      s.pecR = 0.08f;
      s.absR = 0.026f;
      s.armSpread = 4.0f;
      break;
    default:  // very muscular
      s.shoulderX = 0.29f;
      s.shoulderY = 0.225f;
      s.chestLength = 0.3f;
      s.chestRx = 0.265f, s.chestRz = 0.165f;
      s.waistRx = 0.162f, s.waistRz = 0.11f;
      s.pelvisRx = 0.168f, s.pelvisRz = 0.112f;
      s.neckR = 0.085f;
      s.headR = 0.125f;
      s.deltoidR = 0.112f;
      s.upperArmR = 0.083f, s.bicepR = 0.11f;
      s.forearmR = 0.074f, s.wristR = 0.05f, s.handR = 0.07f;
      s.thighR = 0.114f, s.kneeR = 0.072f, s.calfR = 0.088f, s.ankleR = 0.05f;
      s.footWidth = 0.1f;
      s.pecR = 0.118f;
      s.trapR = 0.075f;
      s.absR = 0.034f;
      s.armSpread = 10.0f;
      break;
  }
  return s;
}

BodyShape EnemyBodyShape() {
  BodyShape s;
  s.shoulderX = 0.23f;
  s.chestRx = 0.21f, s.chestRz = 0.135f;
  s.waistRx = 0.17f, s.waistRz = 0.13f;  // a bit of a belly
  s.pelvisRx = 0.165f, s.pelvisRz = 0.115f;
  s.neckR = 0.07f;
  s.headR = 0.14f;
  s.deltoidR = 0.085f;
  s.upperArmR = 0.064f, s.bicepR = 0.078f;
  s.forearmR = 0.06f, s.wristR = 0.045f, s.handR = 0.064f;
  s.thighR = 0.095f, s.kneeR = 0.064f, s.calfR = 0.074f, s.ankleR = 0.046f;
  s.pecR = 0.07f;
  s.armSpread = 6.0f;
  return s;
}

BodyShape BossBodyShape() {
  BodyShape s;
  // This enlarges the whole rig, so the other numbers here are sizes before the factor: shoulders
  // at 0.31 end up about 0.4 from the middle.
  s.scale = 1.3f;
  s.shoulderX = 0.31f;
  s.shoulderY = 0.22f;
  s.chestLength = 0.3f;
  s.neckLength = 0.05f;
  s.chestRx = 0.29f, s.chestRz = 0.18f;
  s.waistRx = 0.185f, s.waistRz = 0.13f;
  s.pelvisRx = 0.18f, s.pelvisRz = 0.125f;
  s.neckR = 0.1f;
  s.headR = 0.122f;
  s.deltoidR = 0.12f;
  s.upperArmR = 0.09f, s.bicepR = 0.12f;
  s.forearmR = 0.09f, s.wristR = 0.06f, s.handR = 0.09f;
  s.thighR = 0.122f, s.kneeR = 0.078f, s.calfR = 0.096f, s.ankleR = 0.055f;
  s.footWidth = 0.11f, s.footLength = 0.24f;
  s.pecR = 0.125f;
  s.trapR = 0.095f;
  s.absR = 0.036f;
  s.armSpread = 10.0f;
  return s;
}

HumanoidModel BuildPlayerModel(int type, engine::Transform* parent,
                               std::shared_ptr<Material> skin) {
  // Clamped here as well as in PlayerBodyShape, because the object name, mesh key, wristbands and
  // shadow also depend on it. Type 7 becomes 2 throughout: "PlayerModel2", key "player2" and a
  // shadow radius of 0.42 + 0.16 = 0.58.
  type = std::clamp(type, 0, kPlayerModelCount - 1);
  BodyLook look;
  look.skin = std::move(skin);
  look.trunks = Mat(Color(0.16f, 0.22f, 0.42f), "PlayerTrunks");
  look.shoes = Mat(Color(0.96f, 0.96f, 0.97f), "PlayerShoes");
  look.detail = Mat(Color(0.13f, 0.1f, 0.1f), "PlayerHair", 0.2f);
  look.accent = Mat(Color(0.98f, 0.98f, 0.98f), "PlayerBand");
  look.hair = true;
  look.headband = true;
  look.wristbands = type > 0;
  look.shadowRadius = 0.42f + 0.08f * static_cast<float>(type);
  // Each type needs its own mesh key: the cached parts depend on both the shape and the look's
  // switches, and type 0 has no wristbands.
  return BuildHumanoid("PlayerModel" + std::to_string(type), parent, PlayerBodyShape(type), look,
                       "player" + std::to_string(type));
}

HumanoidModel BuildEnemyModel(engine::Transform* parent, std::shared_ptr<Material> skin) {
  BodyLook look;
  look.skin = skin ? std::move(skin) : Mat(Color(0.93f, 0.24f, 0.22f), "EnemySkin");
  look.trunks = Mat(Color(0.1f, 0.1f, 0.12f), "EnemyTrunks");
  look.shoes = Mat(Color(0.22f, 0.22f, 0.25f), "EnemyShoes");
  look.detail = Mat(Color(0.08f, 0.07f, 0.07f), "EnemyBrows", 0.2f);
  look.accent = Mat(Color(0.12f, 0.12f, 0.14f), "EnemyBands");
  look.brows = true;
  look.wristbands = true;
  look.shadowRadius = 0.5f;
  return BuildHumanoid("EnemyModel", parent, EnemyBodyShape(), look, "enemy");
}

HumanoidModel BuildBossModel(engine::Transform* parent) {
  BodyLook look;
  look.skin = Mat(Color(0.55f, 0.12f, 0.17f), "BossSkin", 0.45f);
  look.trunks = Mat(Color(0.07f, 0.06f, 0.08f), "BossTrunks");
  look.shoes = Mat(Color(0.1f, 0.09f, 0.1f), "BossBoots");
  look.detail = Mat(Color(0.05f, 0.04f, 0.05f), "BossBrows", 0.2f);
  look.accent = Mat(Color(0.93f, 0.88f, 0.74f), "BossHorns");
  look.metal = Mat(Color(0.95f, 0.72f, 0.2f), "BossGold", 0.6f);
  // Setting glow moves the eyes out of the detail slot, so they can be unlit while the brows stay
  // shaded.
  look.glow = Mat(Color(1.0f, 0.9f, 0.25f), "BossEyes");
  look.glow->unlit = true;
  look.brows = true;
  look.horns = true;
  look.shoulderPads = true;
  look.belt = true;
  look.wristbands = true;
  look.shadowRadius = 0.6f;
  return BuildHumanoid("BossModel", parent, BossBodyShape(), look, "boss");
}

}  // namespace content
