// Fuzzes the game definition reader: the input's bytes read as "game.gam". Every input gives a
// whole level list or the refusal.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "Game/levelinfo.h"
#include "quenlor_exception.h"
#include "quenlor_log.h"

namespace {
void Check(bool condition) {
  if (!condition) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Quenlor::CLog::Instance().Open("/dev/null");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<CLevelInfo*> levels;
  try {
    parseGameDefinition(std::string_view(reinterpret_cast<const char*>(data), size), levels);
    Check(!levels.empty());
  } catch (const Quenlor::Exception&) {
    Check(levels.empty());
  }
  for (CLevelInfo* level : levels) {
    Check(level->bgFishes.size() <= LEVEL_FISH_SPECIES && level->fgFishes.size() <= LEVEL_FISH_SPECIES);
    if (CMiniGameInfo* game = level->miniGame) {
      Check(game->x >= 1 && game->x <= MINIGAME_MAX_COLUMNS && game->y >= 1 && game->y <= MINIGAME_MAX_ROWS);
      Check(game->x * game->y % 2 == 0 && game->fish >= 1 && game->fish <= 5);
    }
    delete level;
  }
  return 0;
}
