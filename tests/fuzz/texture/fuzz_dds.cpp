// Any bytes: the DDS reader answers an image or a reason, and a decoded level converts.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::Image image;
  std::string error;
  if (plat::DecodeDds(data, size, image, error)) {
    std::vector<uint32_t> texels;
    for (const plat::ImageLevel& level : image.levels) plat::ConvertToArgb(level, image.info.format, texels);
  }
  plat::ImageInfo info;
  plat::ReadImageInfo(data, size, info, error);
  return 0;
}
