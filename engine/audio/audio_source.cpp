/*
 * Turns a play request into one call on the installed back end, scaled by the source, call and
 * master volumes.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"

namespace engine {

void AudioSource::PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float volumeScale) {
  if (!clip) {
    Log::Warning("AudioSource " + gameObject().name() + ": PlayOneShot without a clip");
    return;
  }
  if (mute || !isActiveAndEnabled()) return;
  AudioSystem& audio = Runtime::Current().System<AudioSystem>();
  float v = volume * volumeScale * audio.masterVolume;
  // Tested before the cap: 0.8 x 2 x 1 = 1.6 plays at 1, but an infinite product is dropped.
  if (!std::isfinite(v) || v <= 0.0f) return;
  audio.backend().PlayOneShot(clip, std::min(v, 1.0f));
}

}  // namespace engine
