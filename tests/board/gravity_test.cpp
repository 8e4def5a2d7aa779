// Destruction, gravity and refill: what destroying one cell does, falls and entries, the fall
// counter, the chest's drop and its arrival at the bottom, and the cell's item bookkeeping.
#include "Board/animation.h"
#include "Services/services.h"
#include "Services/soundmanager.h"
#include "World/food.h"
#include "play_util.h"
#include "quenlor_random.h"

using playtest::CountType;
using playtest::Layout;
using playtest::PlayTest;
using playtest::TypeAt;
using Quenlor::CVector3;

namespace {

class GravityTest : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    CFoodManager::getSingleton().setDropObserver([this](const CVector3& at) { food.push_back(at); });
  }
  void TearDown() override {
    CFoodManager::getSingleton().setDropObserver(nullptr);
    PlayTest::TearDown();
  }

  // The codes waiting in the game-event queue.
  static std::vector<int32_t> QueuedCodes() {
    std::vector<int32_t> codes;
    for (const GAME_EVENT& record : CGameServices::getSingleton().eventQueue) codes.push_back(record.code);
    return codes;
  }

  void MarkAllBut(int column, int row) {
    for (CGameCell* cell : field->getCells())
      if (cell->isEnabled()) cell->setMarked(cell != Cell(column, row));
  }

  std::vector<CVector3> food;
};

// ---------------------------------------------------------------------------------------------
// deleteCell

struct DeleteCase {
  const char* what;
  bool marked;
  bool swapped;
  int type;  // 0: the base item
  int layers;
  // Expected.
  bool gone;
  int foodDrops;
  bool disintegrates;
  std::vector<int32_t> codes;
};

void PrintTo(const DeleteCase& c, std::ostream* out) { *out << c.what; }

class DeleteCellTable : public GravityTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteCellTable, DropsFoodMarksAndReportsAsTheCellAndItemSay) {
  const DeleteCase& c = GetParam();
  LoadLevel(Layout(), playtest::kForeignTypes);
  CGameCell* cell = Cell(4, 4);
  if (c.type) Put(4, 4, c.type, c.layers);
  CGameItem* item = cell->getItem();
  cell->setMarked(c.marked);
  if (c.swapped) item->setSwapped();

