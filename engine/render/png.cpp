/*
 * Encodes the picture into a string in memory and only then hands it to WriteWholeFile, so a
 * picture that is refused or cannot be encoded never reaches the disk.
 */
#include "engine/render/png.h"

#include "engine/core/atomic_file.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace engine {

namespace {
void ToText(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                             static_cast<size_t>(size));
}
}  // namespace

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string* error) {
  // The cast makes the product size_t rather than int. A 3 x 2 picture needs 24 bytes; extra bytes
  // are ignored.
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) {
    if (error) *error = "no picture to write";
    return false;
  }
  // A negative stride starting at the last row writes the picture top row first.
  const uint8_t* last = rgba.data() + static_cast<size_t>(height - 1) * width * 4;
  std::string png;
  // For 3 x 2 pixels, `last` points at byte 12 and the stride is -12, so the second row is encoded
  // before the first.
  if (!stbi_write_png_to_func(ToText, &png, width, height, 4, last, -width * 4)) {
    if (error) *error = "the picture could not be encoded";
    return false;
  }
  return WriteWholeFile(path, png, error);
}

}  // namespace engine
