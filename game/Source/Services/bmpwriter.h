// 24-bit BMP files, the screenshot key's format.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The whole file for a picture of ARGB words given top row first, as surfaces read back: a
// 14-byte file header, a 40-byte info header, then the rows bottom-up as BMP stores them, each
// pixel as blue, green, red, each row padded to a multiple of 4 bytes. Alpha is dropped.
// Empty when the pixel count is not width x height or the file would not fit its 32-bit sizes.
std::string encodeBmp24(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb);

// Writes encodeBmp24's bytes to the path, replacing the file. False when there is nothing to
// write or the file cannot be written completely.
bool writeBmp24(const std::string& path, uint32_t width, uint32_t height, const std::vector<uint32_t>& argb);
