#pragma once
// Sound clips: mono samples in [-1, 1] at a sample rate, made in memory (synthesised at start).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
 public:
  AudioClip(std::string name, int sampleRate, std::vector<float> samples);

  const std::string& name() const { return name_; }
  int sampleRate() const { return sampleRate_; }
  const std::vector<float>& samples() const { return samples_; }
  int sampleCount() const { return int(samples_.size()); }
  float length() const {
    return sampleRate_ > 0 ? float(samples_.size()) / float(sampleRate_) : 0.0f;
  }
  // Unique per clip for the life of the process (back ends key their buffers by it).
  uint64_t id() const { return id_; }
  // The largest absolute sample.
  float peak() const;

 private:
  std::string name_;
  int sampleRate_;
  std::vector<float> samples_;
  uint64_t id_;
};

}  // namespace engine
