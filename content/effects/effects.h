#pragma once
// The game's particle effects and sounds: the five pooled effect templates (attack hit, enemy
// hit, pickup sparkle, colour change burst, wall debris), each of which switches itself off when
// it has finished, the celebration confetti of the clear sequence, and the four synthesised
// sound clips.

#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/engine.h"
#include "engine/particles/particle_system.h"

namespace game {
class ParticleMain;
class SoundPlayer;
}  // namespace game

namespace content {

struct EffectTemplates {
  engine::Template playerAttack;
  engine::Template enemyAttack;
  engine::Template getDumbbell;
  engine::Template changeDumbbellColor;
  engine::Template wallBreak;
};
EffectTemplates MakeEffectTemplates();

// The clips of the sound table, in SoundPlayer::SoundType order (punch, heavy blow, pickup
// chime, wall crash). Made once; each is synthesised the first time it is played on a device.
const std::vector<std::shared_ptr<const engine::AudioClip>>& SoundClips();

struct Effects {
  game::ParticleMain* particles = nullptr;
  game::SoundPlayer* sounds = nullptr;
};
// The scene's ParticleMain (with the five templates, instances made under an "Effects" object)
// and SoundPlayer (with its table and audio source), under `parent` (none: the top).
Effects BuildEffects(engine::Transform* parent);

// A confetti cannon for the clear sequence: a burst of paper bits and sparkles shot up and
// inward from `localPosition` (in the parent's space), drawn in the parent's space so it stays
// in view when the parent (the camera) moves. `fromLeft` aims it to the right.
engine::ParticleSystem& MakeConfettiCannon(engine::Transform& parent,
                                           const engine::Vector3& localPosition, bool fromLeft);

}  // namespace content
