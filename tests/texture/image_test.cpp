/*
 * Checks the platform's image decoding against files built in memory. DDS files from the test's
 * writer decode to their exact texels and mip chains in every format. Malformed DDS headers are
 * refused by DecodeImage and CheckImage with the same leading reason. A PNG decodes with its top
 * row first, junk and null input are refused, and alpha coverage marks which fixed-size tiles of a
 * level show anything.
 */
#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <algorithm>
#include <cstring>

#include "dds_writer.h"
#include "platform/alpha_coverage.h"
#include "platform/image.h"

using namespace plat;

namespace {

// 8x4 texels whose channels survive every format exactly: each channel is 0 or 255, alpha 0 or
// 255 where a format keeps alpha. DXT blocks are solid, one colour per 4x4 block.
std::vector<uint32_t> Pattern(bool solidBlocks, bool withAlpha) {
  std::vector<uint32_t> argb(32);
  // One colour has alpha 0 and the rest are opaque, so formats that keep alpha are tested at both
  // ends.
  const uint32_t colours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu,
                              0xFF000000u, 0xFFFFFF00u, 0x00FF00FFu, 0xFF00FFFFu};
  for (uint32_t y = 0; y < 4; ++y)
    for (uint32_t x = 0; x < 8; ++x) {
      // Solid blocks take one colour per 4-column half. Otherwise the colour index runs
      // diagonally, (x + y) % 8, so neighbouring texels differ.
      uint32_t c = solidBlocks ? colours[x / 4] : colours[(x + y) % 8];
      // Formats without alpha read alpha back as opaque, so alpha is forced to 0xFF for them.
      if (!withAlpha) c |= 0xFF000000u;
      argb[y * 8 + x] = c;
    }
  return argb;
}

std::vector<uint8_t> Bytes(const std::vector<uint8_t>& v, size_t keep) {
  // Keeps at most the first keep bytes, so a count past the end returns the whole vector.
  return std::vector<uint8_t>(v.begin(), v.begin() + static_cast<long>(std::min(keep, v.size())));
}

}  // namespace

