// Any bytes: the sheet reader answers a sheet whose numbers the game can use, or a reason; never
// a crash or a huge allocation.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Sprites/spritevb.h"
#include "quenlor_log.h"

namespace {
void Check(bool condition) {
  if (!condition) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Every number refused logs a line; unopened, the log would keep them all in memory.
  Quenlor::CLog::Instance().Open("/dev/null");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SPRITE_SHEET_DATA sheet;
  std::string error;
  if (!parseSpriteSheet(reinterpret_cast<const char*>(data), size, sheet, error)) return 0;
  Check(sheet.fps >= 1 && sheet.fps <= SPRITE_SHEET_MAX_FPS);
  for (int side : {sheet.frameWidth, sheet.frameHeight})
    Check(side == SPRITE_SIZE_FROM_PICTURE || (side >= 1 && side <= SPRITE_SHEET_MAX_SIDE));
  for (const SPRITE_FRAME& f : sheet.frames)
    for (float v : {f.uLeft, f.uRight, f.vTop, f.vBottom}) Check(v >= 0.0f && v <= 1.0f);
  return 0;
}
