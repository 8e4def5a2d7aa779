// Level files and the two-hex-digit cell codes they and the board dump use.
//
// A level file is XML: root/game with "types" (the active item types as cell codes), "period",
// "powerups" and "bonustime", and root/cells with "value", one code per cell in creation order.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CGameCell;
class TiXmlDocument;

// The three numbers of a level that the game controller reads. Not reset between levels: a file
// without one of them keeps the previous level's value.
class CLevel {
 public:
  // Reads root/game into the numbers and the active types, then root/cells into the cells
  // (the board's cells in creation order). Throws "Incorrect level file" without root/game and
  // for a number that is not a 32-bit integer. A number above what the game can use takes the
  // largest it uses, one below takes 0 (the period: its default); cells without their element,
  // or whose value is not one code per cell, are left as they are; each with a WARN line naming
  // `fileName`.
  void load(const TiXmlDocument& document, const std::vector<CGameCell*>& cells,
            const std::string& fileName = "level file");

  int32_t& getPeriod() { return m_nPeriod; }
  int32_t& getPowerups() { return m_nPowerups; }
  int32_t& getBonusTime() { return m_nBonusTime; }

 private:
  static constexpr int32_t kDefaultPeriod = 120, kMaxPeriod = 3600;
  static constexpr int32_t kDefaultPowerups = 1, kMaxPowerups = 5;
  static constexpr int32_t kDefaultBonusTime = 3, kMaxBonusTime = 60;

  int32_t m_nPeriod = kDefaultPeriod;
  int32_t m_nPowerups = kDefaultPowerups;
  int32_t m_nBonusTime = kDefaultBonusTime;
};

// Adds to `kinds`, once each, the item kinds a level file names: its active types and the items
// of its cells. A document without root/game adds nothing. Returns what keeps the level from
// playing as written (no root/game, fewer than three ordinary kinds, cells missing or of the
// wrong length) and what becomes of it, for the start-up's check; empty when nothing.
std::string collectLevelKinds(const TiXmlDocument& document, std::vector<int32_t>& kinds);

// Decodes the first two characters of `text` (either letter case; a non-hex character ends the
// number) into the item type, the enabled flag (+0x80) and the double flag (+0x40 on top).
int decodeCellCode(const char* text, bool* enabled, bool* isDouble);

// Item code <-> item type: 0x01-0x0A are types 1-10, 0x10-0x15 types 11-16, others none.
int cellCodeToType(unsigned code);
// A type outside 0-16 gives 0x30.
unsigned typeToCellCode(int type);
// The code in two lower-case hex digits ("0a" for type 10, "10" for type 11).
std::string typeToCodeString(int type);
