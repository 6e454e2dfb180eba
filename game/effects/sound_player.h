#pragma once
// Plays the game's short sound effects by type, each once, from a design-time table of clips and
// volumes, on one audio source. Sounds overlap: a new one never cuts off one still playing.

#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/engine.h"
#include "game/flow/singleton.h"

namespace game {

class SoundPlayer : public SingletonBehaviour<SoundPlayer> {
 public:
  // Also the index into the table.
  enum class SoundType : int32_t {
    PlayerAttack1 = 0,
    PlayerAttack2 = 1,
    GetDambbell = 2,
    WallBreak = 3,
  };

  class SoundData {
   public:
    std::shared_ptr<const engine::AudioClip> m_audioClip;
    float m_volume = 1.0f;  // on top of the audio source's own volume

    const std::shared_ptr<const engine::AudioClip>& Clip() const { return m_audioClip; }
    float Volume() const { return m_volume; }
  };

  // Design time: entries in SoundType order, and the source they play on.
  std::vector<SoundData> m_soundData;
  engine::Ref<engine::AudioSource> m_audioSource;

  // Plays the type's clip once at its volume, mixed over whatever is playing. A type without an
  // entry, an entry without a clip, or a missing source plays nothing (and says so in the log).
  void Play(SoundType type);
};

}  // namespace game
