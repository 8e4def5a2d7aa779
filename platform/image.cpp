/*
 * Turns image files into levels of pixel bytes and converts those levels to and from one ARGB word
 * per pixel. DDS files are parsed by hand: the header is checked, its pixel format matched and the
 * whole mip chain measured against the file length before any bytes are copied. Every other format
 * goes through stb_image, forced to four channels and reordered into A8R8G8B8. ConvertToArgb and
 * EncodeArgb cover the uncompressed formats and DXT1/3/5 blocks, with stb_dxt encoding.
 * ResampleArgb and HalveArgb scale the converted data. The decoders report failure as false with a
 * reason in error.
 */
#include "platform/image.h"
#include "platform/pixel_format.h"

#include <stb_dxt.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace plat {

// Bytes per pixel of the uncompressed colour formats. Compressed, depth and unknown formats answer
// 0, which LevelSize and EncodeArgb take as a format not laid out pixel by pixel.
uint32_t BytesPerPixel(PixelFormat format) {
  switch (format) {
    case FMT_A8R8G8B8:
    case FMT_X8R8G8B8: return 4;
    case FMT_R8G8B8: return 3;
    case FMT_R5G6B5:
    case FMT_X1R5G5B5:
    case FMT_A1R5G5B5:
    case FMT_A4R4G4B4: return 2;
    default: return 0;
  }
}

// Compressed levels round each side up to whole 4x4 blocks, 8 bytes per DXT1 block and 16 for DXT3
// or DXT5. A 5x3 DXT1 level is 2x1 blocks, 16 bytes. The product is 64-bit, so large sides cannot
// overflow it.
uint64_t LevelSize(PixelFormat format, uint32_t width, uint32_t height) {
  if (IsCompressed(format)) {
    uint64_t blocks = static_cast<uint64_t>((width + 3) / 4) * ((height + 3) / 4);
    return blocks * (format == FMT_DXT1 ? 8 : 16);
  }
  return static_cast<uint64_t>(width) * height * BytesPerPixel(format);
}

const char* FormatName(PixelFormat format) {
  switch (format) {
    case FMT_R8G8B8: return "R8G8B8";
    case FMT_A8R8G8B8: return "A8R8G8B8";
    case FMT_X8R8G8B8: return "X8R8G8B8";
    case FMT_R5G6B5: return "R5G6B5";
    case FMT_X1R5G5B5: return "X1R5G5B5";
    case FMT_A1R5G5B5: return "A1R5G5B5";
    case FMT_A4R4G4B4: return "A4R4G4B4";
    case FMT_D32: return "D32";
    case FMT_D24S8: return "D24S8";
    case FMT_D24X8: return "D24X8";
    case FMT_D16: return "D16";
    case FMT_DXT1: return "DXT1";
    case FMT_DXT3: return "DXT3";
    case FMT_DXT5: return "DXT5";
    default: return "UNKNOWN";
  }
}

// Counts levels down to 1x1 along the longer side: 256x64 gives 9, and 5x3 gives 3 (5, 2, 1).
// Sides of 0 give 1.
uint32_t MipChainLength(uint32_t width, uint32_t height) {
  uint32_t side = width > height ? width : height, levels = 1;
  while (side > 1) {
    side >>= 1;
    ++levels;
  }
  return levels;
}

namespace {

constexpr uint32_t kMaxSide = 16384;

// Little-endian read done byte by byte, so it works at any alignment and on any host byte order.
uint32_t Read32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}


