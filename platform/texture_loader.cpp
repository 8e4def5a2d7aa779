/*
 * Decodes an image file and fills a device texture's levels from it, either in one call or split
 * into a header step, a decode step and an upload step. Both paths create a texture in the target
 * format, read back each level the device made, and run MakeLevels. MakeLevels hands each level's
 * bytes to a sink: UploadTo writes them into the texture, and KeepIn stores them in a
 * PendingTexture for FinishTexture. The split path needs PrepareTexture, then FillTexture, then
 * FinishTexture.
 */
#include "platform/texture_loader.h"
#include "platform/pixel_format.h"

#include <algorithm>

#include "platform/image.h"

namespace plat {

namespace {


// Only DXT formats and colour formats with a byte size pass; a depth format such as FMT_D16 gets 0
// from BytesPerPixel and is refused.
bool Known(PixelFormat format) { return IsCompressed(format) || BytesPerPixel(format) != 0; }

// The texture's format for a file of `source` format when `format` is asked for.
PixelFormat TargetFormat(PixelFormat source, PixelFormat format) {
  PixelFormat target = format == FMT_UNKNOWN ? source : format;
  // R8G8B8 always becomes X8R8G8B8, whether it was asked for or comes from a DDS file, so such a
  // file's levels all go through the A8R8G8B8 conversion.
  return target == FMT_R8G8B8 ? FMT_X8R8G8B8 : target;
}

// A full chain is the device's: of the size it may round to.
uint32_t LevelsAsked(int mipLevels, uint32_t width, uint32_t height) {
  // 0 and negative counts ask for the full chain; a larger count is clamped, so 12 levels for
  // 256x64 become 9.
  return mipLevels <= 0 ? 0 : std::min<uint32_t>(static_cast<uint32_t>(mipLevels), MipChainLength(width, height));
}

// `bytes` may be taken when `disposable`.
using LevelSink = DeviceResult (*)(void* context, uint32_t level, std::vector<uint8_t>& bytes, bool disposable);

// Each level the device made, from the decoded image, handed to `sink` in order.
DeviceResult MakeLevels(Image& image, const std::vector<SurfaceDesc>& levels, LevelSink sink, void* context) {
  const PixelFormat source = image.info.format;
  const uint32_t width = image.info.width, height = image.info.height;
  const uint32_t stored = static_cast<uint32_t>(image.levels.size());
  std::vector<uint32_t> argb;  // the previous level's texels, made on demand
  uint32_t argbWidth = 0, argbHeight = 0;
  DeviceResult result = DEV_OK;
  for (uint32_t level = 0; level < levels.size(); ++level) {
    const SurfaceDesc& desc = levels[level];
    const bool storedFits = level < stored && image.levels[level].width == desc.width &&
                            image.levels[level].height == desc.height;
    // Stored data in the right size and format goes out as is, not disposable because the image
    // still owns it. The cached words are dropped, so a level made after it is resampled from the
    // top level instead of halved.
    if (storedFits && desc.format == source) {
      if ((result = sink(context, level, image.levels[level].bytes, false)) != DEV_OK) return result;
      argb.clear();
      continue;
    }
    // Through A8R8G8B8 words: a format change, a rounded size or a generated level.
    std::vector<uint32_t> texels;
    if (storedFits) {
      ConvertToArgb(image.levels[level], source, texels);
    } else if (!argb.empty() && std::max(argbWidth / 2, 1u) == desc.width &&
               std::max(argbHeight / 2, 1u) == desc.height) {
      // The previous level's words are packed back into an A8R8G8B8 level for HalveArgb; a 5x3
      // level halves to 2x1.
      ImageLevel previous;
      previous.width = argbWidth;
      previous.height = argbHeight;
      previous.bytes.resize(argb.size() * 4);
      EncodeArgb(argb, argbWidth, argbHeight, FMT_A8R8G8B8, previous.bytes);
      ImageLevel half = HalveArgb(previous);
      ConvertToArgb(half, FMT_A8R8G8B8, texels);
    } else {
      // Neither stored nor one halving step below the last level, as when the device rounded the
      // size, so the top level is resampled.
      std::vector<uint32_t> top;
      ConvertToArgb(image.levels[0], source, top);
      texels = ResampleArgb(top, width, height, desc.width, desc.height);
    }
    std::vector<uint8_t> bytes;
    if (!EncodeArgb(texels, desc.width, desc.height, desc.format, bytes)) return DEVERR_INVALIDCALL;
    if ((result = sink(context, level, bytes, true)) != DEV_OK) return result;
    // These words seed the next level's halving.
    argb = std::move(texels);
    argbWidth = desc.width;
    argbHeight = desc.height;
  }
  return DEV_OK;
}

void MakeCoverage(const Image& image, AlphaCoverage& coverage) {
  // Only pictures with both sides at least COVERAGE_MIN_SIDE are measured, from the top level in
  // the file's own format. A failed measure gives an empty coverage; smaller pictures keep the
  // empty one both callers set beforehand.
  if (image.info.width >= COVERAGE_MIN_SIDE && image.info.height >= COVERAGE_MIN_SIDE &&
      !ComputeAlphaCoverage(image.levels[0], image.info.format, coverage))
    coverage = AlphaCoverage();
}

DeviceResult UploadTo(void* texture, uint32_t level, std::vector<uint8_t>& bytes, bool) {
  return static_cast<ITexture*>(texture)->UploadLevel(level, bytes.data(), bytes.size());
}

DeviceResult KeepIn(void* pending, uint32_t level, std::vector<uint8_t>& bytes, bool disposable) {
  // The slot must already exist, which PrepareTexture sees to. Stored levels are copied because
  // their Image ends with FillTexture.
  std::vector<uint8_t>& kept = static_cast<PendingTexture*>(pending)->bytes[level];
  if (disposable)
    kept = std::move(bytes);
  else
    kept = bytes;
  return DEV_OK;
}

DeviceResult LevelDescs(ITexture& texture, std::vector<SurfaceDesc>& levels) {
  levels.assign(texture.GetLevelCount(), SurfaceDesc());
  for (uint32_t level = 0; level < levels.size(); ++level) {
    const DeviceResult result = texture.GetLevelDesc(level, levels[level]);
    if (result != DEV_OK) return result;
  }
  return DEV_OK;
}

}  // namespace

DeviceResult CreateTextureFromFileInMemory(IDevice& device, const void* data, size_t size, int mipLevels,
                                           uint32_t usage, PixelFormat format, Pool pool,
                                           std::shared_ptr<ITexture>& texture, std::string& error,
                                           AlphaCoverage* coverage) {
  texture.reset();
  error.clear();
  if (coverage) *coverage = AlphaCoverage();
  Image image;
  // Only bad data fails with `error` set; the later failures come from the format or the device
  // and leave it empty.
  if (!DecodeImage(data, size, image, error)) return DEV_E_FAIL;
  const PixelFormat target = TargetFormat(image.info.format, format);
  if (!Known(target)) return DEVERR_INVALIDCALL;

  std::shared_ptr<ITexture> made;
  DeviceResult result = device.CreateTexture(image.info.width, image.info.height,
                                             LevelsAsked(mipLevels, image.info.width, image.info.height), usage,
                                             target, pool, made);
  if (result != DEV_OK) return result;
  std::vector<SurfaceDesc> levels;
  if ((result = LevelDescs(*made, levels)) != DEV_OK) return result;
  if ((result = MakeLevels(image, levels, UploadTo, made.get())) != DEV_OK) return result;
  if (coverage) MakeCoverage(image, *coverage);
  // Handed out only after every level is uploaded, so a failure never yields a half-filled
  // texture.
  texture = std::move(made);
  return DEV_OK;
}

bool PrepareTexture(IDevice& device, const void* data, size_t size, int mipLevels, uint32_t usage,
                    PixelFormat format, Pool pool, PendingTexture& pending) {
  pending = PendingTexture();
  std::string error;
  ImageInfo info;
  if (!ReadImageInfo(data, size, info, error)) return false;
  const PixelFormat target = TargetFormat(info.format, format);
  if (!Known(target)) return false;
  std::shared_ptr<ITexture> made;
  if (device.CreateTexture(info.width, info.height, LevelsAsked(mipLevels, info.width, info.height), usage, target,
                           pool, made) != DEV_OK ||
      LevelDescs(*made, pending.levels) != DEV_OK)
    return false;
  pending.info = info;
  pending.texture = std::move(made);
  pending.bytes.resize(pending.levels.size());
  return true;
}

void FillTexture(const void* data, size_t size, PendingTexture& pending) {
  Image image;
  std::string error;
  // The decoded picture must match the header PrepareTexture read, in size and format, or the
  // device's levels would not fit it; any mismatch or failure leaves filled false.
  pending.filled = pending.texture && DecodeImage(data, size, image, error) &&
                   image.info.width == pending.info.width && image.info.height == pending.info.height &&
                   image.info.format == pending.info.format &&
                   MakeLevels(image, pending.levels, KeepIn, &pending) == DEV_OK;
  if (pending.filled) MakeCoverage(image, pending.coverage);
}

DeviceResult FinishTexture(PendingTexture& pending, std::shared_ptr<ITexture>& texture) {
  texture.reset();
  if (!pending.filled) return DEV_E_FAIL;
  for (uint32_t level = 0; level < pending.bytes.size(); ++level) {
    const DeviceResult result = UploadTo(pending.texture.get(), level, pending.bytes[level], false);
    if (result != DEV_OK) return result;
    // Swapping with an empty vector gives each level's memory back right after its upload.
    std::vector<uint8_t>().swap(pending.bytes[level]);
  }
  texture = std::move(pending.texture);
  return DEV_OK;
}

}  // namespace plat
