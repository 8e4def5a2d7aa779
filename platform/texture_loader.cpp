#include "platform/texture_loader.h"
#include "platform/pixel_format.h"

#include "platform/alpha_coverage.h"
#include "platform/image.h"

namespace plat {

namespace {


bool Known(PixelFormat format) { return IsCompressed(format) || BytesPerPixel(format) != 0; }

}  // namespace

DeviceResult CreateTextureFromFileInMemory(IDevice& device, const void* data, size_t size, int mipLevels,
                                           uint32_t usage, PixelFormat format, Pool pool,
                                           std::shared_ptr<ITexture>& texture, std::string& error,
                                           AlphaCoverage* coverage) {
  texture.reset();
  error.clear();
  if (coverage) *coverage = AlphaCoverage();
  Image image;
  if (!DecodeImage(data, size, image, error)) return DEV_E_FAIL;
  const PixelFormat source = image.info.format;
  const uint32_t width = image.info.width, height = image.info.height;
  const uint32_t stored = static_cast<uint32_t>(image.levels.size());

  PixelFormat target = format == FMT_UNKNOWN ? source : format;
  if (target == FMT_R8G8B8) target = FMT_X8R8G8B8;
  if (!Known(target)) return DEVERR_INVALIDCALL;

  // A full chain is the device's: of the size it may round to.
  const uint32_t levels =
      mipLevels <= 0 ? 0 : std::min<uint32_t>(static_cast<uint32_t>(mipLevels), MipChainLength(width, height));

  std::shared_ptr<ITexture> made;
  DeviceResult result = device.CreateTexture(width, height, levels, usage, target, pool, made);
  if (result != DEV_OK) return result;

  std::vector<uint32_t> argb;  // the previous level's texels, made on demand
  uint32_t argbWidth = 0, argbHeight = 0;
  for (uint32_t level = 0; level < made->GetLevelCount(); ++level) {
    SurfaceDesc desc;
    if ((result = made->GetLevelDesc(level, desc)) != DEV_OK) return result;
    const bool storedFits = level < stored && image.levels[level].width == desc.width &&
                            image.levels[level].height == desc.height;
    if (storedFits && desc.format == source) {
      const std::vector<uint8_t>& bytes = image.levels[level].bytes;
      if ((result = made->UploadLevel(level, bytes.data(), bytes.size())) != DEV_OK) return result;
      argb.clear();
      continue;
    }
    // Through A8R8G8B8 words: a format change, a rounded size or a generated level.
    std::vector<uint32_t> texels;
    if (storedFits) {
      ConvertToArgb(image.levels[level], source, texels);
    } else if (!argb.empty() && std::max(argbWidth / 2, 1u) == desc.width &&
               std::max(argbHeight / 2, 1u) == desc.height) {
      ImageLevel previous;
      previous.width = argbWidth;
      previous.height = argbHeight;
      previous.bytes.resize(argb.size() * 4);
      EncodeArgb(argb, argbWidth, argbHeight, FMT_A8R8G8B8, previous.bytes);
      ImageLevel half = HalveArgb(previous);
      ConvertToArgb(half, FMT_A8R8G8B8, texels);
    } else {
      std::vector<uint32_t> top;
      ConvertToArgb(image.levels[0], source, top);
      texels = ResampleArgb(top, width, height, desc.width, desc.height);
    }
    std::vector<uint8_t> bytes;
    if (!EncodeArgb(texels, desc.width, desc.height, desc.format, bytes)) return DEVERR_INVALIDCALL;
    if ((result = made->UploadLevel(level, bytes.data(), bytes.size())) != DEV_OK) return result;
    argb = std::move(texels);
    argbWidth = desc.width;
    argbHeight = desc.height;
  }
  if (coverage && width >= COVERAGE_MIN_SIDE && height >= COVERAGE_MIN_SIDE &&
      !ComputeAlphaCoverage(image.levels[0], source, *coverage))
    *coverage = AlphaCoverage();
  texture = std::move(made);
  return DEV_OK;
}

}  // namespace plat
