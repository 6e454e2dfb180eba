#pragma once
// PNG files of pictures: screenshots and test images.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Writes RGBA8 pixels whose rows run bottom-up (as GL reads them) as a PNG with the top row
// first, whole or not at all (engine/core/atomic_file.h: a failed write leaves the file as it
// was). Returns false, with the reason in `error`, when the file cannot be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string* error = nullptr);

}  // namespace engine
