/*
 * Keeps the item types the board draws from: it names types as the script does, holds the active
 * types of the current level with a shuffled bag for drawing them, and stores three colours per
 * type. setActiveTypes must run before nextRandomType, which throws while no type is active;
 * setActiveTypes also empties the bag so no draw mixes old and new types.
 */
#include "type.h"

#include "Services/singleton.h"
#include "level.h"
#include "quenlor_exception.h"
#include "quenlor_log.h"
#include "quenlor_random.h"
#include "quenlor_string.h"

extern const CSingletonCreator g_itemTypeRegistryCreator;

CItemTypeRegistry& CItemTypeRegistry::getSingleton() {
  static CItemTypeRegistry instance;
  g_itemTypeRegistryCreator.touch();
  return instance;
}

std::string CItemTypeRegistry::getTypeName(int type) {
  static const char* const bonusNames[] = {"eHorz", "eVert", "eVertHorz", "eTrunk", "eHeart", "eTimeFreeze"};
  std::string name;
  // Ordinary types 1..10 come out zero-padded, so type 7 gives "e07".
  if (isOrdinaryType(type)) return Quenlor::FormatString(name, "e%02d", type);
  // The table follows the enum from eHorz = 11, so type 14 gives bonusNames[3], "eTrunk".
  if (isBonusType(type)) return bonusNames[type - 11];
  return std::to_string(type);
}

void CItemTypeRegistry::setActiveTypes(const std::string& codes) {
  m_activeTypes.clear();
  std::string line;
  // Each cell code is two characters wide, so "0103" names two codes, "01" and "03".
  for (size_t i = 0; i < codes.size(); i += 2) {
    bool enabled = false, isDouble = false;
    int type = decodeCellCode(codes.c_str() + i, &enabled, &isDouble);
    if (type == eNoItem) {
      // An item of type 0 is meaningless; keep the level playable with the types it does name.
      Quenlor::LogWrite(Quenlor::LOG_ERROR,
                        Quenlor::FormatString(line, "Skipping active item type code [%s]", codes.substr(i, 2).c_str()));
      continue;
    }
    m_activeTypes.push_back(type);
    Quenlor::LogWrite(Quenlor::LOG_INFO, Quenlor::FormatString(line, "Adding active item type [%d]", type));
  }
  // A bag drawn from the old types could hand out types the new level lacks.
  m_bag.clear();
}

int CItemTypeRegistry::nextRandomType() {
  // An empty bag is refilled with every active type; duplicates in the active list stay
  // duplicates, so a type listed twice comes out twice per round.
  if (m_bag.empty()) {
    if (m_activeTypes.empty()) QUENLOR_EXCEPT(0, "No active item types", "CItemTypeRegistry::nextRandomType()");
    m_bag = m_activeTypes;
  }
  // The modulo keeps the index inside the bag; with three types left, a random 8 picks index 2.
  size_t index = static_cast<size_t>(Quenlor::Random()) % m_bag.size();
  int type = m_bag[index];
  // Removing the drawn type is what stops it coming again before the bag has been emptied.
  m_bag.erase(m_bag.begin() + static_cast<long>(index));
  return type;
}

void CItemTypeRegistry::clear() {
  m_activeTypes.clear();
  m_bag.clear();
  m_colours.clear();
}

void CItemTypeRegistry::setTypeColorInfo(int type, const char* colour1, const char* colour2,
                                         const char* colour3) {
  std::string line;
  // The first colours given stay; a later call for the same type is only logged.
  if (m_colours.count(type)) {
    Quenlor::LogWrite(Quenlor::LOG_ERROR,
                      Quenlor::FormatString(line, "Duplicate adding COLOR_INFO for item type [%d]", type));
    return;
  }
  // Each colour starts at zero before its text is read.
  COLOR_INFO info{{0, 0, 0}};
  Quenlor::HexStringToUInt(&info.colour[0], colour1);
  Quenlor::HexStringToUInt(&info.colour[1], colour2);
  Quenlor::HexStringToUInt(&info.colour[2], colour3);
  m_colours[type] = info;
  Quenlor::LogWrite(Quenlor::LOG_INFO,
                    Quenlor::FormatString(line, "Adding ItemType[%d] COLOR_INFO[0x%x][0x%x][0x%x] ", type,
                                          info.colour[0], info.colour[1], info.colour[2]));
}

const COLOR_INFO& CItemTypeRegistry::getTypeColorInfo(int type) const {
  auto it = m_colours.find(type);
  // Asking for a type without colours throws rather than returning a default; hasTypeColorInfo
  // lets callers check first.
  if (it == m_colours.end()) {
    std::string text;
    QUENLOR_EXCEPT_AT(0, Quenlor::FormatString(text, "Failed to get COLOR_INFO for item type [%d]", type),
                      "getTypeColorInfo", "Source/Game/type", 304);
  }
  return it->second;
}
