/*
 * Forwards pausing and the end of each frame to a back end that is never null.
 */
#include "engine/audio/audio_system.h"

namespace engine {

AudioSystem::AudioSystem() : backend_(std::make_unique<NullAudioBackend>()) {}

void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
  backend_ = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
  // A back end installed during a pause must start out paused too.
  backend_->SetPaused(paused_);
}

void AudioSystem::SetPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  backend_->SetPaused(paused);
}

void AudioSystem::OnEndOfFrame() { backend_->Update(); }

}  // namespace engine
