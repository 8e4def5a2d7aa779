// Selection and swapping: presses, drags and releases on the board.
#include "Services/services.h"
#include "play_util.h"

using playtest::Layout;
using playtest::PlayTest;
using Quenlor::CVector3;

namespace {

class SelectionTest : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    if (HasFatalFailure()) return;
    LoadLevel(Layout({{{6, 6}, "3*"}, {{1, 1}, "c"}, {{5, 2}, "#"}}), playtest::kForeignTypes);
    Cell(0, 7)->setMarked(true);  // no disintegration to wait for
    ASSERT_TRUE(field->deleteCell(Cell(0, 7), false, false));  // an empty cell
  }
  int State(int column, int row) { return Cell(column, row)->getItem()->getAnimator().getState(); }
};

TEST_F(SelectionTest, PressAndReleaseSelectsThenAPressOnANeighbourSwaps) {
  CGameItem* a = Cell(3, 3)->getItem();
  CGameItem* b = Cell(4, 3)->getItem();
  Press(3, 3);
  EXPECT_EQ(field->getSelected(), Cell(3, 3));
  EXPECT_EQ(State(3, 3), eNormal);  // the selected look starts on release
  Release(3, 3);
  EXPECT_EQ(field->getSelected(), Cell(3, 3));
  EXPECT_EQ(State(3, 3), eCursor);
  EXPECT_EQ(SoundCount("select.ogg"), 1);
  EXPECT_EQ(sounds.back().volume, 0.3f);

  Press(4, 3);
  EXPECT_EQ(field->getSelected(), nullptr);
  EXPECT_EQ(field->getSwapFirst(), Cell(3, 3));
  EXPECT_EQ(field->getSwapSecond(), Cell(4, 3));
  EXPECT_EQ(field->getLastSwapTarget(), Cell(4, 3));
  EXPECT_EQ(Cell(3, 3)->getItem(), b);
  EXPECT_EQ(Cell(4, 3)->getItem(), a);
  EXPECT_TRUE(a->isSwapped());
  EXPECT_TRUE(b->isSwapped());
  EXPECT_EQ(a->getAnimator().getState(), eMoving);
  EXPECT_EQ(a->getAnimator().getPathSpeed(), 175.0f);
  CVector3 from;
  ASSERT_TRUE(playtest::ItemPath(*a, from));
  EXPECT_EQ(from, CVector3(-55.0f, 0.0f, 0.0f));  // slides from where it stood
  EXPECT_EQ(SoundCount("select.ogg"), 2);
  EXPECT_EQ(SoundCount("change.ogg"), 1);
  EXPECT_EQ(sounds.back().volume, 0.3f);
  Release(4, 3);
  EXPECT_EQ(field->getSelected(), nullptr);
}

TEST_F(SelectionTest, ADragOntoANeighbourSwapsAndTheReleaseFindsNothingToDo) {
  Press(3, 3);
  Drag(3, 3);  // within the cell: nothing
  EXPECT_EQ(field->getSwapFirst(), nullptr);
  Drag(3, 4);
  EXPECT_EQ(field->getSwapFirst(), Cell(3, 3));
  EXPECT_EQ(field->getSwapSecond(), Cell(3, 4));
  EXPECT_EQ(field->getSelected(), nullptr);
  Release(3, 4);
  EXPECT_EQ(field->getSelected(), nullptr);
  EXPECT_EQ(SoundCount("change.ogg"), 1);
}

TEST_F(SelectionTest, AReleaseOnANeighbourSwapsAndKeepsTheFirstCellSelected) {
  Press(3, 3);
  Release(4, 3);
  EXPECT_EQ(field->getSwapFirst(), Cell(3, 3));
  EXPECT_EQ(field->getSelected(), Cell(3, 3));
}

TEST_F(SelectionTest, PressingAFarCellMovesTheSelectionAndPressingItAgainDropsIt) {
  Click(3, 3);
  ASSERT_EQ(State(3, 3), eCursor);
  Press(6, 2);
  EXPECT_EQ(State(3, 3), eNormal);
  EXPECT_EQ(field->getSelected(), Cell(6, 2));
  EXPECT_EQ(SoundCount("select.ogg"), 2);
  Release(6, 2);
  Press(6, 2);
  EXPECT_EQ(field->getSelected(), nullptr);
  EXPECT_EQ(State(6, 2), eNormal);
}

TEST_F(SelectionTest, NothingHappensWhileASwapIsBeingResolved) {
  PlayerSwap(3, 3, 4, 3);
  ASSERT_TRUE(field->isChanged());
  Click(1, 5);
  Press(2, 5);
  Drag(3, 5);
  EXPECT_EQ(field->getSelected(), nullptr);
  EXPECT_EQ(field->getSwapFirst(), Cell(3, 3));
  EXPECT_EQ(SoundCount("select.ogg"), 2);  // the swap's own two presses

  // Settled but still pending (no resolve yet): a press selects, a second press does not swap.
  ASSERT_TRUE(RunUntilSettled(500));
  EXPECT_EQ(field->getSwapFirst(), nullptr);
  field->setState(GAME_EVENT(GE_NO_ACTION_7));
  Click(1, 5);
  EXPECT_EQ(field->getSelected(), nullptr);
}

