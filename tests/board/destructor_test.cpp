// Cell destructors on the board: the plain moving destroyer's timing, the board's processing of
// active and finished destroyers, and what waits for them.
#include "Board/destructor.h"
#include "log_capture.h"
#include "play_util.h"

using playtest::Layout;
using playtest::PlayTest;
using Quenlor::CVector3;

namespace {

// Hands out its cells in its first process with the given flag, then is finished; it may be
// deleted only after `lingerFrames` more updates.
class ScriptedDestructor : public CBaseCellDestructor {
 public:
  ScriptedDestructor(std::vector<CGameCell*> cells, bool animated, int activeFrames = 1, int lingerFrames = 0)
      : m_Cells(std::move(cells)), m_bAnimated(animated), m_nActive(activeFrames), m_nLinger(lingerFrames) {}
  void update() override {
    ++updates;
    if (m_nActive > 0) --m_nActive;
    else if (m_nLinger > 0) --m_nLinger;
  }
  void process(std::vector<CGameCell*>& cells, bool& animated) override {
    cells.insert(cells.end(), m_Cells.begin(), m_Cells.end());
    m_Cells.clear();
    animated = m_bAnimated;
  }
  bool isFinished() override { return m_nActive == 0; }
  void renderUnderItems() override { ++under; }
  void renderOverItems() override { ++over; }
  bool canBeDeleted() override { return isFinished() && m_nLinger == 0; }
  void dump() override {}

  int updates = 0, under = 0, over = 0;

 private:
  std::vector<CGameCell*> m_Cells;
  bool m_bAnimated;
  int m_nActive;
  int m_nLinger;
};

class DestructorTest : public PlayTest {
 protected:
  // A crab-like destroyer from one cell's centre to another's over the cells between.
  CCellDestructor* Crab(int c0, int r0, int c1, int r1, const std::vector<std::pair<int, int>>& cells,
                        float speed = 400.0f) {
    std::vector<CGameCell*> list;
    for (const auto& cell : cells) list.push_back(Cell(cell.first, cell.second));
    return new CCellDestructor(Cell(c0, r0)->getPosition(), Cell(c1, r1)->getPosition(), speed, list, "delete2.map",
                               0.0f);
  }
  // The frame in which each cell's item went.
  std::vector<int> StepUntilGone(const std::vector<std::pair<int, int>>& cells, int limit) {
    std::vector<CGameItem*> items;
    for (const auto& cell : cells) items.push_back(Cell(cell.first, cell.second)->getItem());
    std::vector<int> frames(cells.size(), 0);
    for (int i = 0; i < limit; ++i) {
      Step();
      bool all = true;
      for (size_t k = 0; k < cells.size(); ++k) {
        if (!frames[k] && Cell(cells[k].first, cells[k].second)->getItem() != items[k]) frames[k] = frame;
        all = all && frames[k];
      }
      if (all) break;
    }
    return frames;
  }
};

TEST_F(DestructorTest, ACrabAt400DestroysCellsAbout0Point1375SecondsApartAndEndsOnTheLast) {
  LoadLevel(Layout(), playtest::kForeignTypes);
  // From (1, 3) over the three cells to its right.
  const std::vector<std::pair<int, int>> cells = {{2, 3}, {3, 3}, {4, 3}};
  CCellDestructor* crab = Crab(1, 3, 4, 3, cells);
  field->addDestructor(crab);
  const std::vector<int> gone = StepUntilGone(cells, 100);
  // The point passes 55, 110 and reaches 165 units: at 0.1375 s, 0.275 s and 0.4125 s.
  EXPECT_NEAR(gone[0], 14, 1);
  EXPECT_NEAR(gone[1], 28, 1);
  EXPECT_NEAR(gone[2], 42, 1);
  EXPECT_NEAR(gone[1] - gone[0], 13.75, 1.0);
  // Finished and deleted in the frame it reached the target, and gravity started there.
  EXPECT_TRUE(field->getActiveDestructors().empty());
  EXPECT_TRUE(field->getFinishedDestructors().empty());
  EXPECT_GT(field->getFallingCount(), 0);
  for (const auto& cell : cells) EXPECT_NE(Cell(cell.first, cell.second)->getItem(), nullptr);
  ASSERT_TRUE(RunUntilSettled(1000));
}

TEST_F(DestructorTest, AFrameThatOvershootsPutsThePointOnTheTargetAndHandsOutTheRest) {
  LoadLevel(Layout(), playtest::kForeignTypes);
  CCellDestructor crab(Cell(0, 3)->getPosition(), Cell(1, 3)->getPosition(), 400.0f,
                       {Cell(1, 3), Cell(2, 3), Cell(3, 3)}, "delete2.map", 0.0f);
  clock->stepMs = 100.0;
  Quenlor::CTimer::Instance().Update();  // still the 10 ms step read before the change
  Quenlor::CTimer::Instance().Update();
  crab.update();  // 40 units
  std::vector<CGameCell*> out;
  bool animated = true;
  crab.process(out, animated);
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(crab.isFinished());
  Quenlor::CTimer::Instance().Update();
  crab.update();  // 80 units: past the target
  EXPECT_EQ(crab.getPosition(), Cell(1, 3)->getPosition());
  EXPECT_TRUE(crab.isFinished());
  crab.process(out, animated);
  EXPECT_EQ(out, (std::vector<CGameCell*>{Cell(1, 3), Cell(2, 3), Cell(3, 3)}));
  EXPECT_TRUE(crab.getCells().empty());
  EXPECT_TRUE(animated);
}

TEST_F(DestructorTest, ItsDumpWritesItsPosition) {
  CCellDestructor crab(CVector3(1.5f, -2.0f, 0.0f), CVector3(100.0f, -2.0f, 0.0f), 400.0f, {}, "delete2.map", 0.0f);
  log.Mark();
  crab.dump();
  const auto records = log.Records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].text, "!+ CCellDestructor {");
  EXPECT_EQ(records[1].text, "!+ pos: {1.500000;-2.000000;0.000000}");
  EXPECT_EQ(records[2].text, "!+ } // CCellDestructor");
}