// Pixel format of a DDS pixel-format block, FMT_UNKNOWN when it is none of ours.
PixelFormat DdsFormat(const uint8_t* pf) {
  const uint32_t flags = Read32(pf + 4), fourcc = Read32(pf + 8), bits = Read32(pf + 12);
  const uint32_t r = Read32(pf + 16), g = Read32(pf + 20), b = Read32(pf + 24), a = Read32(pf + 28);
  const uint32_t kFourCC = 0x4, kRgb = 0x40, kAlphaPixels = 0x1;
  // Compressed formats are known by their four-character code. The DXT1/3/5 PixelFormat values
  // equal those codes, so the code is cast straight to the format.
  if (flags & kFourCC) {
    if (fourcc == FMT_DXT1 || fourcc == FMT_DXT3 || fourcc == FMT_DXT5) return static_cast<PixelFormat>(fourcc);
    return FMT_UNKNOWN;
  }
  if (!(flags & kRgb)) return FMT_UNKNOWN;
  // The alpha mask counts only when the header says alpha pixels are present. A 32-bit layout with
  // the full alpha mask becomes A8R8G8B8; any other 32-bit one becomes X8R8G8B8.
  const uint32_t alpha = (flags & kAlphaPixels) ? a : 0;
  if (bits == 32 && r == 0xFF0000 && g == 0xFF00 && b == 0xFF) return alpha == 0xFF000000u ? FMT_A8R8G8B8 : FMT_X8R8G8B8;
  if (bits == 24 && r == 0xFF0000 && g == 0xFF00 && b == 0xFF) return FMT_R8G8B8;
  if (bits == 16 && r == 0xF800 && g == 0x7E0 && b == 0x1F) return FMT_R5G6B5;
  if (bits == 16 && r == 0x7C00 && g == 0x3E0 && b == 0x1F) return alpha == 0x8000 ? FMT_A1R5G5B5 : FMT_X1R5G5B5;
  // A 4-4-4-4 layout is accepted only with its alpha mask; without it, it matches no format.
  if (bits == 16 && r == 0xF00 && g == 0xF0 && b == 0xF && alpha == 0xF000) return FMT_A4R4G4B4;
  return FMT_UNKNOWN;
}

// Stores the reason and answers false, so each check is a single return.
bool Fail(std::string& error, const std::string& reason) {
  error = reason;
  return false;
}

// Checks the 128-byte header (magic, both structure sizes, no cube or volume flags, sides
// 1..kMaxSide, a known pixel format) and fills info. The pixel data is not examined.
bool ReadDdsHeader(const uint8_t* p, size_t size, ImageInfo& info, std::string& error) {
  if (size < 128) return Fail(error, "file too short for a DDS header");
  if (std::memcmp(p, "DDS ", 4) != 0) return Fail(error, "not a DDS file");
  if (Read32(p + 4) != 124) return Fail(error, "bad DDS header size");
  if (Read32(p + 76) != 32) return Fail(error, "bad DDS pixel format size");
  const uint32_t flags = Read32(p + 8), height = Read32(p + 12), width = Read32(p + 16);
  const uint32_t mips = Read32(p + 28), caps2 = Read32(p + 112);
  if (caps2 & 0x200) return Fail(error, "cube textures are not supported");
  if (caps2 & 0x200000) return Fail(error, "volume textures are not supported");
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
    return Fail(error, "DDS size out of range");
  PixelFormat format = DdsFormat(p + 76);
  if (format == FMT_UNKNOWN) return Fail(error, "unsupported DDS pixel format");
  // The header's mip count is used only when its flag is set and the count is nonzero; otherwise
  // there is one level. A count above MipChainLength is rejected, so 256x64 takes at most 9
  // levels.
  uint32_t levels = (flags & 0x20000) && mips > 0 ? mips : 1;
  if (levels > MipChainLength(width, height)) return Fail(error, "DDS mip count beyond the chain");
  info.width = width;
  info.height = height;
  info.mipLevels = levels;
  info.format = format;
  info.dds = true;
  return true;
}

// Adding half the divisor rounds to nearest: the 5-bit value 16 gives (16*255+15)/31 = 132, and
// the 6-bit value 63 gives 255.
uint32_t Expand(uint32_t value, int bits) {
  // Scales a bits-wide channel to 8 bits, so that full scale stays 255.
  return bits == 8 ? value : (value * 255 + ((1u << bits) - 1) / 2) / ((1u << bits) - 1);
}

uint32_t Rgb565ToArgb(uint16_t c) {
  return 0xFF000000u | Expand((c >> 11) & 0x1F, 5) << 16 | Expand((c >> 5) & 0x3F, 6) << 8 | Expand(c & 0x1F, 5);
}

