#include "engine/render/png.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace engine {

namespace {
struct Output {
  std::FILE* file;
  int error = 0;  // the first failed write's errno
};

void ToFile(void* context, void* data, int size) {
  auto* out = static_cast<Output*>(context);
  if (out->error) return;
  if (std::fwrite(data, 1, static_cast<size_t>(size), out->file) != static_cast<size_t>(size)) {
    out->error = errno ? errno : EIO;
  }
}
}  // namespace

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string* error) {
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) {
    if (error) *error = "no picture to write";
    return false;
  }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    if (error) *error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  // A negative stride starting at the last row writes the picture top row first.
  const uint8_t* last = rgba.data() + static_cast<size_t>(height - 1) * width * 4;
  Output out{f};
  int ok = stbi_write_png_to_func(ToFile, &out, width, height, 4, last, -width * 4);
  // A full disk shows in the last buffered write, which only flushing makes.
  if (!out.error && (std::fflush(f) != 0 || std::ferror(f))) out.error = errno ? errno : EIO;
  if (std::fclose(f) != 0 && !out.error) out.error = errno ? errno : EIO;
  if (!ok || out.error) {
    if (error) {
      *error =
          "cannot write " + path + (out.error ? ": " + std::string(std::strerror(out.error)) : "");
    }
    return false;
  }
  return true;
}

}  // namespace engine
