// Swap resolution: which runs a swap or a placement makes, what they destroy, which bonus items
// big groups leave, the swap back, double items and disabled cells.
#include "Board/animation.h"
#include "Sprites/simpleanim.h"
#include "play_util.h"
#include "quenlor_random.h"

using playtest::CountType;
using playtest::Layout;
using playtest::PlayTest;
using playtest::TypeAt;
using Quenlor::CVector3;

namespace {

using Cells = std::vector<std::pair<int, int>>;

struct ResolveCase {
  const char* what;
  std::map<std::pair<int, int>, std::string> layout;  // loaded with the level
  Cells placed;       // type 9 put after loading: runs a level file may not hold
  bool swap;          // the player swaps first -> second; else the board is resolved as it is
  int c1, r1, c2, r2;
  Cells destroyed;    // every cell of every group
  int bonus;          // the one bonus type left in a destroyed cell, or 0
  const char* sound;  // its sound
  bool combo;
};

class ResolveTest : public PlayTest {
 protected:
  // Frames until the first resolve; false when none comes.
  bool StepToFirstResolve() {
    for (int i = 0; i < 200 && resolves.empty(); ++i) Step();
    return !resolves.empty();
  }
};

void PrintTo(const ResolveCase& c, std::ostream* out) { *out << c.what; }

class ResolveTable : public ResolveTest, public ::testing::WithParamInterface<ResolveCase> {};

TEST_P(ResolveTable, DestroysTheGroupsAndLeavesTheirBonus) {
  const ResolveCase& c = GetParam();
  LoadLevel(Layout(c.layout), playtest::kForeignTypes);
  for (const auto& cell : c.placed) Put(cell.first, cell.second, 9);
  if (c.swap) {
    PlayerSwap(c.c1, c.r1, c.c2, c.r2);
  } else {
    Post(GE_BOARD_SETTLED);
  }
  ASSERT_TRUE(StepToFirstResolve());
  const testsupport::HarnessResolve first = resolves.front();
  EXPECT_TRUE(first.matched);
  EXPECT_EQ(first.combo, c.combo);
  EXPECT_EQ(EventsInFrame(GE_ITEM_DESTROYED, first.frame), static_cast<int>(c.destroyed.size()));
  for (const CGameCell* cell : field->getCells()) {
    const GRID_POS pos = cell->getGridPos();
    const bool inGroup = std::find(c.destroyed.begin(), c.destroyed.end(), std::make_pair(pos.x, pos.y)) !=
                         c.destroyed.end();
    EXPECT_EQ(cell->isMarked(), inGroup) << pos.x << "," << pos.y;
  }
  for (int type = eHorz; type <= eTimeFreeze; ++type)
    EXPECT_EQ(CountType(*field, type), type == c.bonus ? 1 : 0) << "type " << type;
  if (c.bonus) {
    bool found = false;
    for (const auto& cell : c.destroyed) found = found || TypeAt(*field, cell.first, cell.second) == c.bonus;
    EXPECT_TRUE(found);
  }
  EXPECT_EQ(SoundCount("crab.ogg"), c.sound && std::string(c.sound) == "crab.ogg" ? 1 : 0);
  EXPECT_EQ(SoundCount("star.ogg"), c.sound && std::string(c.sound) == "star.ogg" ? 1 : 0);
  ASSERT_TRUE(RunUntilSettled(1000));
  EXPECT_FALSE(resolves.back().matched);
}

INSTANTIATE_TEST_SUITE_P(
    Board, ResolveTable,
    ::testing::Values(
        ResolveCase{"RowOfThreeBySwap",
                    {{{2, 4}, "9"}, {{3, 4}, "9"}, {{4, 3}, "9"}},
                    {},
                    true, 4, 3, 4, 4,
                    {{2, 4}, {3, 4}, {4, 4}},
                    0, nullptr, false},
        ResolveCase{"RowOfFour", {}, {{1, 2}, {2, 2}, {3, 2}, {4, 2}}, false, 0, 0, 0, 0,
                    {{1, 2}, {2, 2}, {3, 2}, {4, 2}}, eHorz, "crab.ogg", false},
        ResolveCase{"ColumnOfFourGivesTheRowCrabToo", {}, {{6, 2}, {6, 3}, {6, 4}, {6, 5}}, false, 0, 0, 0, 0,
                    {{6, 2}, {6, 3}, {6, 4}, {6, 5}}, eHorz, "crab.ogg", false},
        ResolveCase{"RowOfFive", {}, {{1, 6}, {2, 6}, {3, 6}, {4, 6}, {5, 6}}, false, 0, 0, 0, 0,
                    {{1, 6}, {2, 6}, {3, 6}, {4, 6}, {5, 6}}, eVertHorz, "star.ogg", false},
        ResolveCase{"ColumnOfFiveBySwap",
                    {{{0, 1}, "9"}, {{0, 2}, "9"}, {{1, 3}, "9"}, {{0, 4}, "9"}, {{0, 5}, "9"}},
                    {},
                    true, 1, 3, 0, 3,
                    {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}},
                    eVertHorz, "star.ogg", false},
        // 9 9 8 9 8 8: one swap makes two runs in one line, one group of six.
        ResolveCase{"TwoRunsInOneRowAreOneGroupOfSix",
                    {{{0, 5}, "9"}, {{1, 5}, "9"}, {{2, 5}, "8"}, {{3, 5}, "9"}, {{4, 5}, "8"}, {{5, 5}, "8"}},
                    {},
                    true, 2, 5, 3, 5,
                    {{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}},
                    0, nullptr, false},
        // The corner (2, 3) stands in both groups of three.
        ResolveCase{"AnLOfFiveBySwapIsACombo",
                    {{{0, 3}, "9"}, {{1, 3}, "9"}, {{3, 3}, "9"}, {{2, 4}, "9"}, {{2, 5}, "9"}},
                    {},
                    true, 3, 3, 2, 3,
                    {{0, 3}, {1, 3}, {2, 3}, {2, 4}, {2, 5}},
                    0, nullptr, true}),
    [](const ::testing::TestParamInfo<ResolveCase>& info) { return std::string(info.param.what); });

