/*
 * Turns ARGB words into DDS pixel data and wraps the levels in a 128-byte DDS header. MakeDds
 * drives the work: for each mip level it has EncodeLevel pack the pixels, one word at a time for
 * plain formats or as 4 x 4 blocks through stb_dxt for DXT. plat::HalveArgb then makes the next
 * level. WriteDds writes the header in little-endian words and appends the encoded levels in the
 * order given.
 */
#include "dds_writer.h"

#include <stb_dxt.h>

#include <algorithm>
#include <cstring>

#include "platform/image.h"

namespace ddswriter {

namespace {

// Writes a little-endian word at a fixed offset; `out` must already be large enough, as the
// 128-byte header is.
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Rescales an 8-bit channel to `bits` bits with rounding. For example, 200 to 5 bits gives (200 *
// 31 + 127) / 255 = 24.
uint32_t Channel(uint32_t argb, int shift, int bits) {
  uint32_t v = (argb >> shift) & 0xFF;
  return (v * ((1u << bits) - 1) + 127) / 255;
}

void EncodeBlocks(const std::vector<uint32_t>& argb, uint32_t w, uint32_t h, plat::PixelFormat format,
                  std::vector<uint8_t>& out) {
  // Partial blocks at the edges count whole, so a 5 x 3 image takes 2 x 1 blocks.
  const uint32_t bw = (w + 3) / 4, bh = (h + 3) / 4;
  const size_t blockSize = format == plat::FMT_DXT1 ? 8 : 16;
  // Zero-filled because the DXT3 alpha below is ORed in.
  out.assign(static_cast<size_t>(bw) * bh * blockSize, 0);
  for (uint32_t by = 0; by < bh; ++by)
    for (uint32_t bx = 0; bx < bw; ++bx) {
      unsigned char rgba[64];
      uint32_t alpha[16];
      for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) {
          // Past the right or bottom edge, the last column or row is repeated to fill the block.
          uint32_t px = std::min(bx * 4 + x, w - 1), py = std::min(by * 4 + y, h - 1);
          uint32_t c = argb[static_cast<size_t>(py) * w + px];
          unsigned char* t = rgba + (y * 4 + x) * 4;
          t[0] = static_cast<unsigned char>(c >> 16);
          t[1] = static_cast<unsigned char>(c >> 8);
          t[2] = static_cast<unsigned char>(c);
          t[3] = static_cast<unsigned char>(c >> 24);
          alpha[y * 4 + x] = c >> 24;
        }
      uint8_t* block = out.data() + (static_cast<size_t>(by) * bw + bx) * blockSize;
      if (format == plat::FMT_DXT3) {
        // DXT3 keeps 4 bits of alpha per pixel, two pixels to a byte with the low nibble first, in
        // the block's first 8 bytes. (a + 8) / 17 rounds 0..255 to 0..15, so 255 becomes 15. The
        // colour block follows at byte 8.
        for (int i = 0; i < 16; ++i) block[i / 2] |= static_cast<uint8_t>(((alpha[i] + 8) / 17) << ((i & 1) * 4));
        stb_compress_dxt_block(block + 8, rgba, 0, STB_DXT_HIGHQUAL);
      } else {
        // For DXT5, the alpha flag 1 makes stb_dxt write an alpha block before the colour; DXT1
        // gets colour only, in 8 bytes.
        stb_compress_dxt_block(block, rgba, format == plat::FMT_DXT5 ? 1 : 0, STB_DXT_HIGHQUAL);
      }
    }
}

}  // namespace

std::vector<uint8_t> EncodeLevel(const std::vector<uint32_t>& argb, uint32_t w, uint32_t h,
                                 plat::PixelFormat format) {
  std::vector<uint8_t> out;
  if (plat::IsCompressed(format)) {
    EncodeBlocks(argb, w, h, format, out);
    return out;
  }
  const uint32_t bpp = plat::BytesPerPixel(format);
  out.resize(static_cast<size_t>(w) * h * bpp);
  for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) {
    uint32_t c = argb[i];
    uint8_t* p = out.data() + i * bpp;
    uint32_t v = 0;
    switch (format) {
      case plat::FMT_A8R8G8B8: v = c; break;
      // The unused top byte is written as zero.
      case plat::FMT_X8R8G8B8: v = c & 0x00FFFFFFu; break;
      // Three bytes, blue first, stored here directly; continue skips the common store below.
      case plat::FMT_R8G8B8:
        p[0] = static_cast<uint8_t>(c);
        p[1] = static_cast<uint8_t>(c >> 8);
        p[2] = static_cast<uint8_t>(c >> 16);
        continue;
      case plat::FMT_R5G6B5: v = Channel(c, 16, 5) << 11 | Channel(c, 8, 6) << 5 | Channel(c, 0, 5); break;
      case plat::FMT_X1R5G5B5: v = Channel(c, 16, 5) << 10 | Channel(c, 8, 5) << 5 | Channel(c, 0, 5); break;
      case plat::FMT_A1R5G5B5:
        // Alpha of 128 or more sets the single alpha bit.
        v = ((c >> 24) >= 128 ? 0x8000u : 0u) | Channel(c, 16, 5) << 10 | Channel(c, 8, 5) << 5 | Channel(c, 0, 5);
        break;
      case plat::FMT_A4R4G4B4:
        v = Channel(c, 24, 4) << 12 | Channel(c, 16, 4) << 8 | Channel(c, 8, 4) << 4 | Channel(c, 0, 4);
        break;
      default: break;
    }
    // Stores the packed value little-endian, in the format's byte count.
    for (uint32_t b = 0; b < bpp; ++b) p[b] = static_cast<uint8_t>(v >> (8 * b));
  }
  return out;
}

