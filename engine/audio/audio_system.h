#pragma once
// The runtime's sound: one back end (the null one unless the app installs a device) and the
// master volume.

#include <memory>

#include "engine/audio/audio_backend.h"
#include "engine/core/runtime.h"

namespace engine {

class AudioSystem : public Subsystem {
 public:
  AudioSystem();
  // Installs a back end (nullptr puts the null one back).
  void SetBackend(std::unique_ptr<AudioBackend> backend);
  AudioBackend& backend() { return *backend_; }
  // The null back end's journal when that is the one installed, else nullptr.
  NullAudioBackend* nullBackend() { return dynamic_cast<NullAudioBackend*>(backend_.get()); }

  float masterVolume = 1.0f;
  void SetPaused(bool paused);
  bool paused() const { return paused_; }

  void OnEndOfFrame() override;

 private:
  std::unique_ptr<AudioBackend> backend_;
  bool paused_ = false;
};

}  // namespace engine