TEST_F(ResolveTest, APlusOfFourByFourGivesTwoCrabsOrOneWhenBothPickTheCrossing) {
  // Row 3, columns 1-4, and column 3, rows 1-4: the crossing is (3, 3).
  const Cells plus = {{1, 3}, {2, 3}, {3, 3}, {4, 3}, {3, 1}, {3, 2}, {3, 4}};
  bool sawTwo = false, sawOne = false;
  for (unsigned seed = 1; seed <= 200 && !(sawOne && sawTwo); ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    LoadLevel(Layout(), playtest::kForeignTypes);
    // The last round's disintegrations still play in the reloaded cells.
    ASSERT_TRUE(RunUntilSettled(500));
    for (const auto& cell : plus) Put(cell.first, cell.second, 9);
    Quenlor::SeedRandom(seed);
    ASSERT_TRUE(Resolve());
    const int crabs = CountType(*field, eHorz);
    ASSERT_TRUE(crabs == 1 || crabs == 2) << crabs;
    // The one crab of the crossing falls into the gap below it.
    if (crabs == 1) {
      EXPECT_EQ(TypeAt(*field, 3, 4), eHorz);
      sawOne = true;
    } else {
      sawTwo = true;
    }
  }
  EXPECT_TRUE(sawOne);
  EXPECT_TRUE(sawTwo);
}

TEST_F(ResolveTest, TheComboMarkAddsASnowflakeToAGroupOfFourAndIsCleared) {
  for (unsigned seed = 1; seed <= 5; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    LoadLevel(Layout(), playtest::kForeignTypes);
    ASSERT_TRUE(RunUntilSettled(500));
    for (int column = 2; column <= 5; ++column) Put(column, 2, 9);
    field->setComboMark(true);
    Quenlor::SeedRandom(seed);
    ASSERT_TRUE(Resolve());
    EXPECT_FALSE(field->getComboMark());
    // Row cells do not move: the two bonus items stand in two different cells of the group.
    int crabs = 0, snowflakes = 0;
    for (int column = 2; column <= 5; ++column) {
      crabs += TypeAt(*field, column, 2) == eHorz;
      snowflakes += TypeAt(*field, column, 2) == eTimeFreeze;
    }
    EXPECT_EQ(crabs, 1);
    EXPECT_EQ(snowflakes, 1);
  }
}

TEST_F(ResolveTest, TheComboMarkWaitsForAGroupOfFourOrMore) {
  LoadLevel(Layout(), playtest::kForeignTypes);
  for (int column = 2; column <= 4; ++column) Put(column, 2, 9);
  field->setComboMark(true);
  ASSERT_TRUE(Resolve());
  // A group of three leaves its whole copy to the snowflake.
  EXPECT_EQ(CountType(*field, eTimeFreeze), 1);
  EXPECT_FALSE(field->getComboMark());
}