  EXPECT_EQ(field->deleteCell(cell, true, true), c.gone);
  EXPECT_EQ(static_cast<int>(food.size()), c.foodDrops);
  if (!food.empty()) {
    EXPECT_EQ(food.front(), cell->getPosition());
  }
  EXPECT_EQ(cell->getCellAnimation() != nullptr, c.disintegrates);
  EXPECT_TRUE(cell->isMarked());
  EXPECT_EQ(QueuedCodes(), c.codes);
  if (c.type == eTrunk) {
    EXPECT_EQ(cell->getItem(), item);
  } else if (c.gone) {
    EXPECT_EQ(cell->getItem(), nullptr);
    EXPECT_EQ(cell->getItemToDelete(), item);
    EXPECT_EQ(item->getAnimator().getState(), c.swapped ? eDeleting : eDeleting2);
  } else {
    EXPECT_EQ(cell->getItem(), item);
    EXPECT_EQ(item->getLayers(), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Board, DeleteCellTable,
    ::testing::Values(DeleteCase{"FreshCell", false, false, 0, 1, true, 1, true, {GE_ITEM_DESTROYED}},
                      DeleteCase{"MarkedCellSwappedItem", true, true, 0, 1, true, 0, false, {GE_ITEM_DESTROYED}},
                      DeleteCase{"MarkedCellPlainItem", true, false, 0, 1, true, 1, false, {GE_ITEM_DESTROYED}},
                      DeleteCase{"TypeFour", true, false, 4, 1, true, 1, false, {GE_POWER_ITEM_DESTROYED, GE_ITEM_DESTROYED}},
                      DeleteCase{"DoubleItem", true, false, 3, 2, false, 1, false, {GE_ITEM_DESTROYED}},
                      DeleteCase{"Chest", false, false, eTrunk, 1, true, 1, true, {}}),
    [](const ::testing::TestParamInfo<DeleteCase>& info) { return std::string(info.param.what); });

TEST_F(GravityTest, DeletingAtOnceRemovesTheItemWithoutScore) {
  LoadLevel(Layout(), playtest::kForeignTypes);
  EXPECT_TRUE(field->deleteCell(Cell(0, 1), false, true));
  EXPECT_EQ(Cell(0, 1)->getItem(), nullptr);
  EXPECT_EQ(Cell(0, 1)->getItemToDelete(), nullptr);
  EXPECT_TRUE(QueuedCodes().empty());
  EXPECT_TRUE(field->deleteCell(Cell(0, 1), true, true));  // empty: nothing more happens
  EXPECT_EQ(food.size(), 1u);
}

TEST_F(GravityTest, ScoreRecordsCarryOneItemAtTheOrigin) {
  field->postScore(0, false);
  EXPECT_TRUE(QueuedCodes().empty());
  field->postScore(1, false);
  ASSERT_EQ(QueuedCodes(), (std::vector<int32_t>{GE_ITEM_DESTROYED}));
  const EFFECT_DATA* data = reinterpret_cast<const EFFECT_DATA*>(CGameServices::getSingleton().eventQueue.front().argument);
  EXPECT_EQ(data->position, CVector3());
  EXPECT_EQ(data->count, 1);
  EXPECT_FALSE(data->combo);
}

// ---------------------------------------------------------------------------------------------
// Falls and refill

TEST_F(GravityTest, AColumnLosingItsBottomThreeFallsThreeCellsAndTakesThreeNewItems) {
  LoadLevel(Layout(), playtest::kForeignTypes);
  CGameItem* above[5];
  for (int row = 0; row < 5; ++row) above[row] = Cell(2, row)->getItem();
  for (int row = 5; row < 8; ++row) Put(2, row, 9);
  ASSERT_TRUE(Resolve());

  EXPECT_EQ(field->getFallingCount(), 8);
  for (int row = 0; row < 8; ++row) {
    SCOPED_TRACE(row);
    CGameItem* item = Cell(2, row)->getItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getAnimator().getState(), eFalling);
    CVector3 from;
    ASSERT_TRUE(playtest::ItemPath(*item, from));
    if (row >= 3) {
      EXPECT_EQ(item, above[row - 3]);
      EXPECT_EQ(from, CVector3(0.0f, 165.0f, 0.0f));
    } else {
      EXPECT_NE(item->getType(), 9);
      // The three new ones stacked, the lowest (row 2, y 110) starting just above the screen's
      // top (y 300 and half an item).
      EXPECT_EQ(from, CVector3(0.0f, 332.0f - 110.0f, 0.0f));
    }
  }

  ASSERT_TRUE(RunUntilSettled(1000));
  EXPECT_EQ(field->getFallingCount(), 0);
  EXPECT_EQ(SoundCount("column_down.ogg"), 8);
  ASSERT_EQ(EventCount(GE_BOARD_SETTLED), 1);
  int lastLanding = 0;
  for (const testsupport::HarnessSound& sound : sounds)
    if (sound.name == "column_down.ogg") lastLanding = sound.frame;
  EXPECT_EQ(EventsOf(GE_BOARD_SETTLED).front().frame, lastLanding + 1);
}

// New items pause before their fall only with items of their line that fall too: alone, the
// pause would pass above the screen unseen while the board refuses clicks; behind falling items
// they keep their distance. Column 2 loses its bottom three (five items fall, three new ones
// follow), column 5 its top three (only new ones).
TEST_F(GravityTest, NewItemsPauseOnlyWithTheItemsOfTheirLineThatFall) {
  LoadLevel(Layout(), playtest::kForeignTypes);
  for (int row = 5; row < 8; ++row) Put(2, row, 9);
  for (int row = 0; row < 3; ++row) Put(5, row, 9);
  ASSERT_TRUE(Resolve());
  Step();
  auto offset = [&](int column, int row) {
    CVector3 at;  // zero once the item rests in its cell
    playtest::ItemPath(*Cell(column, row)->getItem(), at);
    return at.y;
  };
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    EXPECT_LT(offset(5, row), 332.0f - 110.0f) << "new items alone fall at once";
    EXPECT_EQ(offset(2, row), 332.0f - 110.0f) << "new items behind falling ones pause with them";
  }
  EXPECT_EQ(offset(2, 3), 165.0f);
  // The lowest new item of column 2 stays a cell above the item it follows until it lands.
  float nearest = 1000.0f;
  for (int i = 0; i < 200 && Cell(2, 2)->getItem()->isFalling() && offset(2, 2) > 0.0f; ++i) {
    nearest = std::min(nearest, (110.0f + offset(2, 2)) - (55.0f + offset(2, 3)));
    Step();
  }
  EXPECT_GE(nearest, CELL_SIZE);
  ASSERT_TRUE(RunUntilSettled(1000));
}

