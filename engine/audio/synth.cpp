/*
 * Composes sounds by adding enveloped tones and filtered noise into one buffer of fixed length,
 * then hands it to an AudioClip. Layers sum without a limit here and the clip clamps them to [-1,
 * 1], so Normalize belongs after the last layer. Deferred runs the same steps later, when the
 * samples are first needed.
 */
#include "engine/audio/synth.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr double kTwoPi = 6.283185307179586;
}

// Rises linearly, then decays exponentially: with attack 0.01 and decay 0.1 the level is 0.5 at t
// = 0.005 and about 0.37 at t = 0.11. Without a decay it drops to zero once the attack ends.
float Envelope::Level(float t) const {
  if (t < 0.0f) return 0.0f;
  if (attack > 0.0f && t < attack) return t / attack;
  float after = t - std::max(0.0f, attack);
  return decay > 0.0f ? std::exp(-after / decay) : 0.0f;
}

size_t ClipBuilder::SampleCount(float seconds, int sampleRate) {
  return size_t(std::max(0.0f, seconds) * float(std::max(1, sampleRate)) + 0.5f);
}

ClipBuilder::ClipBuilder(std::string name, float seconds, int sampleRate)
    : name_(std::move(name)),
      rate_(std::max(1, sampleRate)),
      samples_(SampleCount(seconds, sampleRate), 0.0f) {}

ClipBuilder& ClipBuilder::Tone(Waveform wave, float f0, float f1, float glide, float amplitude,
                               float start, const Envelope& env) {
  size_t first = size_t(std::max(0.0f, start) * float(rate_));
  double phase = 0.0;
  // The glide is geometric, so equal times cover equal musical intervals: 440 to 880 passes about
  // 622 halfway. A ratio needs both ends positive; otherwise the pitch stays at f0.
  double ratio = (f0 > 0.0f && f1 > 0.0f) ? double(f1) / double(f0) : 1.0;
  for (size_t i = first; i < samples_.size(); ++i) {
    float t = float(i - first) / float(rate_);
    double u = glide > 0.0f ? std::min(1.0, double(t) / double(glide)) : 1.0;
    double f = double(f0) * std::pow(ratio, u);
    // Phase is accumulated rather than computed from t, so a changing frequency causes no jumps;
    // wrapping keeps it in [0, 1) for the shapes below.
    phase += f / double(rate_);
    phase -= std::floor(phase);
    double v = 0.0;
    switch (wave) {
      case Waveform::Sine:
        v = std::sin(kTwoPi * phase);
        break;
      case Waveform::Triangle:
        v = 1.0 - 4.0 * std::fabs(phase - 0.5);
        break;
      case Waveform::Square:
        v = phase < 0.5 ? 1.0 : -1.0;
        break;
      case Waveform::Saw:
        v = 2.0 * phase - 1.0;
        break;
    }
    samples_[i] += float(v) * amplitude * env.Level(t);
  }
  return *this;
}

ClipBuilder& ClipBuilder::Noise(float amplitude, float start, const Envelope& env, float lowpassHz,
                                uint32_t seed) {
  size_t first = size_t(std::max(0.0f, start) * float(rate_));
  // Xorshift never leaves a zero state, so seed 0 becomes 1; equal seeds repeat the same noise.
  uint32_t state = seed ? seed : 1u;
  // One-pole low-pass coefficient; 1 passes the noise unfiltered.
  float a = lowpassHz > 0.0f ? 1.0f - std::exp(-float(kTwoPi) * lowpassHz / float(rate_)) : 1.0f;
  float y = 0.0f;
  // The filter takes the edge off the level; make up for it so amplitude means the same.
  float makeup = lowpassHz > 0.0f ? std::min(4.0f, std::sqrt(2.0f / a)) : 1.0f;
  for (size_t i = first; i < samples_.size(); ++i) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    float white = float(state) / 2147483648.0f - 1.0f;
    y += a * (white - y);
    float t = float(i - first) / float(rate_);
    samples_[i] += y * makeup * amplitude * env.Level(t);
  }
  return *this;
}

ClipBuilder& ClipBuilder::Normalize(float peak) {
  float p = 0.0f;
  for (float s : samples_) p = std::max(p, std::fabs(s));
  // A silent buffer stays as it is, avoiding a division by zero.
  if (p > 0.0f) {
    float k = peak / p;
    for (float& s : samples_) s *= k;
  }
  return *this;
}

ClipBuilder& ClipBuilder::FadeOut(float seconds) {
  size_t n = std::min(samples_.size(), size_t(std::max(0.0f, seconds) * float(rate_)));
  for (size_t i = 0; i < n; ++i) {
    // Counts back from the end, so the last sample becomes exactly 0: with n = 4 the final gains
    // are 0.75, 0.5, 0.25, 0.
    samples_[samples_.size() - 1 - i] *= float(i) / float(n);
  }
  return *this;
}

std::shared_ptr<AudioClip> ClipBuilder::Build() const {
  return std::make_shared<AudioClip>(name_, rate_, samples_);
}

std::shared_ptr<AudioClip> ClipBuilder::Deferred(std::string name, float seconds,
                                                 std::function<void(ClipBuilder&)> compose,
                                                 int sampleRate) {
  // Uses the same rounding as the builder's constructor, so the announced count matches what
  // compose fills. Anything compose refers to must live until the clip is made.
  const int count = int(SampleCount(seconds, sampleRate));
  std::string clipName = name;
  return AudioClip::Deferred(
      std::move(clipName), std::max(1, sampleRate), count,
      [name = std::move(name), seconds, sampleRate, compose = std::move(compose)] {
        ClipBuilder b(name, seconds, sampleRate);
        if (compose) compose(b);
        return std::move(b.samples_);
      });
}

}  // namespace engine