// The endpoints come from the first four bytes. In four-colour mode the other two colours lie at
// 1/3 and 2/3 between them. In DXT1's three-colour mode (c0 <= c1) the third is their average and
// the fourth is transparent black. DXT3 and DXT5 colour blocks always use four colours.
void DecodeColourBlock(const uint8_t* block, bool dxt1, uint32_t colours[4]) {
  const uint16_t c0 = static_cast<uint16_t>(block[0] | block[1] << 8);
  const uint16_t c1 = static_cast<uint16_t>(block[2] | block[3] << 8);
  colours[0] = Rgb565ToArgb(c0);
  colours[1] = Rgb565ToArgb(c1);
  auto channel = [&](int shift, int w0, int w1, int div) {
    uint32_t a = (colours[0] >> shift) & 0xFF, b = (colours[1] >> shift) & 0xFF;
    return ((a * w0 + b * w1) / div) << shift;
  };
  if (!dxt1 || c0 > c1) {
    colours[2] = 0xFF000000u | channel(16, 2, 1, 3) | channel(8, 2, 1, 3) | channel(0, 2, 1, 3);
    colours[3] = 0xFF000000u | channel(16, 1, 2, 3) | channel(8, 1, 2, 3) | channel(0, 1, 2, 3);
  } else {
    colours[2] = 0xFF000000u | channel(16, 1, 1, 2) | channel(8, 1, 1, 2) | channel(0, 1, 1, 2);
    colours[3] = 0x00000000u;
  }
}

void DecodeDxtBlock(const uint8_t* block, PixelFormat format, uint32_t out[16]) {
  // DXT3 and DXT5 blocks carry 8 alpha bytes before the colour block; a DXT1 block is the colour
  // block alone.
  const uint8_t* colourBlock = format == FMT_DXT1 ? block : block + 8;
  uint32_t colours[4];
  DecodeColourBlock(colourBlock, format == FMT_DXT1, colours);
  const uint32_t indices = Read32(colourBlock + 4);
  // Each texel has a 2-bit palette index, texel 0 in the lowest bits, row by row.
  for (int i = 0; i < 16; ++i) out[i] = colours[(indices >> (2 * i)) & 3];
  if (format == FMT_DXT3) {
    for (int i = 0; i < 16; ++i) {
      // Two 4-bit alphas per byte, low nibble first; multiplying by 17 maps 15 to 255.
      uint32_t a = (block[i / 2] >> ((i & 1) * 4)) & 0xF;
      out[i] = (out[i] & 0x00FFFFFFu) | (a * 17) << 24;
    }
  } else if (format == FMT_DXT5) {
    uint32_t a[8];
    a[0] = block[0];
    a[1] = block[1];
    // Eight-entry alpha palette. With a0 > a1 there are six steps between the endpoints, e.g. a0
    // 255 and a1 0 give a2 = 6*255/7 = 218. Otherwise there are four steps, plus 0 and 255.
    if (a[0] > a[1]) {
      for (int i = 1; i < 7; ++i) a[i + 1] = ((7 - i) * a[0] + i * a[1]) / 7;
    } else {
      for (int i = 1; i < 5; ++i) a[i + 1] = ((5 - i) * a[0] + i * a[1]) / 5;
      a[6] = 0;
      a[7] = 255;
    }
    uint64_t bits = 0;
    // The sixteen 3-bit indices are packed little-endian into the six bytes after the two
    // endpoints.
    for (int i = 0; i < 6; ++i) bits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i) out[i] = (out[i] & 0x00FFFFFFu) | a[(bits >> (3 * i)) & 7] << 24;
  }
}

}  // namespace

namespace {

// A DDS file's header, and the whole mip chain it states within the file.
bool ReadDdsWhole(const uint8_t* p, size_t size, ImageInfo& info, std::string& error) {
  if (!p || !ReadDdsHeader(p, size, info, error)) return false;
  uint64_t chain = 0;
  uint32_t w = info.width, h = info.height;
  for (uint32_t i = 0; i < info.mipLevels; ++i) {
    chain += LevelSize(info.format, w, h);
    w = w > 1 ? w / 2 : 1;
    h = h > 1 ? h / 2 : 1;
  }
  // The header check guaranteed size >= 128, so the subtraction cannot wrap. Bytes past the chain
  // are allowed.
  if (chain > size - 128) return Fail(error, "DDS data shorter than its mip chain");
  return true;
}

}  // namespace