TEST_F(ResolveTest, ASwapThatMakesNoRunIsSwappedBackAndAnswersFalse) {
  LoadLevel(Layout(), playtest::kForeignTypes);
  CGameItem* left = Cell(2, 2)->getItem();
  CGameItem* right = Cell(3, 2)->getItem();
  PlayerSwap(2, 2, 3, 2);
  EXPECT_EQ(Cell(2, 2)->getItem(), right);
  EXPECT_EQ(right->getAnimator().getPathSpeed(), 175.0f);
  EXPECT_TRUE(left->isSwapped());
  ASSERT_TRUE(StepToFirstResolve());
  EXPECT_FALSE(resolves.front().matched);
  // Back in their own cells, sliding at 175 from where they stood (one 10 ms step done).
  EXPECT_EQ(Cell(2, 2)->getItem(), left);
  EXPECT_EQ(Cell(3, 2)->getItem(), right);
  EXPECT_EQ(left->getAnimator().getState(), eMoving);
  EXPECT_EQ(left->getAnimator().getPathSpeed(), 175.0f);
  CVector3 offset;
  ASSERT_TRUE(playtest::ItemPath(*left, offset));
  EXPECT_NEAR(offset.x, 55.0f - 1.75f, 0.5f);
  EXPECT_EQ(offset.y, 0.0f);
  ASSERT_TRUE(playtest::ItemPath(*right, offset));
  EXPECT_NEAR(offset.x, -55.0f + 1.75f, 0.5f);
  // The swap back keeps the player's marks and sets none of its own.
  EXPECT_TRUE(left->isSwapped());
  EXPECT_TRUE(right->isSwapped());
  EXPECT_EQ(field->getSwapFirst(), nullptr);
  EXPECT_EQ(SoundCount("change.ogg"), 2);
  ASSERT_TRUE(RunUntilSettled(500));
  EXPECT_EQ(EventCount(GE_BOARD_SETTLED), 2);
  ASSERT_EQ(resolves.size(), 2u);
  EXPECT_FALSE(resolves.back().matched);
  EXPECT_EQ(EventCount(GE_ITEM_DESTROYED), 0);
}

// A settle record still queued from the last cascade when the player's swap begins reaches the
// board while the pair slides: the pair waits for its own record, then is judged as usual.
TEST_F(ResolveTest, ARecordQueuedBeforeASwapLeavesItToItsOwnResolve) {
  struct Case {
    const char* what;
    bool matching;
  };
  for (const Case c : {Case{"unmatched: swapped back", false}, Case{"matched: the run goes", true}}) {
    SCOPED_TRACE(c.what);
    ClearLogs();
    LoadLevel(c.matching ? Layout({{{2, 4}, "9"}, {{3, 4}, "9"}, {{4, 3}, "9"}}) : Layout(), playtest::kForeignTypes);
    ASSERT_TRUE(RunUntilSettled(500));
    CGameItem* first = Cell(4, 3)->getItem();
    CGameItem* second = Cell(4, 4)->getItem();
    Post(GE_BOARD_SETTLED);
    PlayerSwap(4, 3, 4, 4);
    ASSERT_EQ(field->getSwapFirst(), Cell(4, 3));
    Step();
    ASSERT_EQ(resolves.size(), 1u);
    EXPECT_FALSE(resolves.front().matched);
    EXPECT_FALSE(resolves.front().judged);  // not a "no match": the controller leaves the swap alone
    EXPECT_EQ(field->getSwapFirst(), Cell(4, 3));
    EXPECT_FALSE(field->isIdle());
    for (int i = 0; i < 200 && resolves.size() < 2; ++i) Step();
    ASSERT_GE(resolves.size(), 2u);
    EXPECT_TRUE(resolves[1].judged);
    EXPECT_EQ(resolves[1].matched, c.matching);
    EXPECT_EQ(EventsInFrame(GE_ITEM_DESTROYED, resolves[1].frame), c.matching ? 3 : 0);
    ASSERT_TRUE(RunUntilSettled(1000));
    if (!c.matching) {
      EXPECT_EQ(Cell(4, 3)->getItem(), first);
      EXPECT_EQ(Cell(4, 4)->getItem(), second);
    } else {
      EXPECT_TRUE(Cell(2, 4)->isMarked() && Cell(3, 4)->isMarked() && Cell(4, 4)->isMarked());
    }
  }
}

