// Level files onto the board: the fixture levels, the edge cases of the format, the refusals,
// and the random fill.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include "Board/level.h"
#include "board_test_util.h"
#include "quenlor_exception.h"
#include "quenlor_random.h"

using boardtest::FieldFixture;
using boardtest::Grid;
using Quenlor::CVector3;

namespace {

// Each test loads level files into field and checks the board, the level numbers, the registry's
// active types and the log lines they produce.
class LevelTest : public FieldFixture {
 protected:
  // Loads a file that must be refused; answers the exception.
  Quenlor::Exception Refused(const std::string& name) {
    // The placeholder exception with code 99 is returned only after a recorded failure, so the
    // caller's own checks on it can still run.
    try {
      field->Load(name);
    } catch (const Quenlor::Exception& e) {
      return e;
    }
    ADD_FAILURE() << name << " was not refused";
    return Quenlor::Exception(99, "", "");
  }

  // The three lines are joined with newlines. An empty game or cells string leaves that element
  // out, and several tests use this to build files that lack one.
  std::string Xml(const std::string& game, const std::string& cells) {
    return "<root>\n" + game + "\n" + cells + "\n</root>\n";
  }
  std::string Cells(const std::string& value) { return "<cells value=\"" + value + "\"/>"; }

  // (column, row) of every cell of every line.
  static std::vector<std::vector<std::pair<int, int>>> Positions(const CGameField::CellLines& lines) {
    // Turns each line into (column, row) pairs, so a whole line can be compared against an At list
    // with one equality.
    std::vector<std::vector<std::pair<int, int>>> out;
    for (const CGameField::CellLine& line : lines) {
      out.emplace_back();
      for (const CGameCell* cell : line) out.back().emplace_back(cell->getGridPos().x, cell->getGridPos().y);
    }
    return out;
  }

  // Every cell holds no item and nothing to delete.
  void ExpectEmpty() {
    // Also checks the to-delete slot, so a pick-up that was pending before a refused load must be
    // gone too.
    for (const CGameCell* cell : field->getCells()) {
      EXPECT_EQ(cell->getItem(), nullptr);
      EXPECT_EQ(cell->getItemToDelete(), nullptr);
      EXPECT_FALSE(cell->hasDeletedItem());
    }
  }
};

// Turns a brace list into the vector type that Positions produces, so EXPECT_EQ can compare the
// two.
std::vector<std::pair<int, int>> At(std::initializer_list<std::pair<int, int>> cells) { return cells; }

}  // namespace

TEST_F(LevelTest, EveryFixtureLevelLoadsAsItsGridSays) {
  for (const boardtest::FixtureLevel& level : boardtest::FixtureLevels()) {
    SCOPED_TRACE(level.what);
    // Every level gets period 90, power-ups 2 and bonus time 7, so the checks below show that the
    // file's numbers reached the level.
    Load(level.grid, level.types, {90, 2, 7});
    ASSERT_FALSE(HasFatalFailure());
    boardtest::ExpectBoard(*field, level.grid);
    EXPECT_FALSE(boardtest::HasRuns(*field));
    EXPECT_EQ(field->getLevel().getPeriod(), 90);
    EXPECT_EQ(field->getLevel().getPowerups(), 2);
    EXPECT_EQ(field->getLevel().getBonusTime(), 7);
    for (const CGameCell* cell : field->getCells()) {
      if (cell->isEnabled()) {
        EXPECT_EQ(cell->getListener(), field.get());
        EXPECT_EQ(cell->getItem()->getAnimator().getState(), eNormal);
      }
    }
  }
  // The info line names level.xml for every grid, so it counts once per fixture level.
  EXPECT_EQ(log.Count(Quenlor::LOG_INFO, "Loading level [level.xml]"),
            static_cast<int>(boardtest::FixtureLevels().size()));
}