bool DecodeDds(const void* data, size_t size, Image& image, std::string& error) {
  // Cleared first, so a failure leaves an empty image instead of a previous one.
  image = Image();
  const uint8_t* p = static_cast<const uint8_t*>(data);
  ImageInfo info;
  if (!ReadDdsWhole(p, size, info, error)) return false;
  uint64_t offset = 128;
  uint32_t w = info.width, h = info.height;
  std::vector<ImageLevel> levels;
  for (uint32_t i = 0; i < info.mipLevels; ++i) {
    uint64_t bytes = LevelSize(info.format, w, h);
    ImageLevel level;
    level.width = w;
    level.height = h;
    // In bounds because ReadDdsWhole confirmed that the whole chain fits after the 128-byte
    // header.
    level.bytes.assign(p + offset, p + offset + bytes);
    levels.push_back(std::move(level));
    offset += bytes;
    // Each side halves down to 1, so 5x3 gives levels 5x3, 2x1 and 1x1, the same walk ReadDdsWhole
    // measured.
    w = w > 1 ? w / 2 : 1;
    h = h > 1 ? h / 2 : 1;
  }
  image.info = info;
  image.levels = std::move(levels);
  return true;
}

bool ReadImageInfo(const void* data, size_t size, ImageInfo& info, std::string& error) {
  info = ImageInfo();
  const uint8_t* p = static_cast<const uint8_t*>(data);
  if (!p || size == 0) return Fail(error, "empty file");
  // For DDS only the header is read, so a truncated file passes here and fails in DecodeImage.
  if (size >= 4 && std::memcmp(p, "DDS ", 4) == 0) return ReadDdsHeader(p, size, info, error);
  // stb takes an int length, so larger files are refused before the cast.
  if (size > 0x7FFFFFFF) return Fail(error, "file too large");
  int w = 0, h = 0, comp = 0;
  if (!stbi_info_from_memory(p, static_cast<int>(size), &w, &h, &comp))
    return Fail(error, std::string("unreadable image: ") + stbi_failure_reason());
  info.width = static_cast<uint32_t>(w);
  info.height = static_cast<uint32_t>(h);
  // Non-DDS images are reported as A8R8G8B8 because DecodeImage asks stb for four channels and
  // reorders them into that format.
  info.format = FMT_A8R8G8B8;
  return true;
}

bool CheckImage(const void* data, size_t size, std::string& error) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  // DDS is validated by its header and chain length without copying pixels. Every other format is
  // decoded in full and the result discarded.
  if (p && size >= 4 && std::memcmp(p, "DDS ", 4) == 0) {
    ImageInfo info;
    return ReadDdsWhole(p, size, info, error);
  }
  Image image;
  return DecodeImage(data, size, image, error);
}

bool DecodeImage(const void* data, size_t size, Image& image, std::string& error) {
  image = Image();
  const uint8_t* p = static_cast<const uint8_t*>(data);
  if (!p || size == 0) return Fail(error, "empty file");
  if (size >= 4 && std::memcmp(p, "DDS ", 4) == 0) return DecodeDds(data, size, image, error);
  if (size > 0x7FFFFFFF) return Fail(error, "file too large");
  int w = 0, h = 0, comp = 0;
  // The last argument asks stb for four RGBA bytes per pixel whatever the file holds; comp still
  // receives the file's own channel count.
  stbi_uc* pixels = stbi_load_from_memory(p, static_cast<int>(size), &w, &h, &comp, 4);
  if (!pixels) return Fail(error, std::string("unreadable image: ") + stbi_failure_reason());
  ImageLevel level;
  level.width = static_cast<uint32_t>(w);
  level.height = static_cast<uint32_t>(h);
  level.bytes.resize(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) {
    // RGBA bytes to the A8R8G8B8 word in memory: B, G, R, A.
    level.bytes[i * 4 + 0] = pixels[i * 4 + 2];
    level.bytes[i * 4 + 1] = pixels[i * 4 + 1];
    level.bytes[i * 4 + 2] = pixels[i * 4 + 0];
    level.bytes[i * 4 + 3] = pixels[i * 4 + 3];
  }
  // stb's buffer is freed once its pixels have been copied.
  stbi_image_free(pixels);
  image.info.width = level.width;
  image.info.height = level.height;
  image.info.format = FMT_A8R8G8B8;
  image.levels.push_back(std::move(level));
  return true;
}

