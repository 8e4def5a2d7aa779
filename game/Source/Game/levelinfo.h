// The level list of "game.gam": one record per level in play order, some with the memory-pairs
// mini-game attached.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "quenlor_math.h"

// The number of fish species; a fish count string longer than this is cut.
constexpr size_t LEVEL_FISH_SPECIES = 7;
// The largest mini-game grid that fits the screen.
constexpr int MINIGAME_MAX_COLUMNS = 10;
constexpr int MINIGAME_MAX_ROWS = 7;

struct CMiniGameInfo {
  int x = 0;  // columns
  int y = 0;  // rows
  int fish = 0;  // species freed, 1 to 5
  std::string before;
  std::string after;
};

class CLevelInfo {
 public:
  CLevelInfo() = default;
  virtual ~CLevelInfo();
  CLevelInfo(const CLevelInfo&) = delete;
  CLevelInfo& operator=(const CLevelInfo&) = delete;

  Quenlor::CVector3 position;
  std::string file;
  std::string name;
  std::vector<int> bgFishes;
  std::vector<int> fgFishes;
  uint32_t fogColor = 0;
  std::string field;
  std::string scene;
  CMiniGameInfo* miniGame = nullptr;  // owned; null when the level has none
};

// Reads the bytes of a "game.gam" into new records appended to levels (which the caller owns).
// A document that does not parse, has no level, lacks a required attribute, gives a mini-game
// to a level that does not exist, or a grid that cannot be laid out throws code 0 "Failed to
// load game file"; levels is then left as it was.
void parseGameDefinition(std::string_view bytes, std::vector<CLevelInfo*>& levels);