TEST_F(LevelTest, TheActiveTypesComeFromTheFileInOrder) {
  // Each type is read from two characters: 8A gives 10, 03 gives 3, 85 gives 5 and C1 gives 1, in
  // file order.
  Load(boardtest::OpenGrid(), "8A0385C1");  // the flags of a code do not matter here
  EXPECT_EQ(CItemTypeRegistry::getSingleton().getActiveTypes(), (std::vector<int>{10, 3, 5, 1}));
  EXPECT_TRUE(log.Has(Quenlor::LOG_INFO, "Adding active item type [10]"));
  EXPECT_TRUE(log.Has(Quenlor::LOG_INFO, "Adding active item type [1]"));
}

// Two type lists with 100 seeds each. Every load must fill the open grid with no run, and no ERROR
// line may appear, since the empty substring matches any error.
TEST_F(LevelTest, FillOverAHundredSeedsMakesNoRun) {
  for (const char* types : {"010203", "0102030405"}) {
    WriteLevel("open.xml", boardtest::OpenGrid(), types);
    for (uint32_t seed = 1; seed <= 100; ++seed) {
      SCOPED_TRACE(std::string(types) + " seed " + std::to_string(seed));
      Quenlor::SeedRandom(seed);
      field->Load("open.xml");
      ASSERT_FALSE(boardtest::HasRuns(*field));
      boardtest::ExpectBoard(*field, boardtest::OpenGrid());
    }
  }
  EXPECT_FALSE(log.Has(Quenlor::LOG_ERROR, ""));
}

// ---------------------------------------------------------------------------------------------
// The edge cases of the format

TEST_F(LevelTest, GameWithoutAttributesKeepsTheNumbersAndEmptiesTheTypes) {
  // A game element with no attributes, followed by a full list of valid cells.
  WriteFile("bare.xml", Xml("<game/>", Cells(testsupport::BoardCodes(boardtest::OpenGrid()))));
  // On the first level the defaults stay.
  Quenlor::Exception e = Refused("bare.xml");
  // The refusal comes from CGameField::Load, after the level has read its attributes.
  EXPECT_EQ(e.GetDetails(), "Incorrect level file");
  EXPECT_EQ(e.GetFunction(), "CGameField::Load()");
  EXPECT_EQ(field->getLevel().getPeriod(), 120);
  EXPECT_EQ(field->getLevel().getPowerups(), 1);
  EXPECT_EQ(field->getLevel().getBonusTime(), 3);
  // The active types are emptied even though the numbers stay.
  EXPECT_TRUE(CItemTypeRegistry::getSingleton().getActiveTypes().empty());
  // Later, the previous level's.
  Load(boardtest::OpenGrid(), "010203", {60, 2, 5});
  // The second refusal keeps 60, 2 and 5 from the level loaded just before.
  Refused("bare.xml");
  EXPECT_EQ(field->getLevel().getPeriod(), 60);
  EXPECT_EQ(field->getLevel().getPowerups(), 2);
  EXPECT_EQ(field->getLevel().getBonusTime(), 5);
  EXPECT_TRUE(CItemTypeRegistry::getSingleton().getActiveTypes().empty());
  // Nothing can be drawn from an empty list.
  try {
    // Building an item draws from the active types. With none left it throws, so FAIL is reached
    // only if nothing was thrown.
    CGameItem item;
    FAIL();
  } catch (const Quenlor::Exception& e) {
    EXPECT_EQ(e.GetDetails(), "No active item types");
  }
}

TEST_F(LevelTest, ValueOfTheWrongLengthChangesNoCellAndSaysSo) {
  // Four corners and the centre two by two are disabled. The checks after each bad load compare
  // against this layout.
  const std::string first = Grid("# . . . . . . #", ". . . . . . . .", ". . . . . . . .", ". . . # # . . .",
                                 ". . . # # . . .", ". . . . . . . .", ". . . . . . . .", "# . . . . . . #");
  Load(first, "0102030405");
  const std::string codes = testsupport::BoardCodes(boardtest::OpenGrid());
  // codes plus "8181" is 132 characters. Cutting it to 126 or 130 gives a list two characters
  // short or two too long.
  for (size_t length : {126u, 130u}) {
    SCOPED_TRACE(length);
    WriteFile("short.xml", Xml("<game types=\"010203\"/>", Cells((codes + "8181").substr(0, length))));
    // Mark limits the log checks to lines written by this load.
    log.Mark();
    field->Load("short.xml");
    EXPECT_FALSE(log.Has(Quenlor::LOG_ERROR, ""));
    // The warning names the file and the actual length, and appears once per load.
    EXPECT_EQ(log.Count(Quenlor::LOG_WARN, "short.xml: cells \"value\" holds " + std::to_string(length) +
                                               " characters, not 128; the cells keep their places and are filled at "
                                               "random"),
              1)
        << log.Text();
    // The enabled flags of the previous level stay; every enabled cell is filled at random.
    boardtest::ExpectBoard(*field, first);
    // The random fill still avoids runs when the cell list is ignored.
    EXPECT_FALSE(boardtest::HasRuns(*field));
  }
}