TEST_F(ResolveTest, ADoubleItemInARunLosesALayerAndStaysOutOfTheGroup) {
  LoadLevel(Layout({{{3, 4}, "9*"}}), playtest::kForeignTypes);
  CGameItem* twice = Cell(3, 4)->getItem();
  ASSERT_EQ(twice->getLayers(), 2);
  Step();
  auto overlays = [&] {
    int count = 0;
    for (const testsupport::RenderLogEntry& entry : renderLog->Entries()) count += entry.name == "double_delete.dds";
    return count;
  };
  EXPECT_EQ(overlays(), 1);

  // Four in a row over the double item: only three go, so no crab.
  for (int column : {1, 2, 4}) Put(column, 4, 9);
  Post(GE_BOARD_SETTLED);
  Step();
  ASSERT_EQ(resolves.size(), 1u);
  EXPECT_TRUE(resolves.front().matched);
  EXPECT_EQ(Cell(3, 4)->getItem(), twice);
  EXPECT_EQ(twice->getLayers(), 1);
  ASSERT_NE(twice->getAttachedAnimation(), nullptr);
  EXPECT_EQ(twice->getAttachedAnimation()->getSprite()->getFileName(), "double_delete.ifl");
  EXPECT_EQ(EventsInFrame(GE_ITEM_DESTROYED, resolves.front().frame), 4);
  EXPECT_EQ(CountType(*field, eHorz), 0);
  EXPECT_TRUE(Cell(3, 4)->isMarked());
  Step();
  EXPECT_EQ(overlays(), 0);
  ASSERT_TRUE(RunUntilSettled(1000));

  // A second run takes it.
  ASSERT_EQ(Cell(3, 4)->getItem(), twice);
  Put(3, 3, 9);
  Put(3, 2, 9);
  ClearLogs();
  Post(GE_BOARD_SETTLED);
  Step();
  ASSERT_EQ(resolves.size(), 1u);
  EXPECT_TRUE(resolves.front().matched);
  EXPECT_EQ(Cell(3, 4)->getItemToDelete(), twice);
  EXPECT_EQ(EventsInFrame(GE_ITEM_DESTROYED, resolves.front().frame), 3);
  ASSERT_TRUE(RunUntilSettled(1000));
}

TEST_F(ResolveTest, ADisabledCellBreaksARunAndNothingFallsThroughIt) {
  // Row 1: 9 9 # 9. Column 5: a disabled cell at row 3.
  LoadLevel(Layout({{{0, 1}, "9"}, {{1, 1}, "9"}, {{2, 1}, "#"}, {{3, 1}, "9"}, {{5, 3}, "#"}}),
            playtest::kForeignTypes);
  EXPECT_FALSE(Resolve());
  EXPECT_FALSE(Cell(0, 1)->isMarked());

  CGameItem* above[3];
  for (int row = 0; row < 3; ++row) above[row] = Cell(5, row)->getItem();
  for (int row = 4; row <= 6; ++row) Put(5, row, 9);
  ASSERT_TRUE(Resolve());
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(Cell(5, row)->getItem(), above[row]);
    EXPECT_FALSE(above[row]->isFalling());
  }
  EXPECT_EQ(Cell(5, 3)->getItem(), nullptr);
  for (int row = 4; row <= 6; ++row) {
    SCOPED_TRACE(row);
    CGameItem* item = Cell(5, row)->getItem();
    ASSERT_NE(item, nullptr);
    EXPECT_NE(item->getType(), 9);
    EXPECT_EQ(item->getAnimator().getState(), eFalling);
    CVector3 offset;
    ASSERT_TRUE(playtest::ItemPath(*item, offset));
    // Stacked, the lowest (row 6, y -110) starting just above the screen.
    EXPECT_EQ(offset, CVector3(0.0f, 332.0f + 110.0f, 0.0f));
  }
  EXPECT_EQ(field->getFallingCount(), 3);
  ASSERT_TRUE(RunUntilSettled(1000));
}

TEST_F(ResolveTest, RunsOfBonusItemsAndRunsNextToAFallingItemAreNotFound) {
  LoadLevel(Layout({{{1, 0}, "h"}, {{2, 0}, "h"}, {{3, 0}, "h"}}), playtest::kForeignTypes);
  EXPECT_FALSE(Resolve());
  EXPECT_EQ(CountType(*field, eHorz), 3);

  for (int column = 1; column <= 3; ++column) Put(column, 6, 9);
  Cell(2, 6)->getItem()->setState(eFalling, CVector3(0.0f, 55.0f, 0.0f), CVector3(), 0.0f);
  EXPECT_FALSE(Resolve());
  EXPECT_EQ(CountType(*field, 9), 3);
}

}  // namespace
