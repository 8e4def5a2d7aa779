/*
 * Turns a buffer of 32-bit ARGB pixels into an uncompressed 24-bit BMP held in memory, and writes
 * that buffer to a file. put16 and put32 emit little-endian fields as BMP stores them; encodeBmp24
 * checks the sizes, writes the two headers, then the rows from bottom to top; writeBmp24 writes
 * only what encodeBmp24 returns.
 */
#include "bmpwriter.h"

#include <cstdio>
#include <memory>

namespace {

void put16(std::string& out, uint32_t value) {
  out.push_back(static_cast<char>(value & 0xFFu));
  out.push_back(static_cast<char>((value >> 8) & 0xFFu));
}

void put32(std::string& out, uint32_t value) {
  put16(out, value & 0xFFFFu);
  put16(out, value >> 16);
}

constexpr uint32_t kHeaderBytes = 14 + 40;
constexpr uint32_t kPixelsPerMetre = 2835;  // 72 dots per inch

}  // namespace

std::string encodeBmp24(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb) {
  // Each row is rounded up to 4 bytes: width 5 gives 15 bytes, (15 + 3) & ~3 = 16, so one padding
  // byte; 64-bit arithmetic keeps width x 3 from wrapping.
  const uint64_t rowBytes = (static_cast<uint64_t>(width) * 3u + 3u) & ~static_cast<uint64_t>(3u);
  const uint64_t imageBytes = rowBytes * height;
  // The 0x7FFFFFFF limits keep the size fields and the signed width and height fields within 32
  // bits; any failing check returns the empty string.
  if (static_cast<uint64_t>(width) * height != argb.size() || kHeaderBytes + imageBytes > 0x7FFFFFFFu ||
      width > 0x7FFFFFFFu || height > 0x7FFFFFFFu)
    return std::string();

  std::string out;
  out.reserve(static_cast<size_t>(kHeaderBytes + imageBytes));
  out += "BM";
  // Headers plus pixel bytes: a 5 x 2 picture gives 54 + 16 x 2 = 86.
  put32(out, static_cast<uint32_t>(kHeaderBytes + imageBytes));
  put32(out, 0);  // reserved
  put32(out, kHeaderBytes);
  put32(out, 40);
  put32(out, width);
  put32(out, height);  // positive: rows bottom-up
  put16(out, 1);       // planes
  put16(out, 24);      // bits per pixel
  put32(out, 0);       // no compression
  put32(out, static_cast<uint32_t>(imageBytes));
  put32(out, kPixelsPerMetre);
  put32(out, kPixelsPerMetre);
  put32(out, 0);  // colours used
  put32(out, 0);  // important colours

  const size_t padding = static_cast<size_t>(rowBytes - static_cast<uint64_t>(width) * 3u);
  // Counts down from height - 1 to 0 with no unsigned wraparound, so the buffer's last row is
  // written first.
  for (uint32_t row = height; row-- > 0;) {
    const uint32_t* pixel = argb.data() + static_cast<size_t>(row) * width;
    for (uint32_t x = 0; x < width; ++x, ++pixel) {
      // Low byte first gives blue, green, red; the alpha byte in bits 24-31 is never written.
      out.push_back(static_cast<char>(*pixel & 0xFFu));
      out.push_back(static_cast<char>((*pixel >> 8) & 0xFFu));
      out.push_back(static_cast<char>((*pixel >> 16) & 0xFFu));
    }
    out.append(padding, '\0');
  }
  return out;
}

bool writeBmp24(const std::string& path, uint32_t width, uint32_t height, const std::vector<uint32_t>& argb) {
  const std::string bytes = encodeBmp24(width, height, argb);
  if (bytes.empty()) return false;
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) return false;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return false;
  // fclose is called directly after release so that its failure turns into false; on the earlier
  // returns the unique_ptr closes the file.
  return std::fclose(file.release()) == 0;
}
