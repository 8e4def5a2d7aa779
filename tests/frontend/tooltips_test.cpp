// The item tooltips on the board: where they open, the cells they highlight, the clicks they
// take, their fade and the event 1 that gives the board its turn back, the lists they are
// offered from, and cells that go away under them.
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Board/cell.h"
#include "Board/tooltips.h"
#include "Services/services.h"
#include "Sprites/sprite.h"
#include "board_harness.h"
#include "event_queue.h"
#include "gui_test_system.h"
#include "log_capture.h"
#include "quenlor_cegui.h"
#include "quenlor_timer.h"

using Quenlor::CVector3;

namespace {

class TooltipTest : public testsupport::BoardHarness {
 protected:
  void WriteDataSet() override {
    BoardHarness::WriteDataSet();
    testsupport::GuiTestSystem::WriteData(
        [this](const std::string& name, const std::string& bytes) { WriteData(name, bytes); }, true);
  }
  void SetUp() override {
    BoardHarness::SetUp();
    if (HasFatalFailure()) return;
    guiSystem.Start(true);
    LoadSound("tooltip.ogg");
    renderEvery = 0;  // the tooltips only queue; the device's record is not looked at
    tooltips().reset();
  }
  void TearDown() override {
    tooltips().reset();
    guiSystem.Stop();
    BoardHarness::TearDown();
  }
  static CItemTooltips& tooltips() { return CItemTooltips::getSingleton(); }
  // Board frames with the tooltips after the board, as the controller runs them.
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      Step();
      tooltips().update();
    }
  }
  CItemTooltip* Numbered(int number) { return tooltips().getByNumber().at(number); }
  static bool Highlighted(const CGameCell* cell) {
    return cell->getSelectionSprite() && cell->getSelectionSprite()->getAlpha() > 0.0f;
  }

  testsupport::GuiTestSystem guiSystem;
};

