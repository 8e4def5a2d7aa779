// The board model: building, geometry, the questions the game asks, clearing and resetting,
// and the dump.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <fstream>
#include <sstream>

#include "Board/tooltips.h"
#include "Sprites/simpleanim.h"
#include "Sprites/sprite.h"
#include "Sprites/spritevb.h"
#include "board_test_util.h"
#include "quenlor_exception.h"
#include "quenlor_random.h"

using boardtest::FieldFixture;
using boardtest::Grid;
using Quenlor::CVector3;

namespace {

// Reads the bytes of a recorded draw as whole quad vertices: a position, two packed colours and a
// texture coordinate, 28 bytes each. The UV assertions depend on this field order.
struct QuadVertex {
  float x, y, z;
  uint32_t diffuse, specular;
  float u, v;
};

class FieldTest : public FieldFixture {
 protected:
  // Draws one sprite, then renders and empties the queue's containers so that the fake graphics'
  // last draw belongs to this sprite and nothing carries over into the next call. The draw's raw
  // vertex bytes are then copied out as QuadVertex records.
  std::vector<QuadVertex> DrawnVertices(CSprite& sprite) {
    sprite.draw();
    queue->RenderContainers();
    queue->ClearContainers();
    const plat::fake::FakeDraw& draw = engine.graphics().GetLastDraw();
    // Integer division drops any trailing partial vertex. For example, 112 bytes give 4 vertices.
    std::vector<QuadVertex> vertices(draw.vertices.size() / sizeof(QuadVertex));
    // The copy is skipped when nothing was drawn, so memcpy never runs on an empty buffer.
    if (!vertices.empty()) std::memcpy(vertices.data(), draw.vertices.data(), vertices.size() * sizeof(QuadVertex));
    return vertices;
  }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// buildField

TEST_F(FieldTest, BuildMakesSixtyFourEnabledCellsWithItemsOfTypesOneToTen) {
  // Building activates exactly the ordinary types 1 to 10, and every item placed below must be one
  // of them.
  EXPECT_EQ(CItemTypeRegistry::getSingleton().getActiveTypes(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  ASSERT_EQ(field->getCells().size(), 64u);
  for (int row = 0; row < 8; ++row) {
    for (int column = 0; column < 8; ++column) {
      SCOPED_TRACE(std::to_string(column) + "," + std::to_string(row));
      CGameCell* cell = field->getCell(column, row);
      ASSERT_NE(cell, nullptr);
      // Cells are stored row by row, so (3, 5) sits at index 5 * 8 + 3 = 43.
      EXPECT_EQ(cell, field->getCells()[static_cast<size_t>(row * 8 + column)]);
      EXPECT_TRUE(cell->isEnabled());
      EXPECT_EQ(cell->getGridPos().x, column);
      EXPECT_EQ(cell->getGridPos().y, row);
      // Cells are 55 units apart, with column 0 at x -180 and row 0 at y 220, and y falls as the
      // row grows. For example, (7, 7) sits at (205, -165).
      EXPECT_EQ(cell->getPosition(), CVector3(55.0f * column - 180.0f, 220.0f - 55.0f * row, 0.0f));
      ASSERT_NE(cell->getItem(), nullptr);
      EXPECT_TRUE(CItemTypeRegistry::isOrdinaryType(cell->getItem()->getType()));
      // Each item reports back to its cell both as listener and as owner.
      EXPECT_EQ(cell->getItem()->getListener(), cell);
      EXPECT_EQ(cell->getItem()->getOwnerCell(), cell);
    }
  }
  // The lines come with the first level.
  EXPECT_TRUE(field->getRowLines().empty());
  EXPECT_TRUE(field->getColumnLines().empty());
  EXPECT_EQ(field->state.value, 33.0f);
  EXPECT_EQ(field->state.count, 5);
}

TEST_F(FieldTest, EachCellShowsItsSquareOfTheBoardPicture) {
  // k is the texture width of one cell's square: the asserts expect column c to span u from c * k
  // to (c + 1) * k.
  const float k = 0.107421875f;
  struct Case {
    int column, row;
  } cases[] = {{0, 0}, {7, 0}, {3, 5}, {7, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.column) + "," + std::to_string(c.row));
    CGameCell* cell = field->getCell(c.column, c.row);
    CSprite& piece = *cell->getBackground();
    EXPECT_EQ(piece.getTextureName(), testsupport::kBoardPicture);
    EXPECT_EQ(piece.getQuadWidth(), 55.0f);
    EXPECT_EQ(piece.getQuadHeight(), 55.0f);
    EXPECT_EQ(piece.getColour(), 0xFFFFFFFFu);
    EXPECT_FALSE(piece.isFiltered());
    std::vector<QuadVertex> v = DrawnVertices(piece);
    // A background piece is a single quad.
    ASSERT_EQ(v.size(), 4u);
    // (0, 0) bottom left, (0, h) top left, (w, 0) bottom right, (w, h) top right.
    EXPECT_EQ(v[0].u, c.column * k);
    // Vertex 0 is the bottom left corner, so it takes the lower row edge. For (3, 5), v0 is 6k and
    // v1 is 5k.
    EXPECT_EQ(v[0].v, (c.row + 1) * k);
    EXPECT_EQ(v[1].u, c.column * k);
    EXPECT_EQ(v[1].v, c.row * k);
    EXPECT_EQ(v[2].u, (c.column + 1) * k);
    EXPECT_EQ(v[3].v, c.row * k);
    // The marked look uses its own texture, apart from the board picture.
    EXPECT_EQ(cell->getMarkedBackground()->getTextureName(), "cell_bg_a.dds");
  }
}

TEST_F(FieldTest, BuildCreatesTheTenTooltips) {
  CItemTooltips& tooltips = CItemTooltips::getSingleton();
  ASSERT_EQ(tooltips.getAll().size(), 10u);
  // The sixth tooltip is placed relative to these sizes: (50 - 200, 60 + 120) gives (-150, 180).
  const float w = 200.0f, h = 120.0f;  // tooltip_bg.png
  struct Case {
    int textId;
    CVector3 position;
    // Only the sixth tooltip is tied to cells. In row-major order, indices 21 and 22 are columns 5
    // and 6 of row 2.
    CGameCell* cell1;
    CGameCell* cell2;
  } cases[] = {
      {38, CVector3(), nullptr, nullptr},
      {53, CVector3(), nullptr, nullptr},
      {37, CVector3(), nullptr, nullptr},
      {54, CVector3(), nullptr, nullptr},
      {42, CVector3(), nullptr, nullptr},
      {35, CVector3(50.0f - w, 60.0f + h, 0.0f), field->getCells()[21], field->getCells()[22]},
      {40, CVector3(50.0f, 50.0f, 0.0f), nullptr, nullptr},
      {55, CVector3(-100.0f, 150.0f, 0.0f), nullptr, nullptr},
      {56, CVector3(-100.0f, 150.0f, 0.0f), nullptr, nullptr},
      {39, CVector3(50.0f, 50.0f, 0.0f), nullptr, nullptr},
  };
  for (size_t i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    const CItemTooltip* tooltip = tooltips.getAll()[i];
    // Tooltip numbers count from 1 in build order.
    EXPECT_EQ(tooltip->number, static_cast<int>(i + 1));
    EXPECT_EQ(tooltip->textId, cases[i].textId);
    EXPECT_EQ(tooltip->text, "text " + std::to_string(cases[i].textId));
    EXPECT_EQ(tooltip->position, cases[i].position);
    EXPECT_EQ(tooltip->cells[0], cases[i].cell1);
    EXPECT_EQ(tooltip->cells[1], cases[i].cell2);
    EXPECT_FALSE(tooltip->closed);
    // Each tooltip gets its own background, but all tooltips share the single close picture and
    // check mark owned by the collection.
    ASSERT_NE(tooltip->background, nullptr);
    EXPECT_EQ(tooltip->background->getTextureName(), "tooltip_bg.png");
    EXPECT_TRUE(tooltip->background->isQuadBuilt());
    EXPECT_EQ(tooltip->closePicture, tooltips.getClosePicture());
    EXPECT_EQ(tooltip->checkMark, tooltips.getCheckMark());
  }
  const std::vector<CItemTooltip*>& all = tooltips.getAll();
  // The ten tooltips are split into three lookups: the first five keyed by item type, the next
  // four by keys 0 to 3, and the last one in the sequence list. Together that is 5 + 4 + 1 = 10.
  EXPECT_EQ(tooltips.getByType(), (std::map<int32_t, CItemTooltip*>{
                                      {14, all[0]}, {11, all[1]}, {13, all[2]}, {17, all[3]}, {16, all[4]}}));
  EXPECT_EQ(tooltips.getByNumber(),
            (std::map<int32_t, CItemTooltip*>{{0, all[5]}, {1, all[6]}, {2, all[7]}, {3, all[8]}}));
  EXPECT_EQ(tooltips.getSequence(), std::vector<CItemTooltip*>{all[9]});
  // Straight after a build, no tooltip is showing yet.
  EXPECT_EQ(tooltips.getCurrent(), nullptr);
  ASSERT_NE(tooltips.getClosePicture(), nullptr);
  EXPECT_EQ(tooltips.getClosePicture()->getTextureName(), "x.png");
  EXPECT_EQ(tooltips.getCheckMark()->getTextureName(), "check.png");
  EXPECT_TRUE(g_bTooltipsOn);
}

TEST_F(FieldTest, ShownTooltipsSurviveARebuild) {
  CItemTooltips& tooltips = CItemTooltips::getSingleton();
  std::string shown;
  // The shown data has one character per tooltip, in build order, and '1' means still to be shown.
  tooltips.getShownData(shown);
  EXPECT_EQ(shown, "1111111111");

  // Seven characters for ten tooltips: the last three read as closed, which gives "1010110000"
  // after the rebuild.
  tooltips.setShownData("1010110");  // the missing characters close the rest
  field->buildField(testsupport::kBoardPicture);
  tooltips.getShownData(shown);
  EXPECT_EQ(shown, "1010110000");
  EXPECT_TRUE(g_bTooltipsOn);

  // With tooltips off every tooltip reads as shown, the rebuild keeps them so and keeps the
  // flag off.
  g_bTooltipsOn = false;
  // While tooltips are off, the string reports every tooltip as '0' whatever its own state.
  tooltips.getShownData(shown);
  EXPECT_EQ(shown, "0000000000");
  // A rebuild with the flag off closes every tooltip and leaves the flag off.
  field->buildField(testsupport::kBoardPicture);
  EXPECT_FALSE(g_bTooltipsOn);
  for (const CItemTooltip* tooltip : tooltips.getAll()) EXPECT_TRUE(tooltip->closed);
  // Restores the global, because the fixture's other tests expect tooltips on.
  g_bTooltipsOn = true;

  // The first board after a clear has nothing to keep: everything is to be shown, tooltips on.
  tooltips.clear();
  // The flag is switched off first so the test can show that the rebuild after a clear turns it
  // back on.
  g_bTooltipsOn = false;
  field->buildField(testsupport::kBoardPicture);
  tooltips.getShownData(shown);
  EXPECT_EQ(shown, "1111111111");
  EXPECT_TRUE(g_bTooltipsOn);
}

// ---------------------------------------------------------------------------------------------
// Geometry and questions

TEST_F(FieldTest, HitTestFindsTheCellStrictlyContainingThePoint) {
  // A cell's square reaches 27.5 units from its centre on each side, and a point on a square's
  // edge counts as outside it. So x = -180 + 27.5 = -152.5 hits nothing. The board's centre is at
  // 3.5 cells from the first centres: -180 + 192.5 = 12.5 and 220 - 192.5 = 27.5. The last case is
  // exactly the centre of (4, 3): x 40, y 220 - 165 = 55.
  struct Case {
    CVector3 point;
    int column, row;  // -1: none
  } cases[] = {
      {CVector3(-180.0f, 220.0f, 0.0f), 0, 0},
      {CVector3(205.0f, -165.0f, 0.0f), 7, 7},
      {CVector3(-180.0f + 27.4f, 220.0f - 27.4f, 0.0f), 0, 0},
      {CVector3(-152.5f, 220.0f, 0.0f), -1, -1},  // border between columns 0 and 1
      {CVector3(-180.0f, 192.5f, 0.0f), -1, -1},  // border between rows 0 and 1
      {CVector3(-152.5f, 192.5f, 0.0f), -1, -1},  // a corner of four cells
      {CVector3(-207.5f, 0.0f, 0.0f), -1, -1},    // the board's left edge
      {CVector3(300.0f, 0.0f, 0.0f), -1, -1},
      {CVector3(12.5f, 27.5f, 0.0f), -1, -1},     // the board's centre is a corner of four cells
      {CVector3(40.0f, 55.0f, 99.0f), 4, 3},      // z is not looked at
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.point.x) + "," + std::to_string(c.point.y));
    // A column of -1 marks a point that must hit no cell.
    CGameCell* expected = c.column < 0 ? nullptr : field->getCell(c.column, c.row);
    EXPECT_EQ(field->hitTest(c.point), expected);
  }
}

// Only one step along exactly one axis counts as adjacent. The same cell, a diagonal, a two-step
// gap and a null on either side all fail.
TEST_F(FieldTest, AdjacentMeansOneStepAlongOneAxis) {
  struct Case {
    int c1, r1, c2, r2;
    bool adjacent;
  } cases[] = {
      {3, 3, 4, 3, true}, {3, 3, 2, 3, true}, {3, 3, 3, 4, true}, {3, 3, 3, 2, true},
      {3, 3, 3, 3, false}, {3, 3, 4, 4, false}, {3, 3, 5, 3, false}, {0, 0, 7, 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CGameField::isAdjacent(field->getCell(c.c1, c.r1), field->getCell(c.c2, c.r2)), c.adjacent)
        << c.c1 << "," << c.r1 << " " << c.c2 << "," << c.r2;
  }
  EXPECT_FALSE(CGameField::isAdjacent(nullptr, field->getCell(0, 0)));
  EXPECT_FALSE(CGameField::isAdjacent(field->getCell(0, 0), nullptr));
}

TEST_F(FieldTest, MovableCellsHoldAnIdleItemThatIsNotTheChest) {
  // In the grid, digits are item types, 'c' is the chest, '#' a disabled cell and '.' a cell
  // filled from the types string.
  Load(Grid("1 2 c 3 # 4 5 6", ". . . . . . . .", ". . . . . . . .", ". . . . . . . .", ". . . . . . . .",
            ". . . . . . . .", ". . . . . . . .", ". . . . . . . ."),
       "0102030405");
  // (0, 0) holds an idle type 1 item.
  EXPECT_TRUE(field->isMovable(field->getCell(0, 0)));
  EXPECT_FALSE(field->isMovable(nullptr));
  EXPECT_FALSE(field->isMovable(field->getCell(2, 0)));  // the chest
  EXPECT_FALSE(field->isMovable(field->getCell(4, 0)));  // disabled

  CGameCell* empty = field->getCell(3, 0);
  empty->setItem(nullptr, true);
  // A cell whose item was removed has nothing to move.
  EXPECT_FALSE(field->isMovable(empty));

  CGameCell* moving = field->getCell(5, 0);
  moving->setItemState(eMoving, CVector3(55, 0, 0), CVector3(), 0.0f, 100.0f);
  EXPECT_FALSE(field->isMovable(moving));  // a blocking entry plays

  CGameCell* crumbling = field->getCell(6, 0);
  crumbling->startDisintegration();
  EXPECT_FALSE(field->isMovable(crumbling));

  CGameCell* waiting = field->getCell(7, 0);
  waiting->getItem()->setState(eMoving, CVector3(), CVector3(), 250.0f);
  EXPECT_FALSE(field->isMovable(waiting));  // a state change waits
}

TEST_F(FieldTest, BonusAndDoubleCellsAreFoundOnlyOnAnIdleBoard) {
  // The letters h, f, s and l and the chest count as bonus cells, and '*' marks a double item.
  Load(Grid(". . . . . . . .", ". . . h . . . .", ". 3* . . . . f .", ". . . . . . . .", ". . . . . . . .",
            ". . . . s . . .", "l . . . . . . .", ". . . . 4* . . c"),
       "0102030405");
  std::vector<CGameCell*> bonus;
  field->getBonusCells(bonus);
  // Column by column, top down.
  EXPECT_EQ(bonus, (std::vector<CGameCell*>{field->getCell(0, 6), field->getCell(3, 1), field->getCell(4, 5),
                                            field->getCell(6, 2), field->getCell(7, 7)}));
  // Of the two doubles, (1, 2) comes before (4, 7) in both column and row order, so it is the one
  // found.
  EXPECT_EQ(field->findDoubleItemCell(), field->getCell(1, 2));

  // Each entry makes the board busy in one way and undoes it. While any one of them holds, the
  // board is not idle, and neither bonus nor double cells are reported.
  struct Busy {
    const char* what;
    std::function<void()> make, undo;
  } busy[] = {
      {"a pending record", [&] { field->state.pending.push_back(GAME_EVENT(GE_BOARD_SETTLED)); }, [&] { field->state.pending.clear(); }},
      {"a fall", [&] { field->state.falling = 1; }, [&] { field->state.falling = 0; }},
      {"a destructor", [&] { field->state.activeDestructors.push_back(new boardtest::FakeDestructor()); },
       [&] {
         // The list holds only pointers, so the fake destructor is deleted by hand before the list
         // is cleared.
         delete field->state.activeDestructors.back();
         field->state.activeDestructors.clear();
       }},
      {"a busy item",
       [&] { field->getCell(5, 5)->setItemState(eMoving, CVector3(0, 55, 0), CVector3(), 0.0f, 100.0f); },
       [&] { field->getCell(5, 5)->setItemState(eNormal, CVector3(), CVector3(), 0.0f, 100.0f); }},
      {"a cell animation", [&] { field->getCell(0, 0)->startDisintegration(); }, [] {}},  // last: it stays
  };
  for (const Busy& b : busy) {
    SCOPED_TRACE(b.what);
    b.make();
    EXPECT_FALSE(field->isIdle());
    bonus.clear();
    field->getBonusCells(bonus);
    EXPECT_TRUE(bonus.empty());
    EXPECT_EQ(field->findDoubleItemCell(), nullptr);
    b.undo();
    // A started disintegration cannot be undone, so that entry runs last and skips the idle check.
    if (std::string(b.what) != "a cell animation") {
      EXPECT_TRUE(field->isIdle());
    }
  }
}

TEST_F(FieldTest, AnEmptyCellIsIdleUnlessItsAnimationPlays) {
  CGameCell* cell = field->getCell(2, 2);
  // Removing the item alone leaves the cell, and with it the board, idle.
  cell->setItem(nullptr, true);
  EXPECT_TRUE(cell->isIdle());
  EXPECT_TRUE(field->isIdle());
  cell->startDisintegration();
  EXPECT_FALSE(cell->isIdle());
  EXPECT_FALSE(field->isIdle());
}

// ---------------------------------------------------------------------------------------------
// Clearing, resetting, reloading

TEST_F(FieldTest, ClearCellsLeavesNothingPointingAtADeletedCell) {
  Load(boardtest::OpenGrid(), "0102030405");
  // Every cell pointer the board keeps is set here, so the test can check that clearCells nulls
  // each one.
  field->state.selected = field->getCell(1, 1);
  field->state.swapFirst = field->getCell(1, 1);
  field->state.swapSecond = field->getCell(2, 1);
  field->state.lastSwapTarget = field->getCell(2, 1);
  int deaths = 0;
  // Each fake destructor increments deaths when deleted, so a count of 2 shows that the active and
  // the finished list were both freed.
  field->state.activeDestructors.push_back(new boardtest::FakeDestructor(&deaths));
  field->state.finishedDestructors.push_back(new boardtest::FakeDestructor(&deaths));

  field->clearCells();
  EXPECT_TRUE(field->getCells().empty());
  for (int row = 0; row < 8; ++row)
    for (int column = 0; column < 8; ++column) EXPECT_EQ(field->getCell(column, row), nullptr);
  // The row and column lines go together with the cells.
  EXPECT_TRUE(field->getRowLines().empty());
  EXPECT_TRUE(field->getColumnLines().empty());
  EXPECT_EQ(field->getSelected(), nullptr);
  EXPECT_EQ(field->getSwapFirst(), nullptr);
  EXPECT_EQ(field->getSwapSecond(), nullptr);
  EXPECT_EQ(field->getLastSwapTarget(), nullptr);
  // Destructors work on cells too.
  EXPECT_EQ(deaths, 2);
  EXPECT_TRUE(field->getActiveDestructors().empty());

  // Everything that walks the board still works (AddressSanitizer watches).
  EXPECT_TRUE(field->isIdle());
  EXPECT_EQ(field->hitTest(CVector3(-180.0f, 220.0f, 0.0f)), nullptr);
  EXPECT_EQ(field->findDoubleItemCell(), nullptr);
  std::vector<CGameCell*> bonus;
  field->getBonusCells(bonus);
  EXPECT_TRUE(bonus.empty());
  // reset, dump and a second clearCells must all cope with a board that has no cells.
  field->reset();
  field->dump();
  field->clearCells();
  Load(boardtest::OpenGrid(), "0102030405");  // without cells there is nothing to load onto
  EXPECT_TRUE(field->getCells().empty());

  // Rebuilding the cells makes a later load work again; an open grid then gives 8 row lines.
  field->buildField(testsupport::kBoardPicture);
  Load(boardtest::OpenGrid(), "0102030405");
  EXPECT_EQ(field->getRowLines().size(), 8u);
}

TEST_F(FieldTest, ResetForgetsTheTransientState) {
  int deaths = 0;
  // Every transient field is dirtied, and both destructor lists and the effects list are filled,
  // before the reset.
  field->state.changed = true;
  field->state.selected = field->getCell(0, 0);
  field->state.swapFirst = field->getCell(0, 0);
  field->state.swapSecond = field->getCell(1, 0);
  field->state.lastSwapTarget = field->getCell(1, 0);
  field->state.buttonHeld = true;
  field->state.falling = 3;
  field->setComboMark(true);
  field->state.pending.push_back(GAME_EVENT(GE_BOARD_SETTLED));
  field->state.activeDestructors.push_back(new boardtest::FakeDestructor(&deaths));
  field->state.finishedDestructors.push_back(new boardtest::FakeDestructor(&deaths));
  // reset must empty the effects list as well.
  field->state.effects.push_back(new CSimpleAnimation("cell_disintigrate.ifl"));

  field->reset();
  EXPECT_FALSE(field->isChanged());
  EXPECT_EQ(field->getSelected(), nullptr);
  EXPECT_EQ(field->getSwapFirst(), nullptr);
  EXPECT_EQ(field->getSwapSecond(), nullptr);
  // Unlike the swap pair, the last swap target survives a reset.
  EXPECT_EQ(field->getLastSwapTarget(), field->getCell(1, 0));  // not part of the transient state
  EXPECT_FALSE(field->state.buttonHeld);
  EXPECT_EQ(field->getFallingCount(), 0);
  EXPECT_FALSE(field->getComboMark());
  EXPECT_TRUE(field->getPending().empty());
  EXPECT_EQ(deaths, 2);
  EXPECT_TRUE(field->getActiveDestructors().empty());
  EXPECT_TRUE(field->getFinishedDestructors().empty());
  EXPECT_TRUE(field->state.effects.empty());
  // The chest effect is stopped by reset.
  EXPECT_FALSE(field->getTrunkEffect().isPlaying());
}

TEST_F(FieldTest, ALevelLoadedAgainStartsFromACleanBoard) {
  const std::string grid = boardtest::OpenGrid();
  Load(grid, "0102030405");
  int deaths = 0;
  field->state.pending.push_back(GAME_EVENT(GE_BOARD_SETTLED));
  field->state.pending.push_back(GAME_EVENT(GE_CHEST_AT_BOTTOM));
  field->state.changed = true;
  field->state.selected = field->getCell(3, 3);
  field->state.swapFirst = field->getCell(3, 3);
  field->state.swapSecond = field->getCell(3, 4);
  field->state.falling = 2;
  field->state.activeDestructors.push_back(new boardtest::FakeDestructor(&deaths));
  // A marked cell shows that loading a level clears cell marks, not only the board's state.
  field->getCell(4, 4)->setMarked(true);

  // Loading a level again must drop pending records, selections, falls and destructors, then
  // rebuild the same grid.
  field->Load("level.xml");
  EXPECT_TRUE(field->getPending().empty());
  EXPECT_FALSE(field->isChanged());
  EXPECT_EQ(field->getSelected(), nullptr);
  EXPECT_EQ(field->getSwapFirst(), nullptr);
  EXPECT_EQ(field->getSwapSecond(), nullptr);
  EXPECT_EQ(field->getFallingCount(), 0);
  // Only the active destructor was added, so exactly one deletion is expected.
  EXPECT_EQ(deaths, 1);
  EXPECT_FALSE(field->getCell(4, 4)->isMarked());
  EXPECT_TRUE(field->isIdle());
  boardtest::ExpectBoard(*field, grid);
}

TEST_F(FieldTest, TheCellDeletesEverythingItHolds) {
  // LeakSanitizer checks that nothing stays behind.
  CGameCell* cell = new CGameCell(CVector3(), 0, 0, testsupport::kBoardPicture);
  cell->setNewItem(3, true);
  cell->setItemState(ePickUp, CVector3(), CVector3(), 0.0f, 100.0f);
  // A pick-up moves the item out of the cell into the deletion slot.
  EXPECT_EQ(cell->getItem(), nullptr);
  ASSERT_NE(cell->getItemToDelete(), nullptr);
  EXPECT_TRUE(cell->hasDeletedItem());
  cell->setNewItem(4, true);
  // A second pick-up replaces the item still waiting for deletion, which must be freed rather than
  // lost.
  cell->setItemState(ePickUp, CVector3(), CVector3(), 0.0f, 100.0f);  // the earlier one goes
  cell->setNewItem(5, true);
  cell->startDisintegration();
  // Starting the disintegration twice must not leave an earlier animation behind.
  cell->startDisintegration();
  delete cell;
}

// ---------------------------------------------------------------------------------------------
// The dump

TEST_F(FieldTest, DumpOfASeededBoardMatchesItsGoldenText) {
  // The seed fixes the random choices, so the dump can match the stored text.
  Quenlor::SeedRandom(7);
  Load(Grid("# # . . . . # #", "# . 3* . . 4 . #", ". . . h . . . .", "1 . . . c . . 2", ". . v . . s . .",
            ". 8 . . . . l .", "# . . f . . . #", "# # . . . . # #"),
       "01020304050607080a");
  // One frame, so that every item has been drawn at its cell.
  Frame();
  // Every item is updated before any is rendered, so each item has been drawn at its cell when the
  // dump runs.
  for (CGameCell* cell : field->getCells()) {
    if (cell->getItem()) {
      cell->getItem()->update(cell->getPosition());
    }
  }
  for (CGameCell* cell : field->getCells()) {
    if (cell->getItem()) cell->getItem()->render(cell->getPosition());
  }
  // A pick-up in progress, drawn a little above its cell.
  CGameCell* picked = field->getCell(3, 3);
  picked->setItemState(ePickUp, CVector3(), CVector3(), 0.0f, 100.0f);
  // The picked item now sits in the deletion slot and is drawn from there, 10 units above its
  // cell.
  picked->getItemToDelete()->render(picked->getPosition() + CVector3(0.0f, 10.0f, 0.0f));
  // A type 10 item created after the frame shows up in the dump as never drawn.
  field->getCell(2, 3)->setNewItem(10, true);  // created, never drawn
  // The names given to the fake destructors let the dump show which list each one is in.
  field->state.activeDestructors.push_back(new boardtest::FakeDestructor(nullptr, "FakeActive"));
  field->state.finishedDestructors.push_back(new boardtest::FakeDestructor(nullptr, "FakeFinished"));

  // The dump's records are checked one by one for info level and then joined with newlines.
  log.Mark();
  field->dump();
  std::string text;
  for (const Quenlor::CLogRecord& record : log.Records()) {
    EXPECT_EQ(record.level, Quenlor::LOG_INFO);
    text += record.text + "\n";
  }
  std::ifstream golden(std::string(QUENLOR_BOARD_TEST_DATA) + "/field_dump.txt");
  // When the golden file is missing, this run's dump is printed so it can be inspected.
  ASSERT_TRUE(golden) << "missing golden text; this run's dump:\n" << text;
  std::stringstream expected;
  expected << golden.rdbuf();
  EXPECT_EQ(text, expected.str());
}