TEST_F(LevelTest, CellCodesGiveEnabledFlagsDoublesAndItems) {
  // Each cell takes two characters, so cell k starts at offset 2k. The first replace sets cells 0
  // to 3, the second sets cells 4 to 6.
  std::string codes = testsupport::BoardCodes(boardtest::OpenGrid());
  codes.replace(0, 8, "C343808A");
  codes.replace(8, 6, "c30b96");
  WriteFile("codes.xml", Xml("<game types=\"0102030405\"/>", Cells(codes)));
  field->Load("codes.xml");
  struct Case {
    int cell;
    bool enabled;
    int type;  // -1: random
    int layers;
  } cases[] = {
      {0, true, 3, 2},     // C3: double item of type 3
      {1, false, 0, 0},    // 43: disabled, empty
      {2, true, -1, 1},    // 80: filled at random
      {3, true, 10, 1},    // 8A
      {4, true, 3, 2},     // c3: lower case alike
      {5, false, 0, 0},    // 0B: disabled
      {6, true, -1, 1},    // 96: enabled, no item code: random
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    // getCells is indexed in the same order as the cell list in the file.
    const CGameCell* cell = field->getCells()[static_cast<size_t>(c.cell)];
    EXPECT_EQ(cell->isEnabled(), c.enabled);
    if (!c.enabled) {
      EXPECT_EQ(cell->getItem(), nullptr);
      continue;
    }
    ASSERT_NE(cell->getItem(), nullptr);
    // A type of -1 means the cell was filled at random, so only the layer count is checked.
    if (c.type >= 0) {
      EXPECT_EQ(cell->getItem()->getType(), c.type);
    }
    EXPECT_EQ(cell->getItem()->getLayers(), c.layers);
  }
}

TEST_F(LevelTest, UpperAndLowerCaseCodesLoadAlikeAndTheDumpWritesLowerCase) {
  const std::string grid = Grid("10 h . . . . . .", ". . . . . . . .", ". . . . . . . .", ". . . . . . . .",
                                ". . . . . . . .", ". . . . . . . .", ". . . . . . . .", ". . . . . . . .");
  // The two lists differ only in letter case. The assertion below makes sure they hold at least
  // one letter.
  std::string upper = testsupport::BoardCodes(grid), lower = upper;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  ASSERT_NE(upper, lower);
  for (const std::string& codes : {upper, lower}) {
    WriteFile("case.xml", Xml("<game types=\"0102030405\"/>", Cells(codes)));
    // Both loads use the same seed, so cells filled at random come out the same.
    Quenlor::SeedRandom(3);
    field->Load("case.xml");
    boardtest::ExpectBoard(*field, grid);
    log.Mark();
    // Whichever case the file used, dump writes each type in lower case: "0a" and "10", once each.
    field->dump();
    EXPECT_EQ(log.Count(Quenlor::LOG_INFO, "!+ type: 0a"), 1);
    EXPECT_EQ(log.Count(Quenlor::LOG_INFO, "!+ type: 10"), 1);
  }
}

