/*
 * Turns a board written as 64 whitespace-separated tokens into cell codes. TokenCode gives each
 * token one byte, BoardCodes joins the bytes as hex for a level file, ParseBoard splits them back
 * into cells, and LevelXml wraps the hex with a level's numbers.
 */
#include "level_notation.h"

#include <cstdio>
#include <sstream>
#include <stdexcept>

namespace testsupport {

namespace {
// Bit 0x80 marks an enabled cell and 0x40 a double one, and "#" is a disabled 0x00. For example,
// "3*" gives 3 + 0x80 + 0x40 = 0xC3, and "c" gives 0x10 + 3 + 0x80 = 0x93.
unsigned TokenCode(const std::string& token) {
  if (token == "#") return 0x00;
  if (token == ".") return 0x80;
  std::string item = token;
  bool isDouble = false;
  if (!item.empty() && item.back() == '*') {
    isDouble = true;
    item.pop_back();
  }
  unsigned code = 0;
  const std::string bonus = "hvsclf";
  if (item.size() == 1 && bonus.find(item[0]) != std::string::npos) {
    code = 0x10 + static_cast<unsigned>(bonus.find(item[0]));
  } else {
    int type = 0;
    try {
      size_t used = 0;
      // Partial numbers such as "3x" become 0, and so does any parse failure; the range check
      // below then throws.
      type = std::stoi(item, &used);
      if (used != item.size()) type = 0;
    } catch (const std::exception&) {
      type = 0;
    }
    if (type < 1 || type > 10) throw std::invalid_argument("bad board token '" + token + "'");
    code = static_cast<unsigned>(type);
  }
  return code + 0x80 + (isDouble ? 0x40 : 0);
}
}  // namespace

std::string BoardCodes(const std::string& grid) {
  std::istringstream in(grid);
  std::string token, codes;
  int count = 0;
  while (in >> token) {
    char hex[3];
    std::snprintf(hex, sizeof(hex), "%02X", TokenCode(token));
    codes += hex;
    ++count;
  }
  // Any count of tokens other than 64 throws.
  if (count != 64) throw std::invalid_argument("a board needs 64 cells, got " + std::to_string(count));
  return codes;
}

std::vector<BoardCell> ParseBoard(const std::string& grid) {
  std::istringstream in(grid);
  std::string token;
  std::vector<BoardCell> cells;
  while (in >> token) {
    const unsigned code = TokenCode(token);
    BoardCell cell;
    cell.enabled = (code & 0x80) != 0;
    cell.isDouble = (code & 0x40) != 0;
    const unsigned item = code & 0x3F;
    // Bonus codes from 0x10 map to types from 11, so "c" becomes 0x13 - 0x10 + 11 = 14.
    cell.type = item >= 0x10 ? static_cast<int>(item - 0x10 + 11) : static_cast<int>(item);
    cells.push_back(cell);
  }
  if (cells.size() != 64) throw std::invalid_argument("a board needs 64 cells, got " + std::to_string(cells.size()));
  return cells;
}

std::string LevelXml(const std::string& grid, const std::string& types, const LevelNumbers& numbers) {
  std::ostringstream xml;
  xml << "<root>\n  <game types=\"" << types << "\" period=\"" << numbers.period << "\" powerups=\""
      << numbers.powerups << "\" bonustime=\"" << numbers.bonustime << "\"/>\n  <cells value=\""
      << BoardCodes(grid) << "\"/>\n</root>\n";
  return xml.str();
}

}  // namespace testsupport