bool ConvertToArgb(const ImageLevel& level, PixelFormat format, std::vector<uint32_t>& out) {
  const uint64_t need = LevelSize(format, level.width, level.height);
  // Fails without a reason when the format has no size (depth or unknown) or the bytes fall short
  // of the level.
  if (need == 0 || level.bytes.size() < need) return false;
  const size_t count = static_cast<size_t>(level.width) * level.height;
  out.assign(count, 0);
  const uint8_t* p = level.bytes.data();
  if (IsCompressed(format)) {
    // Edge blocks of sides that are not multiples of 4 are decoded whole, and texels beyond the
    // level are dropped.
    const uint32_t bw = (level.width + 3) / 4, bh = (level.height + 3) / 4;
    const size_t blockSize = format == FMT_DXT1 ? 8 : 16;
    uint32_t texels[16];
    for (uint32_t by = 0; by < bh; ++by)
      for (uint32_t bx = 0; bx < bw; ++bx) {
        DecodeDxtBlock(p + (static_cast<size_t>(by) * bw + bx) * blockSize, format, texels);
        for (uint32_t y = 0; y < 4; ++y)
          for (uint32_t x = 0; x < 4; ++x) {
            uint32_t px = bx * 4 + x, py = by * 4 + y;
            if (px < level.width && py < level.height)
              out[static_cast<size_t>(py) * level.width + px] = texels[y * 4 + x];
          }
      }
    return true;
  }
  for (size_t i = 0; i < count; ++i) {
    uint32_t v = 0;
    switch (format) {
      // A8R8G8B8 bytes in memory are B, G, R, A, so a little-endian read gives the ARGB word
      // directly.
      case FMT_A8R8G8B8: v = Read32(p + i * 4); break;
      case FMT_X8R8G8B8: v = Read32(p + i * 4) | 0xFF000000u; break;
      // R8G8B8 stores B, G, R in that order, with no alpha byte.
      case FMT_R8G8B8: v = 0xFF000000u | p[i * 3 + 2] << 16 | p[i * 3 + 1] << 8 | p[i * 3]; break;
      default: {
        uint32_t c = p[i * 2] | p[i * 2 + 1] << 8;
        if (format == FMT_R5G6B5) {
          v = Rgb565ToArgb(static_cast<uint16_t>(c));
        } else if (format == FMT_A4R4G4B4) {
          // Each 4-bit channel times 17 fills 8 bits: 0xF becomes 0xFF.
          v = ((c >> 12) & 0xF) * 17 << 24 | ((c >> 8) & 0xF) * 17 << 16 | ((c >> 4) & 0xF) * 17 << 8 | (c & 0xF) * 17;
        } else {  // X1R5G5B5, A1R5G5B5
          // X1R5G5B5 is opaque whatever its top bit holds; A1R5G5B5 is opaque only when that bit
          // is set.
          uint32_t a = format == FMT_X1R5G5B5 || (c & 0x8000) ? 0xFF : 0;
          v = a << 24 | Expand((c >> 10) & 0x1F, 5) << 16 | Expand((c >> 5) & 0x1F, 5) << 8 | Expand(c & 0x1F, 5);
        }
      }
    }
    out[i] = v;
  }
  return true;
}

namespace {

// Scales an 8-bit channel down to a channel that many bits wide, rounding to nearest. At 5 bits,
// 255 gives (255*31+127)/255 = 31 and 128 gives 16.
uint32_t Channel(uint32_t argb, int shift, int bits) {
  uint32_t v = (argb >> shift) & 0xFF;
  return (v * ((1u << bits) - 1) + 127) / 255;
}

}  // namespace