TEST_F(LevelTest, ADisabledCellSplitsItsRowAndColumnLinesRunBottomUp) {
  Load(Grid("1 1 # 1 . . . .", ". . . . # . . .", "# . . . . . . .", ". . . . . . . .", ". . . . . . . .",
            ". . . . . . . .", ". . . . . . . .", ". . . . . . . #"),
       "0102030405");
  EXPECT_FALSE(boardtest::HasRuns(*field));  // "1 1 # 1" is no run
  auto rows = Positions(field->getRowLines());
  // Rows 0, 1 and 2 and row 7 each lose a cell. Rows 0 and 1 are split in two, giving 2 + 2 + 1 +
  // 1 + 4 whole rows = 10 lines. Rows run left to right.
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows[0], At({{0, 0}, {1, 0}}));
  EXPECT_EQ(rows[1], At({{3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}}));
  EXPECT_EQ(rows[2], At({{0, 1}, {1, 1}, {2, 1}, {3, 1}}));
  EXPECT_EQ(rows[3], At({{5, 1}, {6, 1}, {7, 1}}));
  EXPECT_EQ(rows[4], At({{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}}));
  EXPECT_EQ(rows[9], At({{0, 7}, {1, 7}, {2, 7}, {3, 7}, {4, 7}, {5, 7}, {6, 7}}));
  // Columns run from the bottom up. Columns 0 and 4 are split, giving 2 + 2 + 6 = 10 lines, and
  // the lower part of a split column comes first.
  auto columns = Positions(field->getColumnLines());
  ASSERT_EQ(columns.size(), 10u);
  EXPECT_EQ(columns[0], At({{0, 7}, {0, 6}, {0, 5}, {0, 4}, {0, 3}}));
  EXPECT_EQ(columns[1], At({{0, 1}, {0, 0}}));
  EXPECT_EQ(columns[2], At({{1, 7}, {1, 6}, {1, 5}, {1, 4}, {1, 3}, {1, 2}, {1, 1}, {1, 0}}));
  EXPECT_EQ(columns[3], At({{2, 7}, {2, 6}, {2, 5}, {2, 4}, {2, 3}, {2, 2}, {2, 1}}));
  EXPECT_EQ(columns[5], At({{4, 7}, {4, 6}, {4, 5}, {4, 4}, {4, 3}, {4, 2}}));
  // Above the disabled cell (4, 1) only (4, 0) is left, and a single cell still forms a line.
  EXPECT_EQ(columns[6], At({{4, 0}}));
  EXPECT_EQ(columns[9], At({{7, 6}, {7, 5}, {7, 4}, {7, 3}, {7, 2}, {7, 1}, {7, 0}}));
}

