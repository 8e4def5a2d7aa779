/*
 * Checks the grid notation helpers the board tests build levels from. BoardCodes turns an 8×8 grid
 * of cell notations into two code characters per cell and throws std::invalid_argument on
 * malformed input. decodeCellCode reads one cell's code back, and LevelXml puts the types string
 * and the three level settings into the level's attributes.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "Board/level.h"
#include "level_notation.h"

TEST(BoardFixture, NotationBecomesCellCodes) {
  const std::string grid =
      "#  .  1  10 h  v  s  c\n"
      "l  f  3* #  #  #  #  #\n"
      "#  #  #  #  #  #  #  #\n#  #  #  #  #  #  #  #\n#  #  #  #  #  #  #  #\n"
      "#  #  #  #  #  #  #  #\n#  #  #  #  #  #  #  #\n#  #  #  #  #  #  #  .\n";
  std::string codes = testsupport::BoardCodes(grid);
  ASSERT_EQ(codes.size(), 128u);
  EXPECT_EQ(codes.substr(0, 22), "0080818A909192939495C3");
  EXPECT_EQ(codes.substr(22, 2), "00");
  EXPECT_EQ(codes.substr(126, 2), "80");
  bool enabled = false, isDouble = false;
  // Offset 20 is the eleventh cell, "3*" (ten cells before it at two characters each), which must
  // decode to type 3, enabled and double.
  EXPECT_EQ(decodeCellCode(codes.c_str() + 20, &enabled, &isDouble), 3);
  EXPECT_TRUE(enabled);
  EXPECT_TRUE(isDouble);
  EXPECT_THROW(testsupport::BoardCodes("1 2 3"), std::invalid_argument);
  EXPECT_THROW(testsupport::BoardCodes(std::string(63 * 2, ' ') + "x 11"), std::invalid_argument);
  std::string xml = testsupport::LevelXml(grid, "010203", {60, 2, 5});
  EXPECT_NE(xml.find("types=\"010203\" period=\"60\" powerups=\"2\" bonustime=\"5\""), std::string::npos);
}