bool EncodeArgb(const std::vector<uint32_t>& argb, uint32_t width, uint32_t height, PixelFormat format,
                std::vector<uint8_t>& out) {
  const size_t count = static_cast<size_t>(width) * height;
  // Empty sizes and too few words fail; extra words are ignored.
  if (argb.size() < count || width == 0 || height == 0) return false;
  if (IsCompressed(format)) {
    const uint32_t bw = (width + 3) / 4, bh = (height + 3) / 4;
    const size_t blockSize = format == FMT_DXT1 ? 8 : 16;
    out.assign(static_cast<size_t>(bw) * bh * blockSize, 0);
    for (uint32_t by = 0; by < bh; ++by)
      for (uint32_t bx = 0; bx < bw; ++bx) {
        unsigned char rgba[64];
        for (uint32_t y = 0; y < 4; ++y)
          for (uint32_t x = 0; x < 4; ++x) {
            // Texels past the image repeat its last column or row, so partial edge blocks are
            // encoded from real colours.
            uint32_t px = std::min(bx * 4 + x, width - 1), py = std::min(by * 4 + y, height - 1);
            uint32_t c = argb[static_cast<size_t>(py) * width + px];
            unsigned char* t = rgba + (y * 4 + x) * 4;
            // stb_dxt takes R, G, B, A bytes per texel.
            t[0] = static_cast<unsigned char>(c >> 16);
            t[1] = static_cast<unsigned char>(c >> 8);
            t[2] = static_cast<unsigned char>(c);
            t[3] = static_cast<unsigned char>(c >> 24);
          }
        uint8_t* block = out.data() + (static_cast<size_t>(by) * bw + bx) * blockSize;
        if (format == FMT_DXT3) {
          for (int i = 0; i < 16; ++i)
            block[i / 2] |= static_cast<uint8_t>(((rgba[i * 4 + 3] + 8) / 17) << ((i & 1) * 4));
          // The colour block follows the alpha bytes; flag 0 asks stb for colour only.
          stb_compress_dxt_block(block + 8, rgba, 0, STB_DXT_HIGHQUAL);
        } else {
          // For DXT5 the flag makes stb write its alpha block in front of the colour block; DXT1
          // gets colour only.
          stb_compress_dxt_block(block, rgba, format == FMT_DXT5 ? 1 : 0, STB_DXT_HIGHQUAL);
        }
      }
    return true;
  }
  const uint32_t bpp = BytesPerPixel(format);
  if (bpp == 0) return false;
  out.resize(count * bpp);
  for (size_t i = 0; i < count; ++i) {
    const uint32_t c = argb[i];
    uint8_t* p = out.data() + i * bpp;
    uint32_t v = 0;
    switch (format) {
      case FMT_A8R8G8B8: v = c; break;
      // X8R8G8B8 stores its unused byte as 0xFF.
      case FMT_X8R8G8B8: v = c | 0xFF000000u; break;
      case FMT_R8G8B8:
        p[0] = static_cast<uint8_t>(c);
        p[1] = static_cast<uint8_t>(c >> 8);
        p[2] = static_cast<uint8_t>(c >> 16);
        continue;
      case FMT_R5G6B5: v = Channel(c, 16, 5) << 11 | Channel(c, 8, 6) << 5 | Channel(c, 0, 5); break;
      // X1R5G5B5 sets its unused top bit, the bit ConvertToArgb ignores for this format.
      case FMT_X1R5G5B5: v = 0x8000u | Channel(c, 16, 5) << 10 | Channel(c, 8, 5) << 5 | Channel(c, 0, 5); break;
      case FMT_A1R5G5B5:
        // Alpha of 128 and above becomes an opaque pixel.
        v = ((c >> 24) >= 128 ? 0x8000u : 0u) | Channel(c, 16, 5) << 10 | Channel(c, 8, 5) << 5 | Channel(c, 0, 5);
        break;
      case FMT_A4R4G4B4:
        v = Channel(c, 24, 4) << 12 | Channel(c, 16, 4) << 8 | Channel(c, 8, 4) << 4 | Channel(c, 0, 4);
        break;
      default: return false;
    }
    // Written low byte first, the layout ConvertToArgb reads back.
    for (uint32_t b = 0; b < bpp; ++b) p[b] = static_cast<uint8_t>(v >> (8 * b));
  }
  return true;
}

