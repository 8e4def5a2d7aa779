// The possible-move search and the reshuffle.
#include <map>

#include "log_capture.h"
#include "play_util.h"
#include "quenlor_random.h"

using playtest::Layout;
using playtest::PlayTest;
using Quenlor::CVector3;

namespace {

using Moves = std::vector<std::pair<CGameCell*, CGameCell*>>;

class MovesTest : public PlayTest {
 protected:
  // Returns the pairs of cells that findPossibleMoves reports, in the order it fills them.
  Moves Find() {
    Moves moves;
    field->findPossibleMoves(moves);
    return moves;
  }
  // Maps each cell to the item pointer it holds (null when empty). Comparing two snapshots checks
  // item identity, not just type, so a swap of two equal items would still show.
  std::map<const CGameCell*, CGameItem*> Snapshot() const {
    std::map<const CGameCell*, CGameItem*> items;
    for (const CGameCell* cell : field->getCells()) items[cell] = cell->getItem();
    return items;
  }
  // Encodes each item as type times ten plus layers, so a plain type 9 counts as 91 and a double
  // one as 92. Equal multisets mean the same items by kind, wherever they stand.
  std::multiset<int> Types() const {
    std::multiset<int> types;
    for (const CGameCell* cell : field->getCells())
      if (cell->getItem()) types.insert(cell->getItem()->getType() * 10 + cell->getItem()->getLayers());
    return types;
  }
};

// ---------------------------------------------------------------------------------------------
// findPossibleMoves

struct MovesCase {
  // Names the case in failure output and in the generated test name.
  const char* what;
  // Cells written over the base layout, keyed by (column, row), in board notation.
  std::map<std::pair<int, int>, std::string> layout;
  size_t count;
};

// Lets gtest print a failing case by its name rather than as raw bytes.
void PrintTo(const MovesCase& c, std::ostream* out) { *out << c.what; }

class MovesTable : public MovesTest, public ::testing::WithParamInterface<MovesCase> {};

TEST_P(MovesTable, FindsTheSwapsThatWouldMatch) {
  LoadLevel(Layout(GetParam().layout), playtest::kForeignTypes);
  const auto before = Snapshot();
  const Moves moves = Find();
  EXPECT_EQ(moves.size(), GetParam().count);
  // Only ExactlyOne finds a move: the 9 at (3, 2) moving down to (3, 3) lines up with the 9s at
  // (2, 3) and (4, 3).
  if (moves.size() == 1) {
    // Column lines run upwards: the lower cell comes first.
    EXPECT_EQ(moves.front().first, Cell(3, 3));
    EXPECT_EQ(moves.front().second, Cell(3, 2));
  }
  // The board is left as it was.
  EXPECT_EQ(Snapshot(), before);
  // The search must also restore each item's links: its owner cell and listener point back to the
  // cell that holds it.
  for (const CGameCell* cell : field->getCells()) {
    if (!cell->getItem()) continue;
    EXPECT_EQ(cell->getItem()->getOwnerCell(), cell);
    EXPECT_EQ(cell->getItem()->getListener(), cell);
  }
}

// The last two cases expect no move. In one, the third 9 is a double item. In the other, the
// target cell (3, 3) holds the chest.
INSTANTIATE_TEST_SUITE_P(
    Board, MovesTable,
    ::testing::Values(MovesCase{"ExactlyOne", {{{2, 3}, "9"}, {{4, 3}, "9"}, {{3, 2}, "9"}}, 1},
                      MovesCase{"None", {}, 0},
                      MovesCase{"OnlyThroughADoubleItem", {{{2, 3}, "9"}, {{4, 3}, "9"}, {{3, 2}, "9*"}}, 0},
                      MovesCase{"OnlyThroughTheChest", {{{2, 3}, "9"}, {{4, 3}, "9"}, {{3, 2}, "9"}, {{3, 3}, "c"}}, 0}),
    [](const ::testing::TestParamInfo<MovesCase>& info) { return std::string(info.param.what); });

// A run already on the board (one still to be cleared) makes no swap a move of its own.
TEST_F(MovesTest, ARunElsewhereIsNoSwapsMatch) {
  // This layout has the same single move as ExactlyOne.
  LoadLevel(Layout({{{2, 3}, "9"}, {{4, 3}, "9"}, {{3, 2}, "9"}}), playtest::kForeignTypes);
  // Row 7, columns 0 to 2, becomes a run of three 9s that the board clears by itself.
  for (int column : {0, 1, 2}) Put(column, 7, 9);
  // Steps at most 100 frames so the clear and its refill finish before the search.
  for (int i = 0; i < 100 && !field->isIdle(); ++i) Step();
  ASSERT_TRUE(field->isIdle());
  const Moves moves = Find();
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves.front(), std::make_pair(Cell(3, 3), Cell(3, 2)));
}

// Column 2 holds the first move: (2, 7) moving up completes 9 9 9 in row 6. Row 0 holds the
// second: 8 8 _ 8 completes when (2, 0) and (3, 0) swap.
TEST_F(MovesTest, RowMovesFollowColumnMoves) {
  // A vertical pair in column 2 (its run is a row) and a horizontal pair in row 0.
  LoadLevel(Layout({{{0, 6}, "9"}, {{1, 6}, "9"}, {{2, 7}, "9"}, {{0, 0}, "8"}, {{1, 0}, "8"}, {{3, 0}, "8"}}),
            playtest::kForeignTypes);
  const Moves moves = Find();
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[0], std::make_pair(Cell(2, 7), Cell(2, 6)));  // column 2, bottom up
  EXPECT_EQ(moves[1], std::make_pair(Cell(2, 0), Cell(3, 0)));
}

