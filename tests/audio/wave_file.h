#pragma once
// Reads the wave files OpenAL Soft's wave driver writes (plain or extensible PCM, 16-bit).

#include <string>
#include <vector>

namespace testsupport {

struct WaveFile {
  int channels = 0;
  int sampleRate = 0;
  std::vector<float> samples;  // the first channel, in [-1, 1]
};

// False, with the reason in `error`, when the file is not a 16-bit PCM wave file.
bool ReadWaveFile(const std::string& path, WaveFile& out, std::string* error);

}  // namespace testsupport
