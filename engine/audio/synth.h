#pragma once
// A small synthesiser for the game's sound effects: tones with pitch sweeps and envelopes,
// filtered noise, mixed into one clip. Everything is deterministic (noise from its own seed),
// so a clip is the same in every run and on every platform.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine {

enum class Waveform { Sine, Triangle, Square, Saw };

// A shape over time: rises linearly over `attack` seconds, then decays exponentially with
// `decay` as its time constant (the level falls to 1/e after `decay` seconds).
struct Envelope {
  float attack = 0.002f;
  float decay = 0.1f;
  float Level(float t) const;
};

class ClipBuilder {
 public:
  ClipBuilder(std::string name, float seconds, int sampleRate = 44100);

  // A tone from `start` seconds whose pitch glides exponentially from f0 to f1 Hz over `glide`
  // seconds (then holds).
  ClipBuilder& Tone(Waveform wave, float f0, float f1, float glide, float amplitude, float start,
                    const Envelope& env);
  // White noise from `start`, through a one-pole low-pass at `lowpassHz` (0: unfiltered).
  ClipBuilder& Noise(float amplitude, float start, const Envelope& env, float lowpassHz,
                     uint32_t seed);
  // Scales the whole clip so its largest sample is `peak`.
  ClipBuilder& Normalize(float peak);
  // Fades the last `seconds` to silence (no click at the end).
  ClipBuilder& FadeOut(float seconds);

  std::shared_ptr<AudioClip> Build() const;
  const std::vector<float>& samples() const { return samples_; }

  // A clip whose samples `compose` makes with a builder of this name, length and rate the first
  // time they are needed (AudioClip::Deferred): the same samples Build() would give.
  static std::shared_ptr<AudioClip> Deferred(std::string name, float seconds,
                                             std::function<void(ClipBuilder&)> compose,
                                             int sampleRate = 44100);

 private:
  static size_t SampleCount(float seconds, int sampleRate);
  std::string name_;
  int rate_;
  std::vector<float> samples_;
};

}  // namespace engine
