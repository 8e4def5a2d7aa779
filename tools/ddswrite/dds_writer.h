// Writes DDS files in the formats the engine reads, for test fixtures and demo textures.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/pixel_format.h"

namespace ddswriter {

// One level of ARGB words (0xAARRGGBB, top row first) in the given format's bytes.
std::vector<uint8_t> EncodeLevel(const std::vector<uint32_t>& argb, uint32_t width, uint32_t height,
                                 plat::PixelFormat format);

// A DDS file from already encoded levels. `caps2` lets tests mark cube or volume textures.
std::vector<uint8_t> WriteDds(uint32_t width, uint32_t height, plat::PixelFormat format,
                              const std::vector<std::vector<uint8_t>>& levels, uint32_t caps2 = 0);

// A DDS file from ARGB words, with `mipLevels` levels made by halving.
std::vector<uint8_t> MakeDds(const std::vector<uint32_t>& argb, uint32_t width, uint32_t height,
                             plat::PixelFormat format, uint32_t mipLevels = 1);

}  // namespace ddswriter