// The frame after a swap comes to rest its resolve is still queued and the board looks still:
// a press there selects (with its sound), the pair is judged, and the selection then swaps
// with a neighbour.
TEST_F(SelectionTest, APressWhileARestingSwapWaitsForItsResolveSelectsAndSwapsAfterwards) {
  PlayerSwap(3, 3, 4, 3);  // makes no run: swapped back
  auto queued = [] {
    for (const GAME_EVENT& record : CGameServices::getSingleton().eventQueue)
      if (record.code == GE_BOARD_SETTLED) return true;
    return false;
  };
  for (int i = 0; i < 200 && !queued(); ++i) Step();
  ASSERT_TRUE(queued());
  ASSERT_FALSE(field->isChanged());
  EXPECT_FALSE(field->isIdle());  // the swap is not judged yet
  Click(1, 5);
  EXPECT_EQ(field->getSelected(), Cell(1, 5));
  EXPECT_EQ(State(1, 5), eCursor);
  EXPECT_EQ(SoundCount("select.ogg"), 3);

  ASSERT_TRUE(RunUntilSettled(500));
  EXPECT_EQ(SoundCount("change.ogg"), 2);  // the swap and its way back
  EXPECT_EQ(field->getSelected(), Cell(1, 5));
  Press(2, 5);
  EXPECT_EQ(field->getSwapFirst(), Cell(1, 5));
  EXPECT_EQ(field->getSwapSecond(), Cell(2, 5));
  ASSERT_TRUE(RunUntilSettled(500));
}

TEST_F(SelectionTest, DoubleItemsTheChestEmptyAndDisabledCellsAreNeverPickedNorSwappedWith) {
  // A double item at (6, 6), the chest at (1, 1), an empty cell at (0, 7), a disabled one at (5, 2).
  const std::pair<int, int> unusable[] = {{6, 6}, {1, 1}, {0, 7}, {5, 2}};
  const std::pair<int, int> neighbours[] = {{6, 5}, {1, 2}, {1, 7}, {5, 3}};
  for (size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    Click(unusable[k].first, unusable[k].second);
    EXPECT_EQ(field->getSelected(), nullptr);
    // As the second cell: a press and a release leave the selection, a drag drops it.
    CGameCell* neighbour = Cell(neighbours[k].first, neighbours[k].second);
    Click(neighbours[k].first, neighbours[k].second);
    ASSERT_EQ(field->getSelected(), neighbour);
    Press(unusable[k].first, unusable[k].second);
    EXPECT_EQ(field->getSwapFirst(), nullptr);
    EXPECT_EQ(field->getSelected(), neighbour);
    Release(unusable[k].first, unusable[k].second);
    EXPECT_EQ(field->getSwapFirst(), nullptr);
    EXPECT_EQ(field->getSelected(), neighbour);
    EXPECT_EQ(neighbour->getItem()->getAnimator().getState(), eCursor);
    Press(unusable[k].first, unusable[k].second);
    Drag(unusable[k].first, unusable[k].second);
    EXPECT_EQ(field->getSwapFirst(), nullptr);
    EXPECT_EQ(field->getSelected(), nullptr);
    EXPECT_EQ(neighbour->getItem()->getAnimator().getState(), eNormal);
    Release(unusable[k].first, unusable[k].second);
  }
  EXPECT_EQ(SoundCount("change.ogg"), 0);
}

TEST_F(SelectionTest, TheSwapsRequestGoesOutInTheFirstFrameBothItemsRestAndOnlyOnce) {
  PlayerSwap(3, 3, 4, 3);
  field->setState(GAME_EVENT(GE_BOARD_SETTLED));  // equal to the one waiting: not queued again
  ASSERT_EQ(field->getPending().size(), 1u);
  CGameItem* a = Cell(3, 3)->getItem();
  CGameItem* b = Cell(4, 3)->getItem();
  int rested = 0;
  for (int i = 0; i < 100 && EventCount(GE_BOARD_SETTLED) == 0; ++i) {
    Step();
    if (!rested && a->isIdle() && b->isIdle()) rested = frame;
  }
  ASSERT_GT(rested, 0);
  // 55 units at 175 per second: the slide ends in about 0.314 s.
  EXPECT_NEAR(rested, 32, 1);
  ASSERT_EQ(EventCount(GE_BOARD_SETTLED), 1);
  EXPECT_EQ(EventsOf(GE_BOARD_SETTLED).front().frame, rested + 1);
}

TEST_F(SelectionTest, AnItemThatStopsBeingMovableLosesTheSelection) {
  Click(3, 3);
  CGameItem* busy = Cell(3, 3)->getItem();
  busy->setState(eFalling, CVector3(0.0f, 55.0f, 0.0f), CVector3(), 0.0f);
  Press(4, 3);  // no swap with a busy item: the new cell is selected instead
  EXPECT_EQ(field->getSwapFirst(), nullptr);
  EXPECT_EQ(Cell(3, 3)->getItem(), busy);
  EXPECT_EQ(field->getSelected(), Cell(4, 3));
  Release(4, 3);
  Click(2, 2);
  Cell(2, 2)->getItem()->setState(eFalling, CVector3(0.0f, 55.0f, 0.0f), CVector3(), 0.0f);
  Release(2, 3);
  EXPECT_EQ(field->getSelected(), nullptr);
}

}  // namespace
