/*
 * Tests the board's cell-code and item-type helpers. It checks that two-character cell codes
 * decode into an item type plus enabled and double flags, and that types 0 to 16 survive a round
 * trip to cell codes. It also covers the registry's type predicates and names, and its random bag,
 * which is seeded through Quenlor::SeedRandom and must hand out every active type once before
 * repeating. Colour registration keeps the first entry for a type, and a lookup for an
 * unregistered type throws.
 */
#include <gtest/gtest.h>

#include <set>

#include "Board/level.h"
#include "Board/type.h"
#include "quenlor_exception.h"
#include "quenlor_random.h"

TEST(CellCodes, DecodeTable) {
  struct Case {
    const char* text;
    int type;
    bool enabled, isDouble;
  } cases[] = {
      {"81", 1, true, false},  {"C1", 1, true, true},   {"c1", 1, true, true},   {"80", 0, true, false},
      {"00", 0, false, false}, {"43", 0, false, false}, {"C3", 3, true, true},   {"8a", 10, true, false},
      {"90", 11, true, false}, {"91", 12, true, false}, {"92", 13, true, false}, {"93", 14, true, false},
      {"94", 15, true, false}, {"95", 16, true, false}, {"96", 0, true, false},  {"0B", 0, false, false},
      {"8g", 8, false, false},  // "8" alone: item code 8 in a disabled cell
      {"g1", 0, false, false},  // no digit before the junk
      {"FF", 0, true, true},    // 0xBF after the double flag, 0x3F: no item
  };
  for (const Case& c : cases) {
    // Both outputs start opposite to the expected values, so a case passes only if decodeCellCode
    // writes each flag itself.
    bool enabled = !c.enabled, isDouble = !c.isDouble;
    EXPECT_EQ(decodeCellCode(c.text, &enabled, &isDouble), c.type) << c.text;
    EXPECT_EQ(enabled, c.enabled) << c.text;
    EXPECT_EQ(isDouble, c.isDouble) << c.text;
  }
}

TEST(CellCodes, TypesToCodes) {
  // Every type from 0 to 16 must come back unchanged after encoding and decoding.
  for (int type = 0; type <= 16; ++type) EXPECT_EQ(cellCodeToType(typeToCellCode(type)), type) << type;
  EXPECT_EQ(typeToCodeString(10), "0a");
  EXPECT_EQ(typeToCodeString(11), "10");
  EXPECT_EQ(typeToCodeString(16), "15");
  // Types above 16 and negative types both fall back to the same "30" string.
  EXPECT_EQ(typeToCodeString(17), "30");
  EXPECT_EQ(typeToCodeString(-1), "30");
}

TEST(ItemTypes, PredicatesAndNames) {
  EXPECT_TRUE(CItemTypeRegistry::isOrdinaryType(1));
  EXPECT_TRUE(CItemTypeRegistry::isOrdinaryType(10));
  EXPECT_FALSE(CItemTypeRegistry::isOrdinaryType(11));
  EXPECT_FALSE(CItemTypeRegistry::isOrdinaryType(0));
  EXPECT_TRUE(CItemTypeRegistry::isBonusType(14));
  EXPECT_FALSE(CItemTypeRegistry::isBonusType(17));
  EXPECT_EQ(CItemTypeRegistry::getTypeName(1), "e01");
  EXPECT_EQ(CItemTypeRegistry::getTypeName(10), "e10");
  EXPECT_EQ(CItemTypeRegistry::getTypeName(13), "eVertHorz");
  EXPECT_EQ(CItemTypeRegistry::getTypeName(16), "eTimeFreeze");
  EXPECT_EQ(CItemTypeRegistry::getTypeName(42), "42");
}

TEST(ItemTypes, BagGivesEveryActiveTypeOnceBeforeRepeating) {
  CItemTypeRegistry registry;
  // Each two-character pair in the string becomes one active type, in order.
  registry.setActiveTypes("0102030405");
  EXPECT_EQ(registry.getActiveTypes(), (std::vector<int>{1, 2, 3, 4, 5}));
  // Each seed resets the shared random source. Any five consecutive draws must then cover all five
  // types, so the bag empties exactly at the end of each run.
  for (uint32_t seed : {1u, 2u, 99u}) {
    Quenlor::SeedRandom(seed);
    for (int run = 0; run < 4; ++run) {
      std::set<int> seen;
      for (int i = 0; i < 5; ++i) seen.insert(registry.nextRandomType());
      EXPECT_EQ(seen.size(), 5u) << "seed " << seed << " run " << run;
    }
  }
  // A new list empties the bag: the next draws come from it alone.
  registry.nextRandomType();
  // One old type has just been drawn, leaving four in the bag. Both draws after the new list must
  // still come from 7 and 8 only.
  registry.setActiveTypes("0708");
  std::set<int> next = {registry.nextRandomType(), registry.nextRandomType()};
  EXPECT_EQ(next, (std::set<int>{7, 8}));
}

TEST(ItemTypes, TypeZeroIsSkippedAndAnEmptyListRefusesToDraw) {
  CItemTypeRegistry registry;
  // The "00" and "0B" pairs both decode to type 0 and are dropped, leaving 1 and 2.
  registry.setActiveTypes("01000B02");
  EXPECT_EQ(registry.getActiveTypes(), (std::vector<int>{1, 2}));
  registry.setActiveTypes("");
  // With no active types, drawing must throw; FAIL runs only if nothing is thrown.
  try {
    registry.nextRandomType();
    FAIL();
  } catch (const Quenlor::Exception& e) {
    EXPECT_EQ(e.GetCode(), 0u);
    EXPECT_EQ(e.GetDetails(), "No active item types");
  }
}

TEST(ItemTypes, ColoursKeepTheFirstAndMissingOnesThrow) {
  CItemTypeRegistry registry;
  // The third text does not parse and is stored as 0. The second call for type 3 changes nothing.
  registry.setTypeColorInfo(3, "FF00FF00", "80112233", "zz");
  registry.setTypeColorInfo(3, "00000000", "00000000", "00000000");
  const COLOR_INFO& info = registry.getTypeColorInfo(3);
  EXPECT_EQ(info.colour[0], 0xFF00FF00u);
  EXPECT_EQ(info.colour[1], 0x80112233u);
  EXPECT_EQ(info.colour[2], 0u);
  try {
    registry.getTypeColorInfo(4);
    FAIL();
  } catch (const Quenlor::Exception& e) {
    EXPECT_EQ(e.GetDetails(), "Failed to get COLOR_INFO for item type [4]");
    EXPECT_EQ(e.GetFunction(), "getTypeColorInfo");
    EXPECT_EQ(e.GetLine(), 304);
  }
}
