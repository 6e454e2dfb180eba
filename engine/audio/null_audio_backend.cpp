#include "engine/audio/audio_backend.h"

#include "engine/core/runtime.h"

namespace engine {

void NullAudioBackend::PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float volume) {
  if (!clip) return;
  int frame = Runtime::HasCurrent() ? Time::frameCount() : -1;
  // Dropping the older half at twice the bound costs one move per one-shot, whatever the run.
  if (played_.capacity() < 2 * kKept) played_.reserve(2 * kKept);
  if (played_.size() >= 2 * kKept) {
    played_.erase(played_.begin(), played_.begin() + static_cast<std::ptrdiff_t>(kKept));
  }
  played_.push_back({clip->name(), volume, clip->length(), frame});
}

}  // namespace engine