// ---------------------------------------------------------------------------------------------
// shuffle

TEST_F(MovesTest, AShuffleKeepsTheItemsAndSlidesEachToItsNewCellAt300) {
  LoadLevel(boardtest::OpenGrid(), "0102030405");
  const auto before = Snapshot();
  const auto types = Types();
  // Log lines are captured separately; stderr must stay empty.
  testsupport::LogCapture log;
  ::testing::internal::CaptureStderr();
  field->shuffle();
  const std::string trace = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(Types(), types);
  EXPECT_FALSE(boardtest::HasRuns(*field));
  // The trace goes to the log, not to the player's terminal.
  EXPECT_EQ(trace, "");
  // This line must appear exactly once at info level.
  EXPECT_EQ(log.Count(Quenlor::LOG_INFO, "toDeleteVer.empty() && toDeleteHorz.empty()"), 1);
  int moved = 0;
  // Each item must sit in its owner cell and slide at 300. Its path starts at its old position
  // relative to the new one, so it moves out of the place it left.
  for (const auto& entry : before) {
    CGameItem* item = entry.second;
    const CGameCell* now = item->getOwnerCell();
    EXPECT_EQ(now->getItem(), item);
    EXPECT_EQ(item->getAnimator().getState(), eMoving);
    EXPECT_EQ(item->getAnimator().getPathSpeed(), 300.0f);
    CVector3 from;
    ASSERT_TRUE(playtest::ItemPath(*item, from));
    EXPECT_EQ(from, entry.first->getPosition() - now->getPosition());
    moved += now != entry.first;
  }
  // Counts items that changed cell; more than 50 must have moved.
  EXPECT_GT(moved, 50);
  // The shuffle queues exactly one settle record and marks the field changed. The resolve it
  // starts then finds no match.
  ASSERT_EQ(field->getPending().size(), 1u);
  EXPECT_EQ(field->getPending().front().code, GE_BOARD_SETTLED);
  EXPECT_TRUE(field->isChanged());
  ASSERT_TRUE(RunUntilSettled(1000));
  EXPECT_GE(EventCount(GE_BOARD_SETTLED), 1);
  EXPECT_FALSE(resolves.front().matched);
}

TEST_F(MovesTest, TheChestAndDisabledCellsStayAndAnOddItemKeepsItsCell) {
  // Five different items (no arrangement makes a run), the chest and disabled cells.
  const std::string grid = boardtest::Grid("# # # # # # # #", "# # # # # # # #", "# # # # # # # #", "# # # # # # # #",
                                           "# # # # # # # #", "# # # # # # # #", "# # # # # # # #",
                                           "1 2 3 4 5 c # #");
  // The shuffle is random, so the same checks run for each of eight seeds.
  for (unsigned seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Quenlor::SeedRandom(seed);
    LoadLevel(grid, "0102030405");
    CGameItem* chest = Cell(5, 7)->getItem();
    const auto before = Snapshot();
    field->shuffle();
    // The chest keeps its cell and is not animated. The disabled cell (6, 7) stays empty.
    EXPECT_EQ(Cell(5, 7)->getItem(), chest);
    EXPECT_EQ(chest->getAnimator().getState(), eNormal);
    EXPECT_EQ(Cell(6, 7)->getItem(), nullptr);
    int kept = 0;
    // Of the five items in row 7, exactly one ends in its own cell, for every seed.
    for (int column = 0; column < 5; ++column) kept += Cell(column, 7)->getItem() == before.at(Cell(column, 7));
    EXPECT_EQ(kept, 1);
    // Lets the slides finish before the next seed reloads the level.
    ASSERT_TRUE(RunUntilSettled(500));
  }
}

TEST_F(MovesTest, RunBreakingSkipsALineWhenThePoolIsEmpty) {
  // Nine equal items in a 3 x 3 block: six lines with runs, nine records, no way out.
  const std::string grid = boardtest::Grid("# # # # # # # #", "# # # # # # # #", "# # # # # # # #", "# # # # # # # #",
                                           "# # # # # # # #", "1 2 3 # # # # #", "2 3 1 # # # # #",
                                           "3 1 2 # # # # #");
  LoadLevel(grid, "010203");
  // Overwrites the whole 3 x 3 block with type 9, so no arrangement of these items breaks the
  // runs.
  for (int column = 0; column < 3; ++column)
    for (int row = 5; row < 8; ++row) Put(column, row, 9);
  ::testing::internal::CaptureStderr();
  field->shuffle();  // ten passes, then it gives up
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  // All nine 9s survive the failed shuffle, and nothing is printed to stderr.
  EXPECT_EQ(playtest::CountType(*field, 9), 9);
  ASSERT_TRUE(RunUntilSettled(1000));  // the next resolve takes the runs
  EXPECT_TRUE(resolves.front().matched);
}

TEST_F(MovesTest, AShuffleOfABoardWithoutItemsDoesNothing) {
  const std::string grid = boardtest::Grid("# # # # # # # #", "# # # # # # # #", "# # # # # # # #", "# # # # # # # #",
                                           "# # # # # # # #", "# # # # # # # #", "# # # # # # # #",
                                           "1 2 3 c # # # #");
  LoadLevel(grid, "010203");
  // Deletes the three items, leaving only the chest.
  for (int column = 0; column < 3; ++column) ASSERT_TRUE(field->deleteCell(Cell(column, 7), false, false));
  field->shuffle();
  // With nothing to move, the shuffle queues no record and leaves the field unchanged.
  EXPECT_TRUE(field->getPending().empty());
  EXPECT_FALSE(field->isChanged());
}

}  // namespace
