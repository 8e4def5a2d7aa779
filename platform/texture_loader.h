// Textures made from image files in memory (PNG, JPG, BMP, TGA, DDS), with their mip chain.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/alpha_coverage.h"
#include "platform/graphics.h"
#include "platform/image.h"

namespace plat {

// Makes a texture of the image's own size. `mipLevels` 0 or -1 asks for the full chain: a DDS
// file's stored levels are used, the rest are made by halving. `format` 0 keeps the file's format (A8R8G8B8 for everything but DDS); a
// texture the device rounds to another size gets a resampled image. On failure `error` holds
// the reason for bad data and stays empty when the device refused. With `coverage`, a picture
// of at least COVERAGE_MIN_SIDE texels a side gets the coverage of its top level there (others
// an empty one).
constexpr uint32_t COVERAGE_MIN_SIDE = 256;
DeviceResult CreateTextureFromFileInMemory(IDevice& device, const void* data, size_t size, int mipLevels,
                                           uint32_t usage, PixelFormat format, Pool pool,
                                           std::shared_ptr<ITexture>& texture, std::string& error,
                                           AlphaCoverage* coverage = nullptr);

// The same in three steps, so that the slow middle one can run on a worker thread: PrepareTexture
// (on the device's thread) reads the header and makes the texture, FillTexture (on any thread,
// the bytes kept until it returns) decodes the image into the levels, and FinishTexture (on the
// device's thread) hands them to the texture. False, or a failed fill or finish: the caller makes
// the texture the usual way, which says why.
struct PendingTexture {
  ImageInfo info;
  std::shared_ptr<ITexture> texture;
  std::vector<SurfaceDesc> levels;           // as the device made them
  std::vector<std::vector<uint8_t>> bytes;   // one per level, once filled
  AlphaCoverage coverage;                    // as CreateTextureFromFileInMemory gives it
  bool filled = false;
};
bool PrepareTexture(IDevice& device, const void* data, size_t size, int mipLevels, uint32_t usage,
                    PixelFormat format, Pool pool, PendingTexture& pending);
void FillTexture(const void* data, size_t size, PendingTexture& pending);
DeviceResult FinishTexture(PendingTexture& pending, std::shared_ptr<ITexture>& texture);

}  // namespace plat