TEST_F(LevelTest, ALayoutWithARunIsRefusedBeforeAnyFilling) {
  struct Case {
    const char* what;
    std::string grid;
  } cases[] = {
      {"row", Grid(". 2 2 2 . . . .", ". . . . . . . .", ". . . . . . . .", ". . . . . . . .", ". . . . . . . .",
                   ". . . . . . . .", ". . . . . . . .", ". . . . . . . .")},
      {"column", Grid(". . . . . . . .", ". . . . . . . .", ". . . . . . . .", ". . . . . . . .",
                      ". . . . . . 4* .", ". . . . . . 4 .", ". . . . . . 4 .", ". . . . . . . .")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteLevel("runs.xml", c.grid, "0102030405");
    Quenlor::Exception e = Refused("runs.xml");
    // Both runs give the same refusal, raised from CGameField::checkLevel with its recorded source
    // position.
    EXPECT_EQ(e.GetCode(), 0u);
    EXPECT_EQ(e.GetDetails(), "level contains matches");
    EXPECT_EQ(e.GetFunction(), "CGameField::checkLevel()");
    EXPECT_EQ(e.GetFile(), "Source/Game/field");
    EXPECT_EQ(e.GetLine(), 1989);
    // Cells the grid leaves without a type must still be empty, which shows the run check comes
    // before the random fill.
    const std::vector<testsupport::BoardCell> cells = testsupport::ParseBoard(c.grid);
    for (size_t k = 0; k < 64; ++k) {
      if (cells[k].type == 0) {
        EXPECT_EQ(field->getCells()[k]->getItem(), nullptr) << k;
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Faults of the file

TEST_F(LevelTest, AnUnparsableFileKeepsThePreviousItems) {
  Load(boardtest::OpenGrid(), "0102030405");
  std::vector<CGameItem*> before;
  // The item pointers are kept, so the checks after each failed parse can show that no item was
  // replaced.
  for (const CGameCell* cell : field->getCells()) before.push_back(cell->getItem());
  // A text cut off in the middle of an attribute, text that is not XML, and a game element that is
  // never closed.
  for (const std::string& text : {std::string("<root><game types=\"0102"), std::string("junk"),
                                  std::string("<root><game types=\"010203\"></root>")}) {
    SCOPED_TRACE(text);
    WriteFile("broken.xml", text);
    Quenlor::Exception e = Refused("broken.xml");
    EXPECT_EQ(e.GetCode(), 0u);
    EXPECT_EQ(e.GetDetails(), "Failed to load level file [broken.xml]");
    EXPECT_EQ(e.GetFunction(), "CGameField::Load()");
    EXPECT_EQ(e.GetFile(), "Source/Game/field");
    EXPECT_EQ(e.GetLine(), 518);
    // Same pointers in every cell: a parse failure changes nothing on the board.
    for (size_t k = 0; k < 64; ++k) EXPECT_EQ(field->getCells()[k]->getItem(), before[k]);
  }
  // An empty file, a missing one and no name fail in the file system, before anything changes.
  WriteFile("empty.xml", "");
  EXPECT_THROW(field->Load("empty.xml"), Quenlor::Exception);
  EXPECT_THROW(field->Load("missing.xml"), Quenlor::Exception);
  EXPECT_THROW(field->Load(""), Quenlor::Exception);
  for (size_t k = 0; k < 64; ++k) EXPECT_EQ(field->getCells()[k]->getItem(), before[k]);
}

TEST_F(LevelTest, WithoutGameTheBoardIsLeftEmpty) {
  // No game element, a root named level, and an element spelled Game. The names are matched
  // exactly, so all three lack root/game.
  for (const std::string& text : {Xml("", Cells(testsupport::BoardCodes(boardtest::OpenGrid()))),
                                  std::string("<level><game types=\"010203\"/></level>"),
                                  Xml("<Game types=\"010203\"/>", "")}) {
    SCOPED_TRACE(text);
    Load(boardtest::OpenGrid(), "0102030405");
    // Puts cell (0, 0) into a pick-up, so there is an item to delete. ExpectEmpty then shows that
    // the refusal clears that slot too.
    field->getCell(0, 0)->setItemState(ePickUp, CVector3(), CVector3(), 0.0f, 100.0f);
    WriteFile("nogame.xml", text);
    Quenlor::Exception e = Refused("nogame.xml");
    EXPECT_EQ(e.GetDetails(), "Incorrect level file");
    EXPECT_EQ(e.GetFunction(), "CLevel::load()");
    EXPECT_EQ(e.GetFile(), "Source/Game/level");
    EXPECT_EQ(e.GetLine(), 56);
    ExpectEmpty();
    // Not only the items go: no row lines are left either.
    EXPECT_TRUE(field->getRowLines().empty());
  }
}

TEST_F(LevelTest, WithoutCellsTheEnabledCellsAreFilledAtRandom) {
  const std::string first = Grid("# # # # # # # #", ". . . . . . . .", ". . . . . . . .", ". . . . . . . .",
                                 ". . . . . . . .", ". . . . . . . .", ". . . . . . . .", "# # # # # # # #");
  Load(first, "0102030405");
  // Types 6, 7 and 8 with period 45 and no cells element.
  WriteFile("nocells.xml", Xml("<game types=\"060708\" period=\"45\"/>", ""));
  field->Load("nocells.xml");
  EXPECT_EQ(log.Count(Quenlor::LOG_WARN,
                      "nocells.xml: no cells element; the cells keep their places and are filled at random"),
            1)
      << log.Text();
  boardtest::ExpectBoard(*field, first);
  for (const CGameCell* cell : field->getCells()) {
    // Disabled cells hold no item. Every filled cell must take one of the three new types.
    if (cell->getItem()) {
      const int type = cell->getItem()->getType();
      EXPECT_TRUE(type >= 6 && type <= 8) << type;
    }
  }
  EXPECT_EQ(field->getLevel().getPeriod(), 45);
  EXPECT_FALSE(boardtest::HasRuns(*field));
}

TEST_F(LevelTest, TooFewOrdinaryTypesAreRefused) {
  struct Case {
    const char* types;
    bool refused;
  } cases[] = {
      {"", true},        {"01", true},      {"0102", true},    {"010101", true},  {"01021011", true},
      {"0100000B02", true}, {"0102zz", true},  {"010203", false}, {"010102030303", false},
      {"1001020312", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.types);
    WriteLevel("types.xml", boardtest::OpenGrid(), c.types);
    if (!c.refused) {
      EXPECT_NO_THROW(field->Load("types.xml"));
      EXPECT_FALSE(boardtest::HasRuns(*field));
      continue;
    }
    Quenlor::Exception e = Refused("types.xml");
    EXPECT_EQ(e.GetCode(), 0u);
    EXPECT_EQ(e.GetDetails(), "Incorrect level file");
    EXPECT_EQ(e.GetFunction(), "CGameField::Load()");
    // ExpectEmpty confirms the check comes before any item is drawn.
    ExpectEmpty();  // refused before any random item was drawn
  }
}

TEST_F(LevelTest, NumbersThatAreNoNumbersAreRefused) {
  const char* cases[] = {"period=\"abc\"", "period=\"99999999999\"", "powerups=\"-99999999999\"",
                         "bonustime=\"2147483648\"", "bonustime=\"\""};
  const std::string cells = Cells(testsupport::BoardCodes(boardtest::OpenGrid()));
  for (const char* attributes : cases) {
    SCOPED_TRACE(attributes);
    WriteFile("numbers.xml", Xml(std::string("<game types=\"010203\" ") + attributes + "/>", cells));
    Quenlor::Exception e = Refused("numbers.xml");
    EXPECT_EQ(e.GetDetails(), "Incorrect level file");
    EXPECT_EQ(e.GetFunction(), "CLevel::load()");
    // Whatever was refused, the period stays positive.
    EXPECT_GT(field->getLevel().getPeriod(), 0);
  }
}

// A number above what the game uses takes the largest it uses (period 3600, power-ups 5, bonus
// time 60); one below takes 0 (the period: its default 120); each with a WARN line naming the
// file, the number and what it took; the level plays. Levels keep what the previous one set.
TEST_F(LevelTest, NumbersOutsideWhatTheGameUsesAreTakenInRangeWithAWarning) {
  struct Case {
    const char* attributes;
    int32_t period, powerups, bonusTime;
    std::vector<std::string> warnings;
  } cases[] = {
      {"period=\"1\" powerups=\"0\" bonustime=\"0\"", 1, 0, 0, {}},
      {"period=\" 3600 \" powerups=\"5\" bonustime=\"60\"", 3600, 5, 60, {}},
      {"period=\"0\"", 120, 5, 60, {"level attribute \"period\" [0] outside 1 to 3600, 120 taken"}},
      {"period=\"-5\" powerups=\"2\"", 120, 2, 60, {"level attribute \"period\" [-5] outside 1 to 3600, 120 taken"}},
      {"period=\"2147483647\" bonustime=\"-2147483648\"", 3600, 2, 0,
       {"level attribute \"period\" [2147483647] outside 1 to 3600, 3600 taken",
        "level attribute \"bonustime\" [-2147483648] outside 0 to 60, 0 taken"}},
      {"period=\"90\" powerups=\"-1\" bonustime=\"61\"", 90, 0, 60,
       {"level attribute \"powerups\" [-1] outside 0 to 5, 0 taken",
        "level attribute \"bonustime\" [61] outside 0 to 60, 60 taken"}},
      {"powerups=\"6\" bonustime=\"4\"", 90, 5, 4, {"level attribute \"powerups\" [6] outside 0 to 5, 5 taken"}},
      {"period=\"3601\" powerups=\"2147483647\"", 3600, 5, 4,
       {"level attribute \"period\" [3601] outside 1 to 3600, 3600 taken",
        "level attribute \"powerups\" [2147483647] outside 0 to 5, 5 taken"}},
  };
  // Every case uses the same open grid of cells, so only the game attributes vary.
  const std::string cells = Cells(testsupport::BoardCodes(boardtest::OpenGrid()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    WriteFile("numbers.xml", Xml(std::string("<game types=\"010203\" ") + c.attributes + "/>", cells));
    log.Mark();
    // None of these numbers are refused. Out-of-range values are clamped and the level still
    // loads.
    ASSERT_NO_THROW(field->Load("numbers.xml"));
    EXPECT_EQ(field->getLevel().getPeriod(), c.period);
    EXPECT_EQ(field->getLevel().getPowerups(), c.powerups);
    EXPECT_EQ(field->getLevel().getBonusTime(), c.bonusTime);
    for (const std::string& warning : c.warnings)
      EXPECT_EQ(log.Count(Quenlor::LOG_WARN, "numbers.xml: " + warning), 1) << log.Text();
    // Counting every WARN line since Mark makes sure no warning appears beyond the expected ones.
    EXPECT_EQ(log.CountContaining(Quenlor::LOG_WARN, ""), static_cast<int>(c.warnings.size())) << log.Text();
  }
}

TEST_F(LevelTest, AFillThatFindsNoFreeTypeGivesUpAndSaysWhere) {
  // Cell (2, 3): type 3 completes the row on its left, 1 the row on its right, 2 the column below.
  const std::string grid = Grid("# # # # # # # #", "# # # # # # # #", "# # # # # # # #", "3 3 . 1 1 # # #",
                                "# # 2 # # # # #", "# # 2 # # # # #", "# # # # # # # #", "# # # # # # # #");
  // Three seeds, so the give-up does not depend on the order in which types are tried.
  for (uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    Quenlor::SeedRandom(seed);
    Load(grid, "010203");
    const CGameCell* cell = field->getCell(2, 3);
    ASSERT_NE(cell->getItem(), nullptr);
    // The error names the cell as row 3, column 2 in m_ppCells order, for cell (2, 3), and is
    // written once per load.
    EXPECT_EQ(log.CountContaining(Quenlor::LOG_ERROR, "cell m_ppCells[3][2] without a match"), 1) << log.Text();
    EXPECT_TRUE(boardtest::HasRuns(*field));  // the last try stays
    log.Mark();
  }
}

// What the start-up's check says of a level file it reads for its item kinds: nothing for a whole
// one, else what keeps it from playing as written and what becomes of it.
TEST(LevelKinds, GapsThatKeepALevelFromPlayingAsWritten) {
  std::string open;
  // Sixty-four "80" codes: a full board of enabled cells to fill at random, 128 characters in all.
  for (int i = 0; i < 64; ++i) open += "80";
  const struct {
    std::string text;
    const char* gap;
  } cases[] = {
      {"<root><game types=\"010203\"/><cells value=\"" + open + "\"/></root>", ""},
      {"<!-- cut short", "it has no root/game element; it is refused when played"},
      {"<root><game types=\"0102\"/><cells value=\"" + open + "\"/></root>",
       "its \"types\" name 2 ordinary item kinds, 3 are needed; it is refused when played"},
      {"<root><game types=\"2147483647\"/><cells value=\"" + open + "\"/></root>",
       "its \"types\" name 0 ordinary item kinds, 3 are needed; it is refused when played"},
      {"<root><game types=\"010203\"/></root>", "it has no cells element; its cells are filled at random when played"},
      {"<root><game types=\"010203\"/><cells value=\"" + open.substr(2) + "\"/></root>",
       "its cells \"value\" holds 126 characters, not 128; its cells are filled at random when played"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Parse errors are not checked here. collectLevelKinds sees the document as it is, including a
    // failed one, and answers the gap text, with kinds as its output list.
    TiXmlDocument document;
    document.Parse(c.text.c_str());
    std::vector<int32_t> kinds;
    EXPECT_EQ(collectLevelKinds(document, kinds), c.gap);
  }
}