TEST_F(GravityTest, ANewFallOfAFallingItemIsCountedOnce) {
  LoadLevel(Layout(), playtest::kForeignTypes);
  for (int row = 5; row < 8; ++row) Put(2, row, 9);
  ASSERT_TRUE(Resolve());
  Steps(5);
  ASSERT_EQ(field->getFallingCount(), 8);
  // Another gap below a falling item: it falls on from where it is without a second count.
  ASSERT_TRUE(field->deleteCell(Cell(2, 7), false, false));
  EXPECT_EQ(field->getFallingCount(), 7);  // the one deleted left the count at once
  field->startFalling();
  EXPECT_EQ(field->getFallingCount(), 8);
  ASSERT_TRUE(RunUntilSettled(1000));
  EXPECT_EQ(field->getFallingCount(), 0);
}

TEST_F(GravityTest, OnceEveryCellIsMarkedTheChestDropsIntoOneRefilledColumnTop) {
  std::set<int> columns;
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    LoadLevel(Layout(), playtest::kForeignTypes);
    ASSERT_TRUE(RunUntilSettled(500));
    MarkAllBut(3, 5);
    for (int column = 2; column <= 4; ++column) Put(column, 5, 9);
    EXPECT_FALSE(field->canDropChest());
    Quenlor::SeedRandom(seed);
    ASSERT_TRUE(Resolve());
    EXPECT_EQ(CountType(*field, eTrunk), 1);
    for (int column = 2; column <= 4; ++column) {
      CGameItem* top = Cell(column, 0)->getItem();
      ASSERT_NE(top, nullptr);
      EXPECT_EQ(top->getAnimator().getState(), eFalling);
      CVector3 from;
      ASSERT_TRUE(playtest::ItemPath(*top, from));
      EXPECT_EQ(from, CVector3(0.0f, 332.0f - 220.0f, 0.0f));
      if (top->getType() == eTrunk) columns.insert(column);
    }
    EXPECT_FALSE(field->canDropChest());
  }
  // At random among the three.
  EXPECT_GE(columns.size(), 2u);
}

