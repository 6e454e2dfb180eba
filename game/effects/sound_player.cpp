/*
 * Looks a sound up by its enum value and plays its clip once on the one audio source, telling the
 * event sinks about it first.
 */
#include "game/effects/sound_player.h"

#include "game/flow/game_events.h"

#include <string>

namespace game {

void SoundPlayer::Play(SoundType type) {
  int index = static_cast<int>(type);
  if (index < 0 || index >= int(m_soundData.size())) {
    engine::Log::Error("SoundPlayer: no sound in the table for type " + std::to_string(index));
    return;
  }
  static constexpr const char* kTypeNames[] = {"PlayerAttack1", "PlayerAttack2", "GetDambbell",
                                               "WallBreak"};
  // Reported before the clip and the source are checked, so listeners hear of it even when nothing
  // plays. An index past the four names, such as 4, goes out as "?".
  ReportEvent("sound", {{"type", index < 4 ? std::string_view(kTypeNames[index]) : "?"}});
  const SoundData& data = m_soundData[size_t(index)];
  if (!data.Clip()) {
    engine::Log::Warning("SoundPlayer: the table entry " + std::to_string(index) + " has no clip");
    return;
  }
  engine::AudioSource* source = m_audioSource.get();
  if (!source) {
    engine::Log::Error("SoundPlayer: the audio source is not set");
    return;
  }
  source->PlayOneShot(data.Clip(), data.Volume());
}

}  // namespace game
