#include "engine/audio/audio_backend.h"

#include "engine/core/runtime.h"

namespace engine {

void NullAudioBackend::PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float volume) {
  if (!clip) return;
  int frame = Runtime::HasCurrent() ? Time::frameCount() : -1;
  played_.push_back({clip->name(), volume, clip->length(), frame});
}

}  // namespace engine
