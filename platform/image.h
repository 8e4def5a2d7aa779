// Image files from memory: PNG, JPG, BMP and TGA through stb_image, DDS through our own reader.
// Nothing here needs a device; textures are made from the decoded levels.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/pixel_format.h"

namespace plat {

struct ImageInfo {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t mipLevels = 1;  // levels stored in the file
  PixelFormat format = FMT_UNKNOWN;
  bool dds = false;
};

struct ImageLevel {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> bytes;  // tightly packed rows, top row first
};

struct Image {
  ImageInfo info;
  std::vector<ImageLevel> levels;  // DDS: every stored level in the file's format;
                                   // other files: one A8R8G8B8 level
};

// Both answer false with a reason in `error` for anything they cannot read.
bool ReadImageInfo(const void* data, size_t size, ImageInfo& info, std::string& error);
bool DecodeImage(const void* data, size_t size, Image& image, std::string& error);
// Whether DecodeImage takes the file, without keeping its pixels: a DDS file's header and the
// length of its mip chain are checked, other files are decoded.
bool CheckImage(const void* data, size_t size, std::string& error);

// The DDS reader alone (also used by the fuzz target).
bool DecodeDds(const void* data, size_t size, Image& image, std::string& error);

// Texels of one level as A8R8G8B8 words (0xAARRGGBB), top row first; DXT blocks decoded.
// Formats without alpha give alpha 255.
bool ConvertToArgb(const ImageLevel& level, PixelFormat format, std::vector<uint32_t>& out);

// A8R8G8B8 words (top row first) as one level in `format`; DXT through block compression.
// X8R8G8B8 keeps alpha 255. False for formats this cannot write.
bool EncodeArgb(const std::vector<uint32_t>& argb, uint32_t width, uint32_t height, PixelFormat format,
                std::vector<uint8_t>& out);

// Bilinear resampling of A8R8G8B8 words to another size (texel centres aligned).
std::vector<uint32_t> ResampleArgb(const std::vector<uint32_t>& argb, uint32_t width, uint32_t height,
                                   uint32_t newWidth, uint32_t newHeight);

// Halves an A8R8G8B8 level with a 2x2 box filter (for generated mip chains).
ImageLevel HalveArgb(const ImageLevel& level);

}  // namespace plat
