// The item types of the board: the two predicates, the active types with their random bag,
// and each type's three script-given colours.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Item types, shared with the script's constant class "it".
enum ItemType : int32_t {
  eNoItem = 0,
  eHorz = 11,       // crab: clears its row
  eVert = 12,       // crab: clears its column
  eVertHorz = 13,   // star: clears row and column
  eTrunk = 14,      // the chest
  eHeart = 15,      // one life
  eTimeFreeze = 16, // freezes the level clock
};

struct COLOR_INFO {
  uint32_t colour[3];
};

class CItemTypeRegistry {
 public:
  static CItemTypeRegistry& getSingleton();

  CItemTypeRegistry() = default;
  CItemTypeRegistry(const CItemTypeRegistry&) = delete;
  CItemTypeRegistry& operator=(const CItemTypeRegistry&) = delete;

  static bool isOrdinaryType(int type) { return type >= 1 && type <= 10; }
  static bool isBonusType(int type) { return type >= 11 && type <= 16; }
  // The script's name of a type ("e01" ... "eTimeFreeze"); any other type in decimal.
  static std::string getTypeName(int type);

  // Replaces the active types by those of a string of two-digit cell codes and empties the bag.
  void setActiveTypes(const std::string& codes);
  const std::vector<int>& getActiveTypes() const { return m_activeTypes; }

  // Every active type comes out once before any comes again. Throws with no active type.
  int nextRandomType();

  // Colours from hexadecimal text; a type keeps the colours it was given first.
  void setTypeColorInfo(int type, const char* colour1, const char* colour2, const char* colour3);
  const COLOR_INFO& getTypeColorInfo(int type) const;
  bool hasTypeColorInfo(int type) const { return m_colours.count(type) != 0; }

  // The program's shutdown: no active type, no colours; the next start's script gives them anew.
  void clear();

 private:
  std::vector<int> m_activeTypes;
  std::vector<int> m_bag;
  std::map<int, COLOR_INFO> m_colours;
};
