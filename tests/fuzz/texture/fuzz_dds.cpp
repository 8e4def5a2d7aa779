// Any bytes: the DDS reader answers an image or a reason, a decoded level converts and has its
// alpha coverage taken, and a DDS file becomes a texture with its mip chain (and coverage) on the
// fake device (rounding sizes up to powers of two when the input's size is odd) without fault.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz_fake_device.h"
#include "platform/alpha_coverage.h"
#include "platform/image.h"
#include "platform/texture_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::Image image;
  std::string error;
  if (plat::DecodeDds(data, size, image, error)) {
    std::vector<uint32_t> texels;
    for (const plat::ImageLevel& level : image.levels) plat::ConvertToArgb(level, image.info.format, texels);
    plat::AlphaCoverage coverage;
    if (!image.levels.empty() && image.info.width * image.info.height <= 1024 * 1024)
      plat::ComputeAlphaCoverage(image.levels[0], image.info.format, coverage);
  }
  plat::ImageInfo info;
  plat::ReadImageInfo(data, size, info, error);

  // Large images only slow the run down; the reader has seen them above.
  if (size >= 4 && std::memcmp(data, "DDS ", 4) == 0 && info.width * info.height <= 256 * 256) {
    plat::IDevice& device = fuzzsupport::FakeDevice();
    fuzzsupport::FakeSystem().SetRoundTexturesToPowerOfTwo(size % 2 == 1);
    std::shared_ptr<plat::ITexture> texture;
    plat::AlphaCoverage coverage;
    plat::CreateTextureFromFileInMemory(device, data, size, 0, plat::USAGE_NONE, plat::FMT_UNKNOWN,
                                        plat::POOL_MANAGED, texture, error, &coverage);
  }
  return 0;
}
