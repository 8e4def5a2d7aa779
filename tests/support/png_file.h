// PNG pictures for test data folders.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// Writes ARGB words (row by row, top row first) as an RGBA PNG; false when the file cannot be
// written.
bool WritePngFile(const std::string& path, uint32_t width, uint32_t height, const std::vector<uint32_t>& argb);

}  // namespace testsupport
