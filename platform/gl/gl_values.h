// Device values as GL wants them: floats stored in state words, ARGB words as RGBA floats.
#pragma once
#include <cstdint>
#include <cstring>

namespace plat::gl {

inline float FloatFromBits(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

inline void ArgbToFloats(uint32_t argb, float rgba[4]) {
  rgba[0] = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
  rgba[1] = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
  rgba[2] = static_cast<float>(argb & 0xFF) / 255.0f;
  rgba[3] = static_cast<float>((argb >> 24) & 0xFF) / 255.0f;
}

}  // namespace plat::gl