TEST(Dds, EveryFormatDecodesToItsTexels) {
  struct Case {
    PixelFormat format;
    bool keepsAlpha;
    bool blocks;
  } cases[] = {
      {FMT_A8R8G8B8, true, false}, {FMT_X8R8G8B8, false, false}, {FMT_R8G8B8, false, false},
      {FMT_R5G6B5, false, false},  {FMT_X1R5G5B5, false, false}, {FMT_A1R5G5B5, true, false},
      {FMT_A4R4G4B4, true, false}, {FMT_DXT1, false, true},      {FMT_DXT3, true, true},
      {FMT_DXT5, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(FormatName(c.format));
    std::vector<uint32_t> source = Pattern(c.blocks, c.keepsAlpha);
    // Three mip levels of 8 x 4 are 8 x 4, 4 x 2 and 2 x 1. The last is checked below.
    std::vector<uint8_t> file = ddswriter::MakeDds(source, 8, 4, c.format, 3);
    Image image;
    std::string error;
    ASSERT_TRUE(DecodeImage(file.data(), file.size(), image, error)) << error;
    EXPECT_TRUE(CheckImage(file.data(), file.size(), error)) << error;
    EXPECT_TRUE(image.info.dds);
    EXPECT_EQ(image.info.format, c.format);
    EXPECT_EQ(image.info.width, 8u);
    EXPECT_EQ(image.info.height, 4u);
    ASSERT_EQ(image.levels.size(), 3u);
    EXPECT_EQ(image.levels[2].width, 2u);
    EXPECT_EQ(image.levels[2].height, 1u);
    std::vector<uint32_t> texels;
    ASSERT_TRUE(ConvertToArgb(image.levels[0], c.format, texels));
    EXPECT_EQ(texels, source);

    ImageInfo info;
    ASSERT_TRUE(ReadImageInfo(file.data(), file.size(), info, error));
    EXPECT_EQ(info.mipLevels, 3u);
  }
}

TEST(Dds, HostileFilesAreRefusedWithAReason) {
  std::vector<uint8_t> good = ddswriter::MakeDds(Pattern(false, true), 8, 4, FMT_A8R8G8B8, 2);
  // Overwrites a little-endian 32-bit field at a byte offset of the good file. The case names give
  // each field, for example offset 16 is the width and offset 28 the mip count.
  auto patched = [&](size_t offset, uint32_t value) {
    std::vector<uint8_t> v = good;
    for (size_t i = 0; i < 4; ++i) v.at(offset + i) = static_cast<uint8_t>(value >> (8 * i));
    return v;
  };
  std::vector<uint8_t> cube = ddswriter::WriteDds(4, 4, FMT_A8R8G8B8, {std::vector<uint8_t>(64)}, 0x200);
  std::vector<uint8_t> volume = ddswriter::WriteDds(4, 4, FMT_A8R8G8B8, {std::vector<uint8_t>(64)}, 0x200000);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* reason;
  } cases[] = {
      {"under 128 bytes", Bytes(good, 100), "file too short for a DDS header"},
      {"wrong magic", patched(0, 0x20534444u + 1), "unreadable image"},
      {"header size 123", patched(4, 123), "bad DDS header size"},
      {"pixel format size 31", patched(76, 31), "bad DDS pixel format size"},
      {"data shorter than the mip chain", Bytes(good, good.size() - 1), "DDS data shorter than its mip chain"},
      {"width 0", patched(16, 0), "DDS size out of range"},
      {"width 2^20", patched(16, 1u << 20), "DDS size out of range"},
      {"mip count beyond the chain", patched(28, 5), "DDS mip count beyond the chain"},
      {"huge mip count", patched(28, 0xFFFFFFFFu), "DDS mip count beyond the chain"},
      {"unknown four-cc", patched(80, 0x4), "unsupported DDS pixel format"},
      {"cube map", cube, "cube textures are not supported"},
      {"volume", volume, "volume textures are not supported"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Image image;
    std::string error;
    EXPECT_FALSE(DecodeImage(c.bytes.data(), c.bytes.size(), image, error));
    // rfind at 0 tests that the message starts with the reason, so detail may follow it.
    EXPECT_EQ(error.rfind(c.reason, 0), 0u) << error;
    // A refused decode must leave no partial levels behind.
    EXPECT_TRUE(image.levels.empty());
    // The check without the pixels refuses what the decoder refuses, for the same reason.
    std::string checked;
    EXPECT_FALSE(CheckImage(c.bytes.data(), c.bytes.size(), checked));
    // CheckImage validates without producing pixels, yet must give the identical message.
    EXPECT_EQ(checked, error);
  }
}

TEST(Image, PngFromMemoryKeepsItsRowsTopFirst) {
  const uint8_t rgba[3 * 2 * 4] = {
      255, 0, 0, 255,   0, 255, 0, 255,   0, 0, 255, 255,    // top row: red, green, blue
      10, 20, 30, 40,   50, 60, 70, 80,   90, 100, 110, 120,  // bottom row
  };
  std::vector<uint8_t> png;
  ASSERT_TRUE(stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<uint8_t>*>(context);
        out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
      },
      &png, 3, 2, 4, rgba, 3 * 4));
  ImageInfo info;
  std::string error;
  ASSERT_TRUE(ReadImageInfo(png.data(), png.size(), info, error)) << error;
  EXPECT_EQ(info.width, 3u);
  EXPECT_EQ(info.height, 2u);
  EXPECT_FALSE(info.dds);
  Image image;
  ASSERT_TRUE(DecodeImage(png.data(), png.size(), image, error)) << error;
  EXPECT_TRUE(CheckImage(png.data(), png.size(), error)) << error;
  // Half a PNG still has a readable header. CheckImage decodes the pixels too, so it refuses the
  // truncated data.
  EXPECT_FALSE(CheckImage(png.data(), png.size() / 2, error));  // decoded to know it is whole
  std::vector<uint32_t> texels;
  ASSERT_TRUE(ConvertToArgb(image.levels[0], image.info.format, texels));
  // The PNG's R, G, B, A bytes 10, 20, 30, 40 become 0x280A141E, with colour not premultiplied by
  // alpha.
  EXPECT_EQ(texels, (std::vector<uint32_t>{0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0x280A141Eu, 0x50323C46u,
                                           0x785A646Eu}));
}