// Header fields follow the DDS layout: the size 124, flags, height, width, linear size, mip count
// at 28, and the 32-byte pixel format block at 76.
std::vector<uint8_t> WriteDds(uint32_t w, uint32_t h, plat::PixelFormat format,
                              const std::vector<std::vector<uint8_t>>& levels, uint32_t caps2) {
  std::vector<uint8_t> out(128, 0);
  std::memcpy(out.data(), "DDS ", 4);
  const uint32_t kCaps = 0x1, kHeight = 0x2, kWidth = 0x4, kPixelFormat = 0x1000, kMipCount = 0x20000;
  Put32(out, 4, 124);
  // The mip count flag is set only when there is more than one level.
  Put32(out, 8, kCaps | kHeight | kWidth | kPixelFormat | (levels.size() > 1 ? kMipCount : 0));
  Put32(out, 12, h);
  Put32(out, 16, w);
  // The linear size is the first level's byte count, or 0 when there are no levels.
  Put32(out, 20, levels.empty() ? 0 : static_cast<uint32_t>(levels[0].size()));
  Put32(out, 28, static_cast<uint32_t>(levels.size()));
  Put32(out, 76, 32);
  if (plat::IsCompressed(format)) {
    // Flag 0x4 marks a four-character code. The format's enum value is written as that code.
    Put32(out, 80, 0x4);
    Put32(out, 84, format);
  } else {
    uint32_t bits = plat::BytesPerPixel(format) * 8, r = 0, g = 0, b = 0, a = 0;
    switch (format) {
      case plat::FMT_A8R8G8B8: a = 0xFF000000u; [[fallthrough]];
      case plat::FMT_X8R8G8B8:
      case plat::FMT_R8G8B8: r = 0xFF0000; g = 0xFF00; b = 0xFF; break;
      case plat::FMT_R5G6B5: r = 0xF800; g = 0x7E0; b = 0x1F; break;
      case plat::FMT_A1R5G5B5: a = 0x8000; [[fallthrough]];
      case plat::FMT_X1R5G5B5: r = 0x7C00; g = 0x3E0; b = 0x1F; break;
      case plat::FMT_A4R4G4B4: a = 0xF000; r = 0xF00; g = 0xF0; b = 0xF; break;
      default: break;
    }
    // 0x40 marks RGB masks; 0x1 is added when there is an alpha mask.
    Put32(out, 80, 0x40 | (a ? 0x1 : 0));
    Put32(out, 88, bits);
    Put32(out, 92, r);
    Put32(out, 96, g);
    Put32(out, 100, b);
    Put32(out, 104, a);
  }
  // 0x1000 marks a texture. With mips, the complex and mipmap flags are added too.
  Put32(out, 108, 0x1000 | (levels.size() > 1 ? 0x400008 : 0));
  Put32(out, 112, caps2);
  for (const auto& level : levels) out.insert(out.end(), level.begin(), level.end());
  return out;
}

// level.bytes holds the ARGB words as raw bytes and is copied back into words before encoding.
// Each pass encodes the current level, then replaces it with plat::HalveArgb's result. The header
// keeps the full size, and a mipLevels of 0 counts as 1.
std::vector<uint8_t> MakeDds(const std::vector<uint32_t>& argb, uint32_t w, uint32_t h,
                             plat::PixelFormat format, uint32_t mipLevels) {
  std::vector<std::vector<uint8_t>> levels;
  plat::ImageLevel level;
  level.width = w;
  level.height = h;
  level.bytes.resize(argb.size() * 4);
  std::memcpy(level.bytes.data(), argb.data(), level.bytes.size());
  for (uint32_t i = 0; i < std::max(mipLevels, 1u); ++i) {
    std::vector<uint32_t> words(static_cast<size_t>(level.width) * level.height);
    std::memcpy(words.data(), level.bytes.data(), words.size() * 4);
    levels.push_back(EncodeLevel(words, level.width, level.height, format));
    level = plat::HalveArgb(level);
  }
  return WriteDds(w, h, format, levels);
}

}  // namespace ddswriter