TEST_F(GravityTest, AChestAboveADisabledCellMovesThroughAndRaisesItsEventOnLanding) {
  LoadLevel(Layout({{{4, 3}, "c"}, {{4, 4}, "#"}}), playtest::kForeignTypes);
  CSoundManager::getSingleton().playMusic(testsupport::kHarnessMusic, 1.0f, 1.0f, false);
  CGameItem* chest = Cell(4, 3)->getItem();
  EXPECT_TRUE(field->isTopOfColumn(Cell(4, 0)));
  EXPECT_FALSE(field->isGoalAtBottom(Cell(4, 3)));
  EXPECT_TRUE(field->isGoalAtBottom(Cell(4, 7)));
  for (int row = 5; row < 8; ++row) Put(4, row, 9);
  ASSERT_TRUE(Resolve());
  EXPECT_EQ(Cell(4, 7)->getItem(), chest);
  EXPECT_TRUE(chest->isFalling());
  CVector3 from;
  ASSERT_TRUE(playtest::ItemPath(*chest, from));
  EXPECT_EQ(from, CVector3(0.0f, 220.0f, 0.0f));

  // Shorter falls above end first: the chest still on its way does not count as arrived.
  int landed = 0;
  for (int i = 0; i < 300 && EventCount(GE_CHEST_AT_BOTTOM) == 0; ++i) {
    Step();
    if (!landed && !chest->isFalling()) landed = frame;
  }
  ASSERT_EQ(EventCount(GE_CHEST_AT_BOTTOM), 1);
  EXPECT_EQ(EventsOf(GE_CHEST_AT_BOTTOM).front().frame, landed + 1);
  int earlierLandings = 0;
  for (const testsupport::HarnessSound& sound : sounds)
    earlierLandings += sound.name == "column_down.ogg" && sound.frame < landed;
  EXPECT_GE(earlierLandings, 1);
  EXPECT_EQ(field->getTrunkEffect().getStartCount(), 1);
  const CSoundManager::MusicRecord* music = CSoundManager::getSingleton().findMusic(testsupport::kHarnessMusic);
  ASSERT_NE(music, nullptr);
  EXPECT_EQ(music->targetVolume, 0.0f);
  EXPECT_EQ(music->rampSpeed, 0.2f);
  EXPECT_TRUE(music->stopWhenSilent);

  // The chest effect takes the chest out of its cell and plays until the next reset: later
  // landings find no chest at the bottom, so the event stays single.
  Steps(400);
  EXPECT_EQ(EventCount(GE_CHEST_AT_BOTTOM), 1);
  EXPECT_EQ(field->getTrunkEffect().getStartCount(), 1);
  EXPECT_EQ(field->getTrunkEffect().getChest(), chest);
  EXPECT_EQ(Cell(4, 7)->getItem(), nullptr);
  EXPECT_FALSE(field->isSettled());
}

TEST_F(GravityTest, TheChestPassesOnlyIntoTheSegmentBelowAndIsNeverDroppedIntoALowerSegment) {
  // Column 1 is split at row 4; every cell marked, a run destroyed in the lower segment.
  LoadLevel(Layout({{{1, 4}, "#"}}), playtest::kForeignTypes);
  MarkAllBut(1, 6);
  for (int row = 5; row < 8; ++row) Put(1, row, 9);
  ASSERT_TRUE(Resolve());
  // The lower segment's top is no column top: its entries are ordinary.
  EXPECT_EQ(CountType(*field, eTrunk), 0);
  EXPECT_FALSE(field->isTopOfColumn(Cell(1, 5)));
  EXPECT_TRUE(field->canDropChest());
  ASSERT_TRUE(RunUntilSettled(1000));
}