TEST_F(DestructorTest, CellsHandedOutWithTheFlagClearGoAtOnceWithoutScore) {
  LoadLevel(Layout(), playtest::kForeignTypes);
  field->addDestructor(new ScriptedDestructor({Cell(2, 2), Cell(2, 2), Cell(5, 6)}, false));
  Step();
  EXPECT_EQ(Cell(2, 2)->getItemToDelete(), nullptr);
  EXPECT_EQ(Cell(5, 6)->getItemToDelete(), nullptr);
  EXPECT_TRUE(Cell(2, 2)->isMarked());
  // Gone at once, so gravity (started in the same frame) already fills the cells.
  EXPECT_GT(field->getFallingCount(), 0);
  Step();
  EXPECT_EQ(EventCount(GE_ITEM_DESTROYED), 0);
  ASSERT_TRUE(RunUntilSettled(1000));
  EXPECT_EQ(EventCount(GE_ITEM_DESTROYED), 0);
}

TEST_F(DestructorTest, GravityWaitsForTheLastActiveDestroyerButNotForOnesThatLinger) {
  LoadLevel(Layout(), playtest::kForeignTypes);
  auto* quick = new ScriptedDestructor({Cell(1, 1)}, true, 1, 30);
  auto* slow = new ScriptedDestructor({Cell(6, 6)}, true, 20);
  field->addDestructor(quick);
  field->addDestructor(slow);
  Step();
  EXPECT_EQ(field->getActiveDestructors().size(), 1u);
  ASSERT_EQ(field->getFinishedDestructors().size(), 1u);
  for (int i = 0; i < 18; ++i) {
    Step();
    EXPECT_EQ(field->getFallingCount(), 0) << frame;
    EXPECT_TRUE(field->isChanged());
  }
  // The finished one is still updated and drawn, below and above the items.
  EXPECT_EQ(quick->updates, 19);
  EXPECT_EQ(quick->under, 19);
  EXPECT_EQ(quick->over, 19);
  Step();  // the slow one finishes: gravity in this very frame
  EXPECT_TRUE(field->getActiveDestructors().empty());
  EXPECT_GT(field->getFallingCount(), 0);
  EXPECT_EQ(field->getFinishedDestructors().size(), 1u);  // the quick one lingers on
  Steps(11);
  EXPECT_TRUE(field->getFinishedDestructors().empty());
  ASSERT_TRUE(RunUntilSettled(1000));
}

