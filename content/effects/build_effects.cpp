/*
 * Builds two sibling objects under the given parent, one for particle effects and one for sounds,
 * and returns plain pointers to their main components. Templates and clips come from the sibling
 * factories and are copied into those components here. The result owns nothing, so its pointers
 * last only as long as the objects do.
 */
#include "content/effects/effects.h"
#include "engine/audio/audio_source.h"
#include "game/effects/particle_main.h"
#include "game/effects/sound_player.h"

namespace content {

using namespace engine;

Effects BuildEffects(Transform* parent) {
  Effects out;
  GameObject& fx = GameObject::Create("ParticleMain", parent);
  GameObject& pool = GameObject::Create("Effects", &fx.transform());
  auto& particles = fx.AddComponent<game::ParticleMain>();
  EffectTemplates t = MakeEffectTemplates();
  particles.m_plyaerAttack = t.playerAttack;
  particles.m_enemyAttack = t.enemyAttack;
  particles.m_getDumbbell = t.getDumbbell;
  particles.m_changeDumbbellColor = t.changeDumbbellColor;
  particles.m_wallBreak = t.wallBreak;
  particles.m_parentTransform = &pool.transform();
  out.particles = &particles;

  GameObject& sfx = GameObject::Create("SoundPlayer", parent);
  auto& source = sfx.AddComponent<AudioSource>();
  source.volume = 0.8f;
  auto& sounds = sfx.AddComponent<game::SoundPlayer>();
  const auto& clips = SoundClips();
  // Hits are loud by nature; the chime sits a little under them.
  const float volumes[] = {1.0f, 1.0f, 0.8f, 1.0f};
  // Clips and volumes pair up by index, so clip 2, the chime, gets 0.8. The array needs an entry
  // for every clip.
  for (size_t i = 0; i < clips.size(); ++i) {
    game::SoundPlayer::SoundData d;
    d.m_audioClip = clips[i];
    d.m_volume = volumes[i];
    sounds.m_soundData.push_back(d);
  }
  sounds.m_audioSource = &source;
  out.sounds = &sounds;
  return out;
}

}  // namespace content
