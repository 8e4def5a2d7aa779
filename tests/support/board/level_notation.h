// Board fixtures in a readable notation, turned into level files.
//
// Eight lines of eight blank-separated tokens, top row first:
//   #      a disabled cell (code 00)
//   .      an enabled, empty cell (80), filled at random when the level loads
//   1..10  an ordinary item of that type
//   h v s c l f   the bonus items 11 to 16 (crab row, crab column, star, chest, heart, snowflake)
// and a '*' after an item makes it double ("3*").
#pragma once
#include <string>
#include <vector>

namespace testsupport {

struct LevelNumbers {
  int period = 120;
  int powerups = 1;
  int bonustime = 3;
};

// The 128 characters of the "value" attribute; throws std::invalid_argument on a bad grid.
std::string BoardCodes(const std::string& grid);

// One cell of a grid: disabled, enabled and empty (filled at random when loaded), or an item.
struct BoardCell {
  bool enabled = false;
  int type = 0;  // 0: none
  bool isDouble = false;
};

// The 64 cells of a grid in creation order; throws std::invalid_argument on a bad grid.
std::vector<BoardCell> ParseBoard(const std::string& grid);

// A whole level file: "types" is a string of two-digit codes such as "0102030405".
std::string LevelXml(const std::string& grid, const std::string& types, const LevelNumbers& numbers = {});

}  // namespace testsupport