// The demo's first level: all 64 cells open, types 1 to 5 filled at random. Every cell is
// matched but a run in the top row, whose refill brings the chest; then runs under the chest
// take the cells below it (three of its column, or one in the bottom row's run) until it
// lands at the bottom and the level ends.
TEST_F(GravityTest, OnAnOpenBoardALandedChestFallsAsTheCellsUnderItGoAndEndsTheLevelAtTheBottom) {
  std::string open;
  for (int row = 0; row < 8; ++row) open += ". . . . . . . .\n";
  renderEvery = 0;  // the board still draws into the queue every frame
  for (unsigned seed : {1u, 7u, 31u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Quenlor::SeedRandom(seed);
    LoadLevel(open, "0102030405", {180, 1, 3});
    ClearLogs();
    ASSERT_TRUE(RunUntilSettled(500));
    for (CGameCell* cell : field->getCells()) cell->setMarked(true);
    for (int column = 3; column <= 5; ++column) Put(column, 0, 9);
    Post(GE_BOARD_SETTLED);
    ASSERT_EQ(RunMove(1000), MoveEnd::kSettled);
    auto findChest = [&]() -> CGameCell* {
      for (CGameCell* cell : field->getCells())
        if (cell->getItem() && cell->getItem()->getType() == eTrunk) return cell;
      return nullptr;
    };
    CGameCell* landed = findChest();
    ASSERT_NE(landed, nullptr);
    CGameItem* chest = landed->getItem();
    const int column = landed->getGridPos().x;

    MoveEnd end = MoveEnd::kSettled;
    for (int round = 0; round < 8 && end == MoveEnd::kSettled; ++round) {
      const CGameCell* at = findChest();
      ASSERT_NE(at, nullptr);
      ASSERT_EQ(at->getItem(), chest);
      ASSERT_EQ(at->getGridPos().x, column);
      const int row = at->getGridPos().y;
      ASSERT_LT(row, 7) << "at the bottom without the event";
      if (row <= 4) {
        for (int below = row + 1; below <= row + 3; ++below) Put(column, below, 9);
      } else {
        const int first = std::min(std::max(column - 1, 0), 5);
        for (int c = first; c < first + 3; ++c) Put(c, 7, 9);
      }
      Post(GE_BOARD_SETTLED);
      end = RunMove(1000);
      ASSERT_NE(end, MoveEnd::kTimedOut);
      if (end == MoveEnd::kSettled) {
        EXPECT_GT(findChest()->getGridPos().y, row) << "the chest did not come down";
      }
    }
    ASSERT_EQ(end, MoveEnd::kLevelEnded);
    EXPECT_EQ(EventCount(GE_CHEST_AT_BOTTOM), 1);
    EXPECT_EQ(field->getTrunkEffect().getChest(), chest);
    EXPECT_EQ(Cell(column, 7)->getItem(), nullptr);
    field->reset();
  }
}

// ---------------------------------------------------------------------------------------------
// The cell's item bookkeeping

TEST_F(GravityTest, ASecondDestructionInACellWhoseItemStillVanishesDeletesThatOneFirst) {
  LoadLevel(Layout(), playtest::kForeignTypes);
  CGameCell* cell = Cell(5, 5);
  CGameItem* first = cell->getItem();
  ASSERT_TRUE(field->deleteCell(cell, true, false));
  ASSERT_EQ(cell->getItemToDelete(), first);
  // Something arrives before the first has vanished, and is destroyed too (LeakSanitizer
  // watches the first).
  Put(5, 5, 3);
  CGameItem* second = cell->getItem();
  ASSERT_TRUE(field->deleteCell(cell, true, false));
  EXPECT_EQ(cell->getItemToDelete(), second);
  // The same for a pick-up.
  Put(5, 5, 4);
  cell->setItemState(ePickUp, CVector3(), CVector3(), 0.0f, 100.0f);
  EXPECT_NE(cell->getItemToDelete(), second);
  ASSERT_TRUE(RunUntilSettled(1000));
  EXPECT_EQ(cell->getItemToDelete(), nullptr);
}

TEST_F(GravityTest, AnItemWhoseDeletionEndsTogetherWithAnotherEntryIsDeletedAfterItsUpdate) {
  // Type 9 shows a glow over its deletion; both end in the same frame.
  ANIDATA glow;
  glow.name = "glow";
  glow.file = "delete2.map";
  glow.repeatCount = 1;
  CAnimationManager::addAniData(9, eDeleting, glow);
  LoadLevel(Layout(), playtest::kForeignTypes);
  Put(6, 2, 9);
  CGameCell* cell = Cell(6, 2);
  CGameItem* item = cell->getItem();
  item->setSwapped();
  cell->setMarked(true);
  ASSERT_TRUE(field->deleteCell(cell, true, true));
  ASSERT_EQ(item->getAnimator().getState(), eDeleting);
  CItemAnimator::Element* deletion = item->getAnimator().findEntry("delete");
  CItemAnimator::Element* glowing = item->getAnimator().findEntry("glow");
  ASSERT_NE(deletion, nullptr);
  ASSERT_NE(glowing, nullptr);
  ASSERT_NE(deletion->entry->getSprite(), nullptr);
  deletion->entry->getSprite()->setAnimationTime(deletion->entry->getSprite()->getAnimationLength());
  glowing->entry->setElapsed(glowing->entry->getDuration());

  Step();  // AddressSanitizer watches the item's second report
  EXPECT_EQ(cell->getItemToDelete(), nullptr);
  EXPECT_FALSE(cell->hasDeletedItem());
}

}  // namespace
