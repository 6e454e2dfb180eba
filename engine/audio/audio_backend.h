#pragma once
// Where sound goes: a device (OpenAL) or nowhere (the null back end, which records what was
// played). A back end plays one-shots: each call starts the clip from its beginning at the given
// volume, mixed over whatever is already playing; nothing that plays is cut off by a new sound
// while there are voices to spare.

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine {

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual const char* name() const = 0;
  // Start `clip` once at `volume` (0..1).
  virtual void PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float volume) = 0;
  // Once per frame, at its end: starts what was played in the frame and recycles voices.
  virtual void Update() {}
  // While paused (the app hidden) nothing is heard and time does not run for the sounds.
  virtual void SetPaused(bool paused) { (void)paused; }
  // Sounds still playing.
  virtual int playingCount() const { return 0; }
};

// Plays nothing and keeps a journal of the one-shots (headless runs and tests): all of them up
// to kKept, and of a longer run at least the last kKept, so that thousands of attempts in one
// process keep no more than a few of them.
class NullAudioBackend : public AudioBackend {
 public:
  static constexpr size_t kKept = 256;
  struct Played {
    std::string clip;
    float volume;
    float length;  // seconds
    int frame;     // the runtime's frame count when it was played (-1 outside a runtime)
  };
  const char* name() const override { return "null"; }
  void PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float volume) override;
  // In the order played; the oldest come first.
  const std::vector<Played>& played() const { return played_; }
  void Clear() { played_.clear(); }

 private:
  std::vector<Played> played_;
};

}  // namespace engine
