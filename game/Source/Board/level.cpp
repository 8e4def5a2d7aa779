/*
 * Parses a level's XML into the game and answers questions about it. CLevel::load reads the
 * "types" attribute of root/game into the item type registry. It reads the three numbers through
 * readNumber, pulls each into its range, then decodes root/cells at two hex characters per cell
 * into enabled flags and new items. collectLevelKinds reads the same document without touching the
 * board, gathering item kinds and a sentence on what keeps the level from playing as written. Both
 * rest on decodeCellCode, and cellCodeToType with typeToCellCode map item codes and types both
 * ways.
 */
#include "level.h"

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <set>

#include "field.h"
#include "quenlor_datarange.h"
#include "quenlor_exception.h"
#include "quenlor_log.h"
#include "type.h"

namespace {
// Value of one hex digit in either case, or -1 for any other character, which decodeCellCode takes
// as the end of the code.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A number attribute: absent leaves the value as it is. Read as a decimal integer (leading
// blanks and a sign allowed, what follows the digits ignored); no digits, or a value beyond 32
// bits, refuse the file rather than guess.
void readNumber(const TiXmlElement& game, const char* name, int32_t& value) {
  const char* text = game.Attribute(name);
  if (!text) return;
  // strtoll reports overflow only through errno, so it is cleared first; a stale ERANGE left by an
  // earlier call would otherwise refuse a good number.
  errno = 0;
  char* end = nullptr;
  // Parsed as long long so that a value just past 32 bits, e.g. 3000000000, is seen and refused
  // rather than wrapped by the cast below.
  const long long number = std::strtoll(text, &end, 10);
  if (end == text || errno == ERANGE || number < std::numeric_limits<int32_t>::min() ||
      number > std::numeric_limits<int32_t>::max()) {
    std::string line;
    Quenlor::LogWrite(Quenlor::LOG_ERROR,
                      Quenlor::FormatString(line, "Level attribute [%s] is not a 32-bit number: [%s]", name, text));
    QUENLOR_EXCEPT(0, "Incorrect level file", "CLevel::load()");
  }
  value = static_cast<int32_t>(number);
}
}  // namespace

void CLevel::load(const TiXmlDocument& document, const std::vector<CGameCell*>& cells, const std::string& fileName) {
  const TiXmlElement* root = document.FirstChildElement("root");
  const TiXmlElement* game = root ? root->FirstChildElement("game") : nullptr;
  // Nothing has been changed yet, so a refused file leaves the previous numbers and active types
  // in place.
  if (!game) QUENLOR_EXCEPT_AT(0, "Incorrect level file", "CLevel::load()", "Source/Game/level", 56);

  const char* types = game->Attribute("types");
  // A missing "types" attribute hands the registry an empty list rather than null.
  CItemTypeRegistry::getSingleton().setActiveTypes(types ? types : "");

  // Locals start from the members, so an absent attribute keeps the previous level's value. The
  // members are written only after all three numbers are read and ranged, so a throw from
  // readNumber leaves every one of them untouched.
  int32_t period = m_nPeriod, powerups = m_nPowerups, bonusTime = m_nBonusTime;
  readNumber(*game, "period", period);
  readNumber(*game, "powerups", powerups);
  readNumber(*game, "bonustime", bonusTime);
  // The level clock divides by the period; the power-up dialog offers five kinds; the bonus time
  // is given for every match. Above what the game uses, the largest it uses keeps the file's
  // intent (a long level, every power-up); below, no power-ups and no bonus time, and the
  // default period, since a level without time has no intent to keep.
  const struct {
    const char* name;
    // A reference, so the loop writes the ranged value straight into period, powerups or
    // bonusTime.
    int32_t& value;
    int32_t low, high, belowTakes;
  } numbers[] = {{"period", period, 1, kMaxPeriod, kDefaultPeriod},
                 {"powerups", powerups, 0, kMaxPowerups, 0},
                 {"bonustime", bonusTime, 0, kMaxBonusTime, 0}};
  for (const auto& number : numbers) {
    if (number.value >= number.low && number.value <= number.high) continue;
    // E.g. period 5000 becomes 3600, period 0 becomes 120 and powerups -2 becomes 0, each logged
    // with the value read and the one taken.
    const int32_t taken = number.value > number.high ? number.high : number.belowTakes;
    Quenlor::WarnOutOfRange(fileName, std::string("level attribute \"") + number.name + "\"",
                            std::to_string(number.value), number.low, number.high, std::to_string(taken));
    number.value = taken;
  }
  m_nPeriod = period;
  m_nPowerups = powerups;
  m_nBonusTime = bonusTime;

  // root is non-null here because game was found under it.
  const TiXmlElement* cellData = root->FirstChildElement("cells");
  if (!cellData) {
    Quenlor::LogWrite(Quenlor::LOG_WARN,
                      fileName + ": no cells element; the cells keep their places and are filled at random");
    return;
  }
  const char* value = cellData->Attribute("value");
  const std::string codes = value ? value : "";
  // Exactly two characters per cell, e.g. 128 for 64 cells; any other length, an absent attribute
  // included, leaves every cell as it is.
  if (codes.size() != cells.size() * 2) {
    std::string line;
    Quenlor::LogWrite(Quenlor::LOG_WARN,
                      Quenlor::FormatString(line,
                                            "%s: cells \"value\" holds %zu characters, not %zu; the cells keep their "
                                            "places and are filled at random",
                                            fileName.c_str(), codes.size(), cells.size() * 2));
    return;
  }

  // One zero vector serves both vector arguments of every new item's state.
  const Quenlor::CVector3 zero;
  for (size_t k = 0; k < cells.size(); ++k) {
    CGameCell* cell = cells[k];
    // A null entry is skipped but still uses its two characters, so the later cells stay lined up
    // with their codes.
    if (!cell) continue;
    bool enabled = false, isDouble = false;
    const int type = decodeCellCode(codes.c_str() + 2 * k, &enabled, &isDouble);
    // Every non-null cell takes its enabled flag from the file, even when it gets no item.
    cell->setEnabled(enabled);
    // A disabled cell never gets an item even when its code names one: "05" leaves a disabled cell
    // empty, "85" is an enabled cell with type 5 and "C5" an enabled double-layer type 5.
    if (!enabled || type == eNoItem) continue;
    CGameItem* item = new CGameItem(type);
    item->setState(eNormal, zero, zero, 0.0f);
    item->setLayers(isDouble ? 2 : 1);
    cell->setItem(item, true);
  }
}

