/*
 * Repacks ARGB words into RGBA bytes and writes them as a PNG through stb_image_write.
 */
#include "png_file.h"

#include <stb_image_write.h>

namespace testsupport {

bool WritePngFile(const std::string& path, uint32_t width, uint32_t height, const std::vector<uint32_t>& argb) {
  // A count that is not width times height is refused before any file is touched; 2 x 2 needs
  // exactly four words.
  if (argb.size() != static_cast<size_t>(width) * height) return false;
  std::vector<uint8_t> rgba(argb.size() * 4);
  for (size_t i = 0; i < argb.size(); ++i) {
    rgba[i * 4 + 0] = static_cast<uint8_t>(argb[i] >> 16);
    rgba[i * 4 + 1] = static_cast<uint8_t>(argb[i] >> 8);
    rgba[i * 4 + 2] = static_cast<uint8_t>(argb[i]);
    rgba[i * 4 + 3] = static_cast<uint8_t>(argb[i] >> 24);
  }
  // Rows are tightly packed at width * 4 bytes; stbi_write_png returns 0 on failure.
  return stbi_write_png(path.c_str(), static_cast<int>(width), static_cast<int>(height), 4, rgba.data(),
                        static_cast<int>(width * 4)) != 0;
}

}  // namespace testsupport
