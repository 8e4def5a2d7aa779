// Any bytes: the sheet reader answers a sheet or a reason, never a crash or a huge allocation.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Sprites/spritevb.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SPRITE_SHEET_DATA sheet;
  std::string error;
  parseSpriteSheet(reinterpret_cast<const char*>(data), size, sheet, error);
  return 0;
}