std::string collectLevelKinds(const TiXmlDocument& document, std::vector<int32_t>& kinds) {
  const TiXmlElement* root = document.FirstChildElement("root");
  const TiXmlElement* game = root ? root->FirstChildElement("game") : nullptr;
  if (!game) return "it has no root/game element; it is refused when played";
  std::set<int32_t> ordinary;
  // Walks a code string two characters at a time and ignores a trailing odd character. For "types"
  // every named kind counts and ordinary kinds are tallied; for cells only enabled cells holding
  // an item count.
  auto addCodes = [&kinds, &ordinary](const char* codes, bool enabledOnly) {
    const std::string text = codes ? codes : "";
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
      bool enabled = false;
      const int kind = decodeCellCode(text.c_str() + i, &enabled, nullptr);
      if (kind == eNoItem || (enabledOnly && !enabled)) continue;
      if (!enabledOnly && CItemTypeRegistry::isOrdinaryType(kind)) ordinary.insert(kind);
      // A linear search keeps kinds in first-seen order without repeats, and a kind already in the
      // caller's vector is not added again.
      if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) kinds.push_back(kind);
    }
  };
  addCodes(game->Attribute("types"), false);
  std::string gap;
  // Only kinds named in "types" count toward the three, never kinds found only in the cells.
  if (ordinary.size() < 3)
    gap = "its \"types\" name " + std::to_string(ordinary.size()) +
          " ordinary item kinds, 3 are needed; it is refused when played";
  const TiXmlElement* cells = root->FirstChildElement("cells");
  if (cells) addCodes(cells->Attribute("value"), true);
  const char* value = cells ? cells->Attribute("value") : nullptr;
  // wanted is two characters for each cell of the square board.
  const size_t length = value ? std::strlen(value) : 0, wanted = FIELD_SIZE * FIELD_SIZE * 2;
  // Only the first problem is reported: too few types hides a wrong cell length.
  if (gap.empty() && length != wanted)
    gap = (cells ? "its cells \"value\" holds " + std::to_string(length) + " characters, not " + std::to_string(wanted)
                 : std::string("it has no cells element")) +
          "; its cells are filled at random when played";
  return gap;
}

int decodeCellCode(const char* text, bool* enabled, bool* isDouble) {
  unsigned value = 0;
  // At most two characters are read, stopping at the string's end or at a non-hex character; a
  // null text gives code 0.
  for (int i = 0; i < 2 && text && text[i]; ++i) {
    int digit = HexDigit(text[i]);
    // E.g. "8z" stops after the 8 and gives 0x08, unshifted, so the cell is not enabled and holds
    // type 8.
    if (digit < 0) break;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  bool dbl = false, on = false;
  // The double flag is tested first and takes off 0x40, leaving the enabled bit for the next test.
  // 0xD0 becomes 0x90, then an enabled cell with item code 0x10, which is type 11; any code from
  // 0xC0 up is therefore enabled too.
  if (value >= 0xC0) {
    dbl = true;
    value -= 0x40;
  }
  if (value >= 0x80) {
    on = true;
    value -= 0x80;
  }
  if (enabled) *enabled = on;
  if (isDouble) *isDouble = dbl;
  return cellCodeToType(value);
}

int cellCodeToType(unsigned code) {
  if (code >= 0x01 && code <= 0x0A) return static_cast<int>(code);
  // E.g. code 0x12 gives 0x12 - 0x10 + 11 = 13.
  if (code >= 0x10 && code <= 0x15) return static_cast<int>(code - 0x10 + 11);
  return 0;
}

unsigned typeToCellCode(int type) {
  // Type 0 maps to code 0. Every code this gives decodes back to its type through cellCodeToType
  // except 0x30, which decodes to 0.
  if (type >= 0 && type <= 10) return static_cast<unsigned>(type);
  if (type >= 11 && type <= 16) return static_cast<unsigned>(type - 11 + 0x10);
  return 0x30;
}

std::string typeToCodeString(int type) {
  char digits[8];
  // The largest code is 0x30, so two digits and the terminator always fit the buffer.
  std::snprintf(digits, sizeof(digits), "%02x", typeToCellCode(type));
  return digits;
}