std::vector<uint32_t> ResampleArgb(const std::vector<uint32_t>& argb, uint32_t width, uint32_t height,
                                   uint32_t newWidth, uint32_t newHeight) {
  std::vector<uint32_t> out(static_cast<size_t>(newWidth) * newHeight, 0);
  // A missing or short source gives an all-zero image of the new size, not an error.
  if (width == 0 || height == 0 || argb.size() < static_cast<size_t>(width) * height) return out;
  auto clampTo = [](int i, uint32_t size) { return static_cast<uint32_t>(std::max(0, std::min(i, static_cast<int>(size) - 1))); };
  // The columns' sources and weights are the same on every row: worked out once.
  struct Column {
    uint32_t left, right;
    float weight;
  };
  std::vector<Column> columns(newWidth);
  for (uint32_t x = 0; x < newWidth; ++x) {
    // Maps the destination pixel's centre into the source. Shrinking 4 columns to 2, x 0 maps to
    // 0.5 and blends columns 0 and 1 equally. Growing 2 to 4, x 0 maps to -0.25, and both taps
    // clamp to column 0.
    const float sx = (x + 0.5f) * width / newWidth - 0.5f;
    const int x0 = static_cast<int>(std::floor(sx));
    columns[x] = {clampTo(x0, width), clampTo(x0 + 1, width), sx - x0};
  }
  for (uint32_t y = 0; y < newHeight; ++y) {
    const float sy = (y + 0.5f) * height / newHeight - 0.5f;
    const int y0 = static_cast<int>(std::floor(sy));
    const float fy = sy - y0;
    const uint32_t* upper = argb.data() + static_cast<size_t>(clampTo(y0, height)) * width;
    const uint32_t* lower = argb.data() + static_cast<size_t>(clampTo(y0 + 1, height)) * width;
    uint32_t* row = out.data() + static_cast<size_t>(y) * newWidth;
    for (uint32_t x = 0; x < newWidth; ++x) {
      const Column& column = columns[x];
      const float fx = column.weight;
      const uint32_t c00 = upper[column.left], c10 = upper[column.right], c01 = lower[column.left],
                     c11 = lower[column.right];
      uint32_t result = 0;
      // Each of the four 8-bit channels is interpolated on its own and rounded by +0.5.
      for (int shift = 0; shift < 32; shift += 8) {
        float top = ((c00 >> shift) & 0xFF) * (1 - fx) + ((c10 >> shift) & 0xFF) * fx;
        float bottom = ((c01 >> shift) & 0xFF) * (1 - fx) + ((c11 >> shift) & 0xFF) * fx;
        result |= static_cast<uint32_t>(top * (1 - fy) + bottom * fy + 0.5f) << shift;
      }
      row[x] = result;
    }
  }
  return out;
}

ImageLevel HalveArgb(const ImageLevel& level) {
  ImageLevel half;
  // A side of 1 stays 1, and the clamped reads take the same row or column twice. An odd side
  // loses its last row or column: 5 halves to 2, reading columns 0 to 3.
  half.width = level.width > 1 ? level.width / 2 : 1;
  half.height = level.height > 1 ? level.height / 2 : 1;
  half.bytes.resize(static_cast<size_t>(half.width) * half.height * 4);
  for (uint32_t y = 0; y < half.height; ++y)
    for (uint32_t x = 0; x < half.width; ++x)
      for (uint32_t c = 0; c < 4; ++c) {
        uint32_t sum = 0;
        for (uint32_t dy = 0; dy < 2; ++dy)
          for (uint32_t dx = 0; dx < 2; ++dx) {
            uint32_t sx = std::min(x * 2 + dx, level.width - 1), sy = std::min(y * 2 + dy, level.height - 1);
            sum += level.bytes[(static_cast<size_t>(sy) * level.width + sx) * 4 + c];
          }
        // Each byte channel is the rounded mean of its 2x2 block: +2 before dividing by 4.
        half.bytes[(static_cast<size_t>(y) * half.width + x) * 4 + c] = static_cast<uint8_t>((sum + 2) / 4);
      }
  return half;
}

}  // namespace plat