TEST(Image, JunkIsRefused) {
  const char junk[] = "definitely not an image";
  ImageInfo info;
  Image image;
  std::string error;
  EXPECT_FALSE(ReadImageInfo(junk, sizeof(junk), info, error));
  EXPECT_FALSE(DecodeImage(junk, sizeof(junk), image, error));
  // Null data of size zero must be refused rather than read.
  EXPECT_FALSE(DecodeImage(nullptr, 0, image, error));
  EXPECT_FALSE(CheckImage(junk, sizeof(junk), error));
  EXPECT_FALSE(CheckImage(nullptr, 0, error));
}

// A tile is visible when a texel within it, or within two texels of it, shows anything.
TEST(AlphaCoverage, TilesShowWhereTexelsOrTheirNeighboursHaveAlpha) {
  struct Case {
    const char* what;
    std::vector<std::pair<uint32_t, uint32_t>> shown;  // texels with alpha 1
    std::vector<std::pair<uint32_t, uint32_t>> tiles;  // (column, row) of the visible tiles
  };
  const Case cases[] = {
      {"nothing shows", {}, {}},
      {"a texel inside a tile", {{40, 10}}, {{1, 0}}},
      {"a texel two from a corner: four tiles", {{33, 30}}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
      {"three from an edge: one tile", {{35, 10}}, {{1, 0}}},
      {"the last, short tiles", {{99, 69}}, {{3, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImageLevel level;
    level.width = 100;
    level.height = 70;
    // 100 x 70 splits into 4 x 3 tiles of 32 texels, with the last column 4 wide and the last row
    // 6 high.
    level.bytes.assign(100 * 70 * 4, 0);
    // Sets the alpha byte, byte 3 of the texel, in A8R8G8B8 memory order.
    for (const auto& texel : c.shown) level.bytes[(texel.second * 100 + texel.first) * 4 + 3] = 1;
    AlphaCoverage coverage;
    ASSERT_TRUE(ComputeAlphaCoverage(level, FMT_A8R8G8B8, coverage));
    ASSERT_EQ(coverage.columns, 4u);
    ASSERT_EQ(coverage.rows, 3u);
    std::vector<std::pair<uint32_t, uint32_t>> visible;
    for (uint32_t row = 0; row < coverage.rows; ++row)
      for (uint32_t column = 0; column < coverage.columns; ++column)
        if (coverage.IsVisible(column, row)) visible.emplace_back(column, row);
    EXPECT_EQ(visible, c.tiles);
  }
  // The short tiles count by their own area: the corner tile is 4 x 6 of 100 x 70.
  ImageLevel corner;
  corner.width = 100;
  corner.height = 70;
  corner.bytes.assign(100 * 70 * 4, 0);
  corner.bytes[(69 * 100 + 99) * 4 + 3] = 255;
  AlphaCoverage coverage;
  ASSERT_TRUE(ComputeAlphaCoverage(corner, FMT_A8R8G8B8, coverage));
  // Only the 4 x 6 corner tile shows, so the visible share is 24 of 7000 texels.
  EXPECT_DOUBLE_EQ(coverage.VisibleShare(), 4.0 * 6.0 / 7000.0);
  EXPECT_FALSE(coverage.opaque);
  // A format without alpha shows everywhere, opaque.
  corner.bytes.assign(100 * 70 * 4, 0);
  // With all bytes zero, X8R8G8B8 still shows everywhere because its alpha byte is ignored.
  ASSERT_TRUE(ComputeAlphaCoverage(corner, FMT_X8R8G8B8, coverage));
  EXPECT_DOUBLE_EQ(coverage.VisibleShare(), 1.0);
  EXPECT_TRUE(coverage.opaque);
}
