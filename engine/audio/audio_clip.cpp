/*
 * Builds clips whose samples are finite and within [-1, 1], either at once or through a maker held
 * until samples() first needs it. Both routes end in Clean.
 */
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace engine {

namespace {

std::atomic<uint64_t> g_nextClipId{1};

void Clean(std::vector<float>& samples) {
  for (float& s : samples) {
    // Clamping would let NaN through, so it becomes silence first; infinities do too.
    if (!std::isfinite(s)) s = 0.0f;
    s = std::clamp(s, -1.0f, 1.0f);
  }
}

}  // namespace

// sampleCount_ is declared before samples_, so it takes the size before the vector is moved away.
AudioClip::AudioClip(std::string name, int sampleRate, std::vector<float> samples)
    : name_(std::move(name)),
      sampleRate_(std::max(1, sampleRate)),
      sampleCount_(int(samples.size())),
      samples_(std::move(samples)),
      id_(g_nextClipId++) {
  Clean(samples_);
}

AudioClip::AudioClip(std::string name, int sampleRate, int sampleCount, Maker make)
    : name_(std::move(name)),
      sampleRate_(std::max(1, sampleRate)),
      sampleCount_(std::max(0, sampleCount)),
      maker_(std::move(make)),
      id_(g_nextClipId++) {}

std::shared_ptr<AudioClip> AudioClip::Deferred(std::string name, int sampleRate, int sampleCount,
                                               Maker make) {
  // An empty maker would read as samples already made; this one yields nothing, which Make pads to
  // sampleCount zeros.
  if (!make) make = [] { return std::vector<float>(); };
  return std::shared_ptr<AudioClip>(
      new AudioClip(std::move(name), sampleRate, sampleCount, std::move(make)));
}

void AudioClip::Make() const {
  // Dropped before it runs, so that nothing it reaches makes the clip twice.
  Maker make = std::move(maker_);
  maker_ = nullptr;
  samples_ = make();
  samples_.resize(size_t(sampleCount_), 0.0f);
  Clean(samples_);
}

float AudioClip::peak() const {
  float p = 0.0f;
  for (float s : samples()) p = std::max(p, std::fabs(s));
  return p;
}

}  // namespace engine
