// Pixel formats, numbered as the data and the engine quote them.
#pragma once
#include <cstdint>

namespace plat {

enum PixelFormat : uint32_t {
  FMT_UNKNOWN = 0,
  FMT_R8G8B8 = 20,
  FMT_A8R8G8B8 = 21,
  FMT_X8R8G8B8 = 22,
  FMT_R5G6B5 = 23,
  FMT_X1R5G5B5 = 24,
  FMT_A1R5G5B5 = 25,
  FMT_A4R4G4B4 = 26,
  FMT_D32 = 71,
  FMT_D24S8 = 75,
  FMT_D24X8 = 77,
  FMT_D16 = 80,
  FMT_DXT1 = 0x31545844,  // "DXT1"
  FMT_DXT3 = 0x33545844,  // "DXT3"
  FMT_DXT5 = 0x35545844,  // "DXT5"
};

inline bool IsCompressed(PixelFormat f) { return f == FMT_DXT1 || f == FMT_DXT3 || f == FMT_DXT5; }

// Bytes per pixel of an uncompressed colour format, 0 for the others.
uint32_t BytesPerPixel(PixelFormat format);

// Bytes of one level of the given size, tightly packed (compressed formats by 4x4 blocks).
uint64_t LevelSize(PixelFormat format, uint32_t width, uint32_t height);

const char* FormatName(PixelFormat format);

// Levels of a full mip chain down to 1x1 (an 8x4 texture has 4).
uint32_t MipChainLength(uint32_t width, uint32_t height);

}  // namespace plat
