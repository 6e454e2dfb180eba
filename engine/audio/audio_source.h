#pragma once
// A scene's audio source: plays clips as one-shots that overlap, at the source's volume times a
// per-call scale (and the runtime's master volume).

#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

namespace engine {

class AudioSource : public Behaviour {
 public:
  float volume = 1.0f;  // 0..1
  bool mute = false;

  // Starts `clip` from its beginning at volume x volumeScale (at most 1), mixed over anything
  // playing.
  // A missing clip plays nothing (and says so in the log); a muted or disabled source is silent.
  void PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float volumeScale = 1.0f);
};

}  // namespace engine
