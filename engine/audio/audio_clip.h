#pragma once
// Sound clips: mono samples in [-1, 1] at a sample rate, made in memory (synthesised), at once or
// the first time they are needed.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
 public:
  AudioClip(std::string name, int sampleRate, std::vector<float> samples);

  using Maker = std::function<std::vector<float>()>;
  // A clip of `sampleCount` samples that `make` produces the first time they are needed (samples(),
  // peak(), a device loading the clip). Its name, count and length are known at once, so a run
  // that never plays it on a device (headless) never makes it. What `make` gives is cut or padded
  // with silence to `sampleCount`.
  static std::shared_ptr<AudioClip> Deferred(std::string name, int sampleRate, int sampleCount,
                                             Maker make);

  const std::string& name() const { return name_; }
  int sampleRate() const { return sampleRate_; }
  const std::vector<float>& samples() const {
    if (maker_) Make();
    return samples_;
  }
  int sampleCount() const { return sampleCount_; }
  // Whether the samples exist: always, except for a deferred clip nothing has needed yet.
  bool samplesMade() const { return !maker_; }
  float length() const { return float(sampleCount_) / float(sampleRate_); }
  // Unique per clip for the life of the process (back ends key their buffers by it).
  uint64_t id() const { return id_; }
  // The largest absolute sample.
  float peak() const;

 private:
  AudioClip(std::string name, int sampleRate, int sampleCount, Maker make);
  void Make() const;

  std::string name_;
  int sampleRate_;
  int sampleCount_;
  // Made on first use for a deferred clip; the maker is dropped once it has run.
  mutable std::vector<float> samples_;
  mutable Maker maker_;
  uint64_t id_;
};

}  // namespace engine
