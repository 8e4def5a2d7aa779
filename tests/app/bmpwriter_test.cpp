// The screenshot's 24-bit BMP files: headers, row order, padding, refusals.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Services/bmpwriter.h"
#include "temp_dir.h"

namespace {

// Reads a little-endian 32-bit value, starting from the byte at at + 3 and shifting each lower
// byte in. Bytes 36 00 00 00 give 54.
uint32_t U32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
  return value;
}

// Reads a little-endian 16-bit value, low byte first. Bytes 18 00 give 24.
uint32_t U16(const std::string& bytes, size_t at) {
  return static_cast<unsigned char>(bytes[at]) | static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
}

// Blue, green, red of one stored pixel.
std::string Bgr(uint32_t argb) {
  // The low byte of an ARGB word is blue, so 0xFF102030 is stored as 30 20 10 and its alpha is
  // dropped.
  return std::string{static_cast<char>(argb & 0xFF), static_cast<char>(argb >> 8 & 0xFF),
                     static_cast<char>(argb >> 16 & 0xFF)};
}

TEST(BmpWriter, ThreeByTwoPictureStoresTheBottomRowFirst) {
  // Top row first, as the back buffer reads back.
  const std::vector<uint32_t> argb = {0xFF102030u, 0x80405060u, 0x00708090u,   // top
                                      0xFFA0B0C0u, 0xFFD0E0F0u, 0xFF010203u};  // bottom
  const std::string bmp = encodeBmp24(3, 2, argb);
  // Three pixels of 3 bytes make 9, rounded up to a multiple of 4. The file is the 54-byte header
  // (14 for the file, 40 for the info) plus two such rows.
  const uint32_t rowBytes = 12;  // 9 bytes of pixels padded to 4
  ASSERT_EQ(bmp.size(), 54u + 2 * rowBytes);

  const struct {
    size_t offset;
    uint32_t value;
    bool wide;
    const char* field;
  } header[] = {
      {2, 54 + 2 * rowBytes, true, "file size"}, {6, 0, true, "reserved"},     {10, 54, true, "pixel offset"},
      {14, 40, true, "info size"},               {18, 3, true, "width"},       {22, 2, true, "height"},
      {26, 1, false, "planes"},                  {28, 24, false, "bits"},      {30, 0, true, "compression"},
      {34, 2 * rowBytes, true, "image size"},    {46, 0, true, "colours used"}, {50, 0, true, "important"},
  };
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  for (const auto& h : header) EXPECT_EQ(h.wide ? U32(bmp, h.offset) : U16(bmp, h.offset), h.value) << h.field;

  const std::string pad(3, '\0');
  // The first stored row is the bottom one, argb[3..5], followed by 3 zero bytes of padding.
  EXPECT_EQ(bmp.substr(54, rowBytes), Bgr(argb[3]) + Bgr(argb[4]) + Bgr(argb[5]) + pad);
  EXPECT_EQ(bmp.substr(54 + rowBytes, rowBytes), Bgr(argb[0]) + Bgr(argb[1]) + Bgr(argb[2]) + pad);
}

TEST(BmpWriter, RowsOfAWidthThatFillsWholeWordsHaveNoPadding) {
  const std::string bmp = encodeBmp24(4, 1, std::vector<uint32_t>(4, 0xFF0000FFu));
  // Four pixels of 3 bytes make 12, already a multiple of 4, so the row carries no padding.
  ASSERT_EQ(bmp.size(), 54u + 12u);
  EXPECT_EQ(bmp.substr(54), Bgr(0xFF0000FFu) + Bgr(0xFF0000FFu) + Bgr(0xFF0000FFu) + Bgr(0xFF0000FFu));
}

TEST(BmpWriter, RefusesAPixelCountThatDoesNotMatchAndUnwritablePaths) {
  EXPECT_TRUE(encodeBmp24(3, 2, std::vector<uint32_t>(5)).empty());
  EXPECT_TRUE(encodeBmp24(3, 2, std::vector<uint32_t>(7)).empty());
  // One pixel against a 65536 by 65536 size is refused as well, with empty output.
  EXPECT_TRUE(encodeBmp24(0x10000, 0x10000, std::vector<uint32_t>(1)).empty());
  testsupport::TempDir dir;
  EXPECT_FALSE(writeBmp24(dir.file("missing/shot.bmp"), 1, 1, {0xFFFFFFFFu}));
  // Two pixels are asked for but one is given, so the write fails, and the next line checks that
  // it leaves no file behind.
  EXPECT_FALSE(writeBmp24(dir.file("short.bmp"), 2, 1, {0xFFFFFFFFu}));
  EXPECT_FALSE(std::ifstream(dir.file("short.bmp")).good());
}

TEST(BmpWriter, WritesTheFileAndReplacesAnOldOne) {
  testsupport::TempDir dir;
  const std::string path = dir.file("shot.bmp");
  ASSERT_TRUE(writeBmp24(path, 2, 2, std::vector<uint32_t>(4, 0xFFFFFFFFu)));
  // Writing a smaller picture over a larger one must leave exactly the new bytes, with no tail of
  // the old file after them.
  ASSERT_TRUE(writeBmp24(path, 1, 1, {0xFF123456u}));
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  EXPECT_EQ(bytes.str(), encodeBmp24(1, 1, {0xFF123456u}));
}

}  // namespace