TEST_F(DestructorTest, RequestsAndPressesWaitWhileADestroyerIsActive) {
  LoadLevel(Layout(), playtest::kForeignTypes);
  field->addDestructor(new ScriptedDestructor({}, true, 30));
  field->setState(GAME_EVENT(GE_BOARD_SETTLED));
  Steps(5);
  Click(3, 3);
  EXPECT_EQ(field->getSelected(), nullptr);
  Steps(20);
  EXPECT_EQ(EventCount(GE_BOARD_SETTLED), 0);
  Steps(10);
  EXPECT_EQ(EventCount(GE_BOARD_SETTLED), 1);
}

TEST_F(DestructorTest, RecordsQueuedWhileDestroyersRanGoOutEvenWhenNothingFalls) {
  // The only cell hit holds a double item: it loses a layer, nothing falls afterwards.
  LoadLevel(Layout({{{4, 4}, "3*"}}), playtest::kForeignTypes);
  Cell(4, 4)->setMarked(true);
  field->addDestructor(new ScriptedDestructor({Cell(4, 4)}, true, 3));
  Step();
  field->setState(GAME_EVENT(GE_BOARD_SETTLED));
  ASSERT_TRUE(RunUntilSettled(200));
  EXPECT_EQ(Cell(4, 4)->getItem()->getLayers(), 1);
  EXPECT_EQ(EventCount(GE_BOARD_SETTLED), 1);
}

TEST_F(DestructorTest, ADestroyerCrossingAFallingColumnLeavesTheFallCounterAtZero) {
  // Every cell marked: no disintegration keeps the board changed while the column falls.
  LoadLevel(Layout(), playtest::kForeignTypes);
  for (CGameCell* cell : field->getCells()) cell->setMarked(true);
  for (int row = 5; row < 8; ++row) Put(2, row, 9);
  ASSERT_TRUE(Resolve());
  ASSERT_EQ(field->getFallingCount(), 8);
  Steps(10);
  EXPECT_FALSE(field->isChanged());
  // Along row 6, right through column 2 while its items are in the air.
  field->addDestructor(Crab(0, 6, 7, 6, {{1, 6}, {2, 6}, {3, 6}, {4, 6}, {5, 6}, {6, 6}, {7, 6}}, 600.0f));
  ASSERT_TRUE(RunUntilSettled(2000));
  EXPECT_EQ(field->getFallingCount(), 0);
  EXPECT_GE(EventCount(GE_BOARD_SETTLED), 1);
  EXPECT_TRUE(field->isSettled());
  EXPECT_FALSE(boardtest::HasRuns(*field));
  for (const CGameCell* cell : field->getCells()) EXPECT_NE(cell->getItem(), nullptr);
}

TEST_F(DestructorTest, TheMoveSearchSkipsCellsThatDestroyersLeftEmpty) {
  // One possible move: the 9 at (3, 2) into (3, 3) between the two others.
  LoadLevel(Layout({{{2, 3}, "9"}, {{4, 3}, "9"}, {{3, 2}, "9"}}), playtest::kForeignTypes);
  std::vector<std::pair<CGameCell*, CGameCell*>> moves;
  field->findPossibleMoves(moves);
  ASSERT_EQ(moves.size(), 1u);

  ASSERT_TRUE(field->deleteCell(Cell(3, 3), false, false));
  moves.clear();
  field->findPossibleMoves(moves);
  for (const auto& move : moves) {
    EXPECT_NE(move.first->getItem(), nullptr);
    EXPECT_NE(move.second->getItem(), nullptr);
  }

  // While a destroyer empties cells frame by frame.
  field->addDestructor(Crab(0, 5, 7, 5, {{1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5}}));
  for (int i = 0; i < 60; ++i) {
    Step();
    moves.clear();
    field->findPossibleMoves(moves);
    for (const auto& move : moves) {
      ASSERT_NE(move.first->getItem(), nullptr);
      ASSERT_NE(move.second->getItem(), nullptr);
    }
  }
  ASSERT_TRUE(RunUntilSettled(1000));
}

}  // namespace
