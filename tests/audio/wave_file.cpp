/*
 * Loads a whole wave file into memory and walks its RIFF chunks, turning the first channel of
 * 16-bit PCM into floats. The format chunk has to precede the data chunk, because it supplies the
 * channel count and sample width used for decoding. Reading succeeds at the first data chunk, and
 * other kinds of chunk are stepped over.
 */
#include "audio/wave_file.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace testsupport {

namespace {

uint32_t U32(const uint8_t* p) {
  // The top byte is widened first: as a plain int, a value of 0x80 or more shifted by 24 would run
  // into the sign bit.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

}  // namespace

bool ReadWaveFile(const std::string& path, WaveFile& out, std::string* error) {
  std::ifstream f(path, std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  auto fail = [&](const char* why) {
    if (error) *error = path + ": " + why;
    return false;
  };
  // A file that can't be opened gives an empty buffer and ends here too.
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) || std::memcmp(b.data() + 8, "WAVE", 4)) {
    return fail("not a RIFF wave file");
  }
  int bits = 0;
  size_t pos = 12;
  bool haveFormat = false;
  while (pos + 8 <= b.size()) {
    const uint8_t* chunk = b.data() + pos;
    uint32_t size = U32(chunk + 4);
    const uint8_t* body = chunk + 8;
    if (!std::memcmp(chunk, "fmt ", 4)) {
      if (size < 16) return fail("short format chunk");
      uint16_t tag = U16(body);
      // 1 is PCM; 0xFFFE (extensible) carries the real format in its sub-format GUID.
      if (tag == 0xFFFE && size >= 40) tag = U16(body + 24);
      if (tag != 1) return fail("not PCM");
      out.channels = U16(body + 2);
      out.sampleRate = int(U32(body + 4));
      bits = U16(body + 14);
      haveFormat = true;
    } else if (!std::memcmp(chunk, "data", 4)) {
      if (!haveFormat) return fail("data before format");
      if (bits != 16 || out.channels < 1) return fail("not 16-bit samples");
      size_t available = b.size() - (pos + 8);
      // A declared size beyond the end of the file is cut to the bytes present.
      size_t bytes = size < available ? size : available;
      // Whole frames only: 10 bytes of stereo give 10 / 4 = 2 frames.
      size_t frames = bytes / (2 * size_t(out.channels));
      out.samples.resize(frames);
      for (size_t i = 0; i < frames; ++i) {
        // The stride skips the other channels; 0x4000 becomes 0.5 and 0x8000 becomes -1.
        out.samples[i] = float(int16_t(U16(body + i * 2 * out.channels))) / 32768.0f;
      }
      return true;
    }
    // Chunks are padded to even length: a size of 5 advances 8 + 5 + 1 = 14 bytes.
    pos += 8 + size + (size & 1);
  }
  return fail("no data chunk");
}

}  // namespace testsupport
