// Any bytes: the DDS reader answers an image or a reason, a decoded level converts, and a DDS
// file becomes a texture with its mip chain on the fake device (rounding sizes up to powers of
// two when the input's size is odd) without fault.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "platform/fake/fake_graphics.h"
#include "platform/image.h"
#include "platform/texture_loader.h"

namespace {

plat::fake::FakeGraphicsSystem& System() {
  static plat::fake::FakeGraphicsSystem system;
  return system;
}

plat::IDevice& Device() {
  static std::unique_ptr<plat::IWindow> window = System().CreateWindow(plat::WindowDesc{"fuzz", 800, 600, false});
  static std::shared_ptr<plat::IDevice> device = [] {
    std::shared_ptr<plat::IDevice> made;
    plat::PresentParameters params;
    params.backBufferWidth = 800;
    params.backBufferHeight = 600;
    params.backBufferFormat = plat::FMT_X8R8G8B8;
    params.windowed = true;
    params.enableAutoDepthStencil = true;
    params.autoDepthStencilFormat = plat::FMT_D24S8;
    System().CreateDevice(0, plat::DEVTYPE_HAL, *window, plat::CREATE_HARDWARE_VERTEXPROCESSING, params, made);
    return made;
  }();
  System().ClearRecord();  // the record would grow without end
  return *device;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::Image image;
  std::string error;
  if (plat::DecodeDds(data, size, image, error)) {
    std::vector<uint32_t> texels;
    for (const plat::ImageLevel& level : image.levels) plat::ConvertToArgb(level, image.info.format, texels);
  }
  plat::ImageInfo info;
  plat::ReadImageInfo(data, size, info, error);

  // Large images only slow the run down; the reader has seen them above.
  if (size >= 4 && std::memcmp(data, "DDS ", 4) == 0 && info.width * info.height <= 256 * 256) {
    plat::IDevice& device = Device();
    System().SetRoundTexturesToPowerOfTwo(size % 2 == 1);
    std::shared_ptr<plat::ITexture> texture;
    plat::CreateTextureFromFileInMemory(device, data, size, 0, plat::USAGE_NONE, plat::FMT_UNKNOWN,
                                        plat::POOL_MANAGED, texture, error);
  }
  return 0;
}