TEST_F(TooltipTest, OpensBesideTheCellInEachQuadrant) {
  // The background is 200 by 120; cells at column 1 or 6 (x -125 or 150), row 1 or 6 (y 165 or
  // -110). The tooltip's position is its top-left corner.
  struct Case {
    int type, column, row;
    CVector3 position;
  };
  const Case cases[] = {
      {13, 1, 1, CVector3(-95.0f, 135.0f, 0.0f)},
      {11, 6, 1, CVector3(-80.0f, 135.0f, 0.0f)},
      {14, 1, 6, CVector3(-95.0f, -20.0f, 0.0f)},
      {16, 6, 6, CVector3(-80.0f, -20.0f, 0.0f)},
      {TOOLTIP_DOUBLE_ITEM, 6, 6, CVector3(-80.0f, -20.0f, 0.0f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    tooltips().reset();
    testsupport::LogCapture capture;
    ASSERT_TRUE(tooltips().showForCell(c.type, Cell(c.column, c.row)));
    ASSERT_NE(tooltips().getCurrent(), nullptr);
    EXPECT_EQ(tooltips().getCurrent(), tooltips().getByType().at(c.type));
    EXPECT_EQ(tooltips().getCurrent()->position, c.position);
    EXPECT_TRUE(capture.Has(Quenlor::LOG_INFO, "Creating tooltip for type [" + std::to_string(c.type) + "]"));
    EXPECT_TRUE(Highlighted(Cell(c.column, c.row)));
  }
  // Types without a tooltip (the heart, the column crab) open none.
  tooltips().reset();
  EXPECT_FALSE(tooltips().showForCell(15, Cell(2, 2)));
  EXPECT_FALSE(tooltips().isShowing());
}

// A tooltip opens beside a bonus cell and highlights it, "tooltip.ogg" plays once, a click
// outside closes it and event 1 follows after its fade.
TEST_F(TooltipTest, OpenPlaysOnceClickOutsideClosesAndEventOneFollowsTheFade) {
  CGameCell* cell = Cell(1, 6);
  ASSERT_TRUE(tooltips().showForCell(13, cell));
  CItemTooltip* tooltip = tooltips().getCurrent();
  Frames(200);  // two seconds open: the alpha stays at 1 for most of them
  EXPECT_EQ(tooltip->alpha, 1.0f);
  EXPECT_EQ(SoundCount("tooltip.ogg"), 1);
  EXPECT_TRUE(Highlighted(cell));
  EXPECT_EQ(EventCount(GE_BOARD_SETTLED), 0);
  // Its text is queued on the GUI renderer every frame it shows.
  EXPECT_GT(guiSystem.renderer->GetQueuedTextCount(), 0u);

  EXPECT_TRUE(tooltips().handleClick(CVector3(350.0f, -280.0f, 0.0f)));
  EXPECT_FALSE(tooltips().isShowing());
  EXPECT_TRUE(tooltip->closed);
  const int closedAt = frame;
  int firstEvent = -1;
  for (int i = 0; i < 100; ++i) {
    Frames(1);
    if (firstEvent < 0 && EventCount(GE_BOARD_SETTLED) > 0) firstEvent = frame;
  }
  EXPECT_EQ(EventCount(GE_BOARD_SETTLED), 1);
  EXPECT_GE(firstEvent - closedAt, 34);  // a third of a second of 10 ms frames, then drained
  EXPECT_LE(firstEvent - closedAt, 36);
  EXPECT_FALSE(Highlighted(cell));
  EXPECT_EQ(SoundCount("tooltip.ogg"), 1);
  // Closed once, never again for this profile.
  EXPECT_FALSE(tooltips().showForCell(13, cell));
  std::string data;
  tooltips().getShownData(data);
  EXPECT_EQ(data, "1101111111");
}

TEST_F(TooltipTest, TooltipsOffOpenNothingAndReportAllClosed) {
  g_bTooltipsOn = false;
  EXPECT_FALSE(tooltips().showForCell(13, Cell(1, 1)));
  EXPECT_FALSE(tooltips().showByNumber(1));
  EXPECT_FALSE(tooltips().showNextPending());
  tooltips().showHint(Cell(1, 1), Cell(2, 1));
  EXPECT_FALSE(tooltips().isShowing());
  EXPECT_EQ(tooltips().getCurrent(), nullptr);
  std::string data;
  tooltips().getShownData(data);
  EXPECT_EQ(data, "0000000000");
  EXPECT_EQ(tooltips().getPendingCount(), 1);  // still to be shown, once they are on again
}

TEST_F(TooltipTest, ClickTable) {
  // Tooltip number 1 stands at (50, 50): the background covers x 50..250, y -70..50; the close
  // picture (16 wide) is centred at (242, 42), the check box (16 wide) at (58, -62).
  struct Case {
    const char* what;
    CVector3 point;
    bool closes;
    bool tooltipsOnAfter;
  };
  const Case cases[] = {
      {"check box toggles and stays", CVector3(58.0f, -62.0f, 0.0f), false, false},
      {"check box edge", CVector3(65.0f, -62.0f, 0.0f), false, false},
      {"close picture closes", CVector3(242.0f, 42.0f, 0.0f), true, true},
      {"inside keeps", CVector3(150.0f, 0.0f, 0.0f), false, true},
      {"inside, level with the check box, keeps", CVector3(150.0f, -62.0f, 0.0f), false, true},
      {"outside closes", CVector3(0.0f, 0.0f, 0.0f), true, true},
      {"just below closes", CVector3(150.0f, -71.0f, 0.0f), true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tooltips().reset();
    ASSERT_TRUE(tooltips().showByNumber(1));
    EXPECT_EQ(tooltips().handleClick(c.point), c.closes);
    EXPECT_EQ(tooltips().isShowing(), !c.closes);
    EXPECT_EQ(g_bTooltipsOn, c.tooltipsOnAfter);
    EXPECT_EQ(Numbered(1)->closed, c.closes);
  }
  // The check box toggles back.
  tooltips().reset();
  ASSERT_TRUE(tooltips().showByNumber(1));
  tooltips().handleClick(CVector3(58.0f, -62.0f, 0.0f));
  tooltips().handleClick(CVector3(58.0f, -62.0f, 0.0f));
  EXPECT_TRUE(g_bTooltipsOn);
  EXPECT_TRUE(tooltips().isShowing());
  // No tooltip: every click goes on to the board.
  tooltips().closeCurrent();
  EXPECT_TRUE(tooltips().handleClick(CVector3(150.0f, 0.0f, 0.0f)));
}

TEST_F(TooltipTest, HintReoffersNumberZeroWithTheGivenCells) {
  ASSERT_TRUE(tooltips().showByNumber(0));
  CItemTooltip* hint = Numbered(0);
  EXPECT_TRUE(Highlighted(Cell(5, 2)));  // the build's cells 21 and 22
  EXPECT_TRUE(Highlighted(Cell(6, 2)));
  tooltips().closeCurrent();
  EXPECT_FALSE(tooltips().showByNumber(0));
  tooltips().showHint(Cell(2, 2), Cell(3, 2));
  EXPECT_EQ(tooltips().getCurrent(), hint);
  EXPECT_TRUE(tooltips().isShowing());
  EXPECT_EQ(hint->cells[0], Cell(2, 2));
  EXPECT_EQ(hint->cells[1], Cell(3, 2));
  EXPECT_TRUE(Highlighted(Cell(2, 2)));
  EXPECT_TRUE(Highlighted(Cell(3, 2)));
  EXPECT_EQ(hint->position, CVector3(15.0f, 80.0f, 0.0f));  // beside the pair, past (-15, 110)
  EXPECT_TRUE(tooltips().getClosing().empty());  // shown again, it no longer fades out
  // With a tooltip current, nothing changes.
  tooltips().showHint(Cell(6, 6), Cell(7, 6));
  EXPECT_EQ(hint->cells[0], Cell(2, 2));
}

// A move's tooltip stands beside its two cells and covers neither, wherever the pair lies; a
// pair one above the other keeps the one-cell place.
TEST_F(TooltipTest, AMoveTooltipCoversNeitherOfItsCells) {
  struct Case {
    int c1, r1, c2, r2;
    CVector3 position;  // top-left corner; the background is 200 by 120
  };
  const Case cases[] = {
      {2, 2, 3, 2, CVector3(15.0f, 80.0f, 0.0f)},     // left half, the second to the right
      {3, 2, 2, 2, CVector3(15.0f, 80.0f, 0.0f)},     // the same pair the other way round
      {5, 6, 4, 6, CVector3(-190.0f, -20.0f, 0.0f)},  // right half, the second to the left
      {0, 7, 1, 7, CVector3(-95.0f, -75.0f, 0.0f)},
      {7, 0, 6, 0, CVector3(-80.0f, 190.0f, 0.0f)},
      {1, 3, 1, 4, CVector3(-95.0f, 25.0f, 0.0f)},    // one above the other: as for one cell
      {6, 5, 6, 4, CVector3(-80.0f, 35.0f, 0.0f)},
  };
  const float half = 27.5f;  // half a cell
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.c1 << "," << c.r1 << " " << c.c2 << "," << c.r2);
    tooltips().reset();
    ASSERT_TRUE(tooltips().showForMove(Cell(c.c1, c.r1), Cell(c.c2, c.r2)));
    const CItemTooltip& tooltip = *tooltips().getCurrent();
    EXPECT_EQ(tooltip.position, c.position);
    const float w = tooltip.background->getWidth(), h = tooltip.background->getHeight();
    for (const CGameCell* cell : {Cell(c.c1, c.r1), Cell(c.c2, c.r2)}) {
      const CVector3& p = cell->getPosition();
      const bool apart = p.x + half <= tooltip.position.x || p.x - half >= tooltip.position.x + w ||
                         p.y - half >= tooltip.position.y || p.y + half <= tooltip.position.y - h;
      EXPECT_TRUE(apart) << "covers the cell at " << p.x << ", " << p.y;
      EXPECT_TRUE(Highlighted(cell));
    }
  }
  // Once closed, the opening offer shows it no more; the idle hint does.
  tooltips().closeCurrent();
  EXPECT_FALSE(tooltips().showForMove(Cell(2, 2), Cell(3, 2)));
  tooltips().showHint(Cell(2, 2), Cell(3, 2));
  EXPECT_TRUE(tooltips().isShowing());
}

// The screen a tooltip spoke of is gone: it vanishes at once, counts as seen, takes its
// highlights with it, and no event 1 follows; one still fading goes too.
TEST_F(TooltipTest, DismissDropsTheCurrentAndTheFadingAtOnce) {
  ASSERT_TRUE(tooltips().showForCell(13, Cell(1, 6)));
  Frames(50);
  tooltips().closeCurrent();
  Frames(1);
  ASSERT_FALSE(tooltips().getClosing().empty());
  ASSERT_TRUE(tooltips().showByNumber(3));
  tooltips().dismiss();
  EXPECT_EQ(tooltips().getCurrent(), nullptr);
  EXPECT_TRUE(tooltips().getClosing().empty());
  EXPECT_TRUE(Numbered(3)->closed);
  EXPECT_FALSE(Highlighted(Cell(1, 6)));
  Frames(100);
  EXPECT_EQ(EventCount(GE_BOARD_SETTLED), 0);
  EXPECT_FALSE(tooltips().showByNumber(3));
}

// The shown data given while a tooltip stands open: one marking it closed closes it (it fades and
// gives the board its turn back) rather than leave it drawn with no click of its own; one keeping
// it leaves it open.
TEST_F(TooltipTest, ShownDataThatClosesTheOpenTooltipClosesItOnTheScreenToo) {
  ASSERT_TRUE(tooltips().showByNumber(0));
  Frames(50);
  tooltips().setShownData("1111111111");
  EXPECT_TRUE(tooltips().isShowing());
  EXPECT_EQ(tooltips().getCurrent(), Numbered(0));

  tooltips().setShownData("");
  EXPECT_FALSE(tooltips().isShowing());
  EXPECT_EQ(tooltips().getCurrent(), nullptr);
  Frames(100);
  EXPECT_EQ(EventCount(GE_BOARD_SETTLED), 1);
  EXPECT_FALSE(Highlighted(Cell(5, 2)));
  guiSystem.renderer->ClearQueuedTexts();
  Frames(1);
  EXPECT_EQ(guiSystem.renderer->GetQueuedTextCount(), 0u) << "its text is no longer drawn";
}

TEST_F(TooltipTest, SequenceQueueAndReset) {
  EXPECT_EQ(tooltips().getPendingCount(), 1);
  ASSERT_TRUE(tooltips().showNextPending());
  EXPECT_EQ(tooltips().getCurrent(), tooltips().getSequence().front());
  tooltips().closeCurrent();
  EXPECT_EQ(tooltips().getPendingCount(), 0);
  EXPECT_FALSE(tooltips().showNextPending());
  // Number 2 closed, then queued again.
  ASSERT_TRUE(tooltips().showByNumber(2));
  tooltips().closeCurrent();
  EXPECT_FALSE(tooltips().showByNumber(2));
  tooltips().queueByNumber(2);
  EXPECT_TRUE(tooltips().showByNumber(2));
  // Reset: highlights off, nothing current or closing, on, everything to be shown again.
  tooltips().closeCurrent();
  ASSERT_TRUE(tooltips().showByNumber(0));
  g_bTooltipsOn = false;
  tooltips().reset();
  EXPECT_EQ(tooltips().getCurrent(), nullptr);
  EXPECT_TRUE(tooltips().getClosing().empty());
  EXPECT_TRUE(g_bTooltipsOn);
  EXPECT_FALSE(Highlighted(Cell(5, 2)));
  std::string data;
  tooltips().getShownData(data);
  EXPECT_EQ(data, "1111111111");
  EXPECT_EQ(tooltips().getPendingCount(), 1);
}

// The board deletes its cells while a tooltip still names them: the tooltip goes on without a
// highlight (ASan watches every step).
TEST_F(TooltipTest, CellsDeletedUnderAnOpenTooltip) {
  ASSERT_TRUE(tooltips().showByNumber(0));
  Frames(5);
  field.reset();
  CItemTooltip* hint = Numbered(0);
  EXPECT_EQ(hint->cells[0], nullptr);
  EXPECT_EQ(hint->cells[1], nullptr);
  tooltips().closeCurrent();
  auto drain = [] {
    const std::vector<int> codes = testsupport::DrainEventCodes();
    return static_cast<int>(std::count(codes.begin(), codes.end(), GE_BOARD_SETTLED));
  };
  int settled = 0;
  for (int i = 0; i < 100; ++i) {
    Frame();
    tooltips().update();
    settled += drain();
  }
  EXPECT_EQ(settled, 1);
  // Offered again before the board is rebuilt: no cell to touch.
  tooltips().queueByNumber(0);
  EXPECT_TRUE(tooltips().showByNumber(0));
  tooltips().reset();
}

}  // namespace
