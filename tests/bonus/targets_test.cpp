// Which cells each bonus item and power-up hands to its destroyer, in which order, and what
// goes with it (sounds, events), on the board driven by the play harness.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <set>

#include "Board/bombs.h"
#include "Board/powerups.h"
#include "Board/starbonus.h"
#include "Services/services.h"
#include "Sprites/sprite.h"
#include "Sprites/spritevb.h"
#include "bonus_fixture.h"
#include "play_util.h"
#include "quenlor_random.h"

using playtest::Layout;
using Quenlor::CVector3;

namespace {

using Cells = std::vector<std::pair<int, int>>;

// Fixture on the play harness for power-ups and bonus items: it arms and applies power-ups, reads
// the destroyers' target lists in grid coordinates, and records the frame in which each cell
// becomes marked.
class TargetTest : public bonustest::WithBonusData<playtest::PlayTest> {
 protected:
  // Targets are read from the board, not from what the device draws.
  void SetUp() override {
    WithBonusData<playtest::PlayTest>::SetUp();
    // Set only after the base SetUp has run, so this value is the one in force for every test of
    // the fixture.
    renderEvery = 0;
  }

  // The armed index is what usePowerup and Click read to choose the power-up; it stays armed until
  // the controller takes GE_POWERUP_USED.
  void Arm(int index) {
    CGameServices& services = CGameServices::getSingleton();
    services.armPowerup(index);
  }

  // Arms the power-up and applies it at the cell; answers its destroyer.
  template <class T>
  T* Use(int index, int column, int row) {
    Arm(index);
    EXPECT_TRUE(field->usePowerup(Cell(column, row)));
    if (field->getActiveDestructors().empty()) return nullptr;
    T* destroyer = dynamic_cast<T*>(field->getActiveDestructors().back());
    EXPECT_NE(destroyer, nullptr);
    return destroyer;
  }

  // Keeps the cells' order, so an equality check on the result also checks the order in which a
  // destroyer holds its cells.
  static Cells Grid(const std::vector<CGameCell*>& cells) {
    Cells out;
    for (const CGameCell* cell : cells) out.emplace_back(cell->getGridPos().x, cell->getGridPos().y);
    return out;
  }

  // Frames until nothing destroys any more; answers the frame in which each cell was destroyed
  // (marked), for the cells not marked before.
  std::map<std::pair<int, int>, int> RunDestroyers(int limit = 1000) {
    std::set<const CGameCell*> before;
    for (const CGameCell* cell : field->getCells())
      if (cell->isMarked()) before.insert(cell);
    std::map<std::pair<int, int>, int> gone;
    for (int i = 0; i < limit && !field->getActiveDestructors().empty(); ++i) {
      Step();
      for (const CGameCell* cell : field->getCells()) {
        const std::pair<int, int> at(cell->getGridPos().x, cell->getGridPos().y);
        if (cell->isMarked() && !before.count(cell) && !gone.count(at)) gone[at] = frame;
      }
    }
    return gone;
  }
};

// ---------------------------------------------------------------------------------------------
// Urchin

TEST_F(TargetTest, UrchinPicksOneCellOfEachQuadrant) {
  LoadLevel(Layout(), playtest::kForeignTypes);
  // Quadrants of (3, 4): columns 0-3 / 3-7 by rows 0-4 / 4-7, in that order.
  const int quadrant[4][4] = {{0, 3, 0, 4}, {3, 7, 0, 4}, {0, 3, 4, 7}, {3, 7, 4, 7}};
  std::set<std::pair<int, int>> seen;
  for (uint32_t seed = 1; seed <= 50; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Quenlor::SeedRandom(seed);
    CSplinterBomb* bomb = Use<CSplinterBomb>(0, 3, 4);
    ASSERT_NE(bomb, nullptr);
    const auto& splinters = bomb->getSplinters();
    ASSERT_EQ(splinters.size(), 4u);
    for (size_t q = 0; q < 4; ++q) {
      const GRID_POS p = splinters[q].cell->getGridPos();
      // The clicked cell itself is never a pick.
      EXPECT_NE(splinters[q].cell, Cell(3, 4));
      EXPECT_GE(p.x, quadrant[q][0]);
      EXPECT_LE(p.x, quadrant[q][1]);
      EXPECT_GE(p.y, quadrant[q][2]);
      EXPECT_LE(p.y, quadrant[q][3]);
      seen.insert({p.x, p.y});
    }
    // Each seed applies the urchin to a reset board.
    field->reset();
  }
  // The picks are random, not one fixed cell per quadrant.
  EXPECT_GT(seen.size(), 40u);
}

TEST_F(TargetTest, UrchinInACornerPicksAtMostThreeOtherCellsAndTakesTheCornerLast) {
  LoadLevel(Layout(), playtest::kForeignTypes);
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Quenlor::SeedRandom(seed);
    CSplinterBomb* bomb = Use<CSplinterBomb>(0, 0, 0);
    ASSERT_NE(bomb, nullptr);
    // Quadrant 0 holds only the corner; 1 is row 0, 2 column 0, 3 the whole board.
    ASSERT_EQ(bomb->getSplinters().size(), 3u);
    std::set<const CGameCell*> distinct;
    for (const auto& splinter : bomb->getSplinters()) {
      EXPECT_NE(splinter.cell, Cell(0, 0));
      distinct.insert(splinter.cell);
    }
    // Picks come in quadrant order: with quadrant 0 empty, pick 0 is from quadrant 1 (row 0) and
    // pick 1 from quadrant 2 (column 0).
    EXPECT_EQ(bomb->getSplinters()[0].cell->getGridPos().y, 0);
    EXPECT_EQ(bomb->getSplinters()[1].cell->getGridPos().x, 0);
    // Quadrant 3 covers the whole board, so its pick may repeat one of the other two; at least two
    // picks stay distinct.
    EXPECT_GE(distinct.size(), 2u);
    const auto gone = RunDestroyers();
    ASSERT_TRUE(gone.count({0, 0}));
    for (const CGameCell* cell : distinct) {
      const GRID_POS p = cell->getGridPos();
      ASSERT_TRUE(gone.count({p.x, p.y}));
      // The last pick may go in the same frame, before the corner.
      EXPECT_LE(gone.at({p.x, p.y}), gone.at({0, 0}));
    }
    // The destroyers have run and marked cells here, so the level is loaded again for the next
    // seed.
    LoadLevel(Layout(), playtest::kForeignTypes);
  }
}

// ---------------------------------------------------------------------------------------------
// Mussel

TEST_F(TargetTest, MusselTakesEveryMovableCellOfTheClickedTypeInScanOrder) {
  // Type 9 at the target and five other cells, one of which is busy.
  LoadLevel(Layout({{{3, 4}, "9"}, {{0, 0}, "9"}, {{0, 6}, "9"}, {{2, 2}, "9"}, {{5, 7}, "9"}, {{7, 1}, "9"},
                    {{6, 4}, "7"}}),
            playtest::kForeignTypes);
  // Putting the item into eMoving makes (2, 2) busy, so the mussel must leave it out.
  Cell(2, 2)->getItem()->setState(eMoving, CVector3(0.0f, 55.0f, 0.0f), CVector3(), 0.0f);
  ASSERT_FALSE(field->isMovable(Cell(2, 2)));
  COneTypeBomb* bomb = Use<COneTypeBomb>(1, 3, 4);
  ASSERT_NE(bomb, nullptr);
  Cells cells;
  for (const auto& pearl : bomb->getPearls()) cells.emplace_back(pearl.cell->getGridPos().x, pearl.cell->getGridPos().y);
  // Scan order is by column, then row; the target (3, 4) is not a pearl and the busy (2, 2) is
  // missing.
  EXPECT_EQ(cells, (Cells{{0, 0}, {0, 6}, {5, 7}, {7, 1}}));
  field->reset();

  // A type that stands nowhere else: only the target.
  bomb = Use<COneTypeBomb>(1, 6, 4);
  ASSERT_NE(bomb, nullptr);
  EXPECT_TRUE(bomb->getPearls().empty());
  const auto gone = RunDestroyers();
  EXPECT_EQ(gone.size(), 1u);
  EXPECT_TRUE(gone.count({6, 4}));
}

// ---------------------------------------------------------------------------------------------
// Turtle

struct RayCase {
  int column, row;
  // Each entry pairs the sprite angle in radians with the ray's cells, starting next to the
  // clicked cell.
  std::vector<std::pair<float, Cells>> rays;  // angle, cells, in the order of the bomb
};
void PrintTo(const RayCase& c, std::ostream* out) { *out << "cell (" << c.column << ", " << c.row << ")"; }

class TurtleTargetTest : public TargetTest, public ::testing::WithParamInterface<RayCase> {};

TEST_P(TurtleTargetTest, RaysRunDiagonallyInTheirOrderAndAngles) {
  const RayCase& c = GetParam();
  LoadLevel(Layout(), playtest::kForeignTypes);
  CDiagonalBomb* bomb = Use<CDiagonalBomb>(2, c.column, c.row);
  ASSERT_NE(bomb, nullptr);
  const auto& rays = bomb->getRayDestructors();
  // Rays without cells are not created, so the count drops at the edges.
  ASSERT_EQ(rays.size(), c.rays.size());
  for (size_t i = 0; i < rays.size(); ++i) {
    SCOPED_TRACE("ray " + std::to_string(i));
    EXPECT_EQ(Grid(rays[i]->getCells()), c.rays[i].second);
    ASSERT_NE(rays[i]->getSprite()->getSprite(), nullptr);
    EXPECT_FLOAT_EQ(rays[i]->getSprite()->getSprite()->getAngle(), c.rays[i].first);
    // Every ray starts at the clicked cell's position.
    EXPECT_EQ(rays[i]->getPosition(), Cell(c.column, c.row)->getPosition());
  }
}

// From (3, 4): angle 0 runs with growing columns and shrinking rows, -π/2 with growing columns and
// rows, π with shrinking columns and growing rows, and π/2 with both shrinking; each stops at the
// board's edge.
INSTANTIATE_TEST_SUITE_P(
    Rays, TurtleTargetTest,
    ::testing::Values(RayCase{3, 4,
                              {{0.0f, {{4, 3}, {5, 2}, {6, 1}, {7, 0}}},
                               {-1.5708f, {{4, 5}, {5, 6}, {6, 7}}},
                               {3.1416f, {{2, 5}, {1, 6}, {0, 7}}},
                               {1.5708f, {{2, 3}, {1, 2}, {0, 1}}}}},
                      // At the left edge only the rays to the right have cells.
                      RayCase{0, 4, {{0.0f, {{1, 3}, {2, 2}, {3, 1}, {4, 0}}}, {-1.5708f, {{1, 5}, {2, 6}, {3, 7}}}}},
                      RayCase{7, 0, {{3.1416f, {{6, 1}, {5, 2}, {4, 3}, {3, 4}, {2, 5}, {1, 6}, {0, 7}}}}}));

TEST_F(TargetTest, TurtleRayStopsAtADisabledCellAndTakesEmptyCellsAndTheChest) {
  // Ray 0 from (1, 6): (2, 5) empty, (3, 4) the chest, (4, 3), then (5, 2) disabled.
  LoadLevel(Layout({{{3, 4}, "c"}, {{5, 2}, "#"}}), playtest::kForeignTypes);
  CGameItem* chest = Cell(3, 4)->getItem();
  ASSERT_EQ(chest->getType(), eTrunk);
  // Emptying (2, 5) shows that the ray also takes cells without an item.
  Cell(2, 5)->setItem(nullptr, true);
  CDiagonalBomb* bomb = Use<CDiagonalBomb>(2, 1, 6);
  ASSERT_NE(bomb, nullptr);
  ASSERT_FALSE(bomb->getRayDestructors().empty());
  EXPECT_EQ(Grid(bomb->getRayDestructors()[0]->getCells()), (Cells{{2, 5}, {3, 4}, {4, 3}}));
  const auto gone = RunDestroyers();
  EXPECT_TRUE(gone.count({4, 3}));
  // The chest's cell is marked, but the chest stays in it.
  EXPECT_TRUE(Cell(3, 4)->isMarked());
  EXPECT_EQ(Cell(3, 4)->getItem(), chest);
}

// ---------------------------------------------------------------------------------------------
// Ray (lightning)

struct BoltCase {
  int column, row;
  // The expected flips of the bolt, mirroring one path shape toward the far side.
  bool left, lower;
  Cells cells;
};
void PrintTo(const BoltCase& c, std::ostream* out) { *out << "cell (" << c.column << ", " << c.row << ")"; }

class BoltTest : public TargetTest, public ::testing::WithParamInterface<BoltCase> {};

TEST_P(BoltTest, BoltRunsFromTheClickedCornerTowardTheFarSide) {
  const BoltCase& c = GetParam();
  LoadLevel(Layout(), playtest::kForeignTypes);
  CLightningBomb* bomb = Use<CLightningBomb>(3, c.column, c.row);
  ASSERT_NE(bomb, nullptr);
  EXPECT_EQ(bomb->isFlipX(), c.left);
  EXPECT_EQ(bomb->isFlipY(), c.lower);
  std::vector<CGameCell*> cells;
  for (const auto& hit : bomb->getHits()) cells.push_back(hit.first);
  EXPECT_EQ(Grid(cells), c.cells);
}

// From a corner the path is 12 cells to the opposite corner. From (3, 4) it is the (0, 7) path
// shifted by (+3, -3): (1, 6) becomes (4, 3), (2, 6) becomes (5, 3), and so on, until (3, 2) would
// land on row -1 and the path is cut there.
INSTANTIATE_TEST_SUITE_P(
    Corners, BoltTest,
    ::testing::Values(
        BoltCase{0, 7, true, true,
                 {{1, 6}, {2, 6}, {2, 5}, {3, 4}, {3, 3}, {3, 2}, {4, 2}, {4, 1}, {5, 1}, {5, 0}, {6, 0}, {7, 0}}},
        BoltCase{0, 0, true, false,
                 {{1, 1}, {1, 2}, {2, 2}, {3, 3}, {4, 3}, {5, 3}, {5, 4}, {6, 4}, {6, 5}, {7, 5}, {7, 6}, {7, 7}}},
        BoltCase{7, 0, false, false,
                 {{6, 1}, {5, 1}, {5, 2}, {4, 3}, {4, 4}, {4, 5}, {3, 5}, {3, 6}, {2, 6}, {2, 7}, {1, 7}, {0, 7}}},
        BoltCase{7, 7, false, true,
                 {{6, 6}, {6, 5}, {5, 5}, {4, 4}, {3, 4}, {2, 4}, {2, 3}, {1, 3}, {1, 2}, {0, 2}, {0, 1}, {0, 0}}},
        // The halves go by the cell's position: column 3 is left, row 4 lower; (4, 3) is neither.
        BoltCase{3, 4, true, true, {{4, 3}, {5, 3}, {5, 2}, {6, 1}, {6, 0}}},
        BoltCase{4, 3, false, false, {{3, 4}, {2, 4}, {2, 5}, {1, 6}, {1, 7}}}));

// The disabled (3, 3) and the busy (5, 1) are dropped from the (0, 7) path, and the bolt goes on
// past them instead of stopping, unlike the turtle's ray.
TEST_F(TargetTest, BoltLeavesOutBusyAndDisabledCells) {
  LoadLevel(Layout({{{3, 3}, "#"}}), playtest::kForeignTypes);
  Cell(5, 1)->getItem()->setState(eMoving, CVector3(0.0f, 55.0f, 0.0f), CVector3(), 0.0f);
  CLightningBomb* bomb = Use<CLightningBomb>(3, 0, 7);
  ASSERT_NE(bomb, nullptr);
  std::vector<CGameCell*> cells;
  for (const auto& hit : bomb->getHits()) cells.push_back(hit.first);
  EXPECT_EQ(Grid(cells), (Cells{{1, 6}, {2, 6}, {2, 5}, {3, 4}, {3, 2}, {4, 2}, {4, 1}, {5, 0}, {6, 0}, {7, 0}}));
}

// ---------------------------------------------------------------------------------------------
// Cara

TEST_F(TargetTest, CaraTakesTheSquareAroundTheCellClippedByTheBoardAndTheCellLast) {
  // The 3 × 3 square is listed column by column, with the clicked cell moved to the end. At (0, 4)
  // the left column falls off the board, leaving five neighbours; at (7, 7) three remain.
  LoadLevel(Layout(), playtest::kForeignTypes);
  const struct {
    int column, row;
    Cells cells;
  } cases[] = {
      {3, 4, {{2, 3}, {2, 4}, {2, 5}, {3, 3}, {3, 5}, {4, 3}, {4, 4}, {4, 5}, {3, 4}}},
      {0, 4, {{0, 3}, {0, 5}, {1, 3}, {1, 4}, {1, 5}, {0, 4}}},
      {7, 7, {{6, 6}, {6, 7}, {7, 6}, {7, 7}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.column) + "," + std::to_string(c.row));
    CBomb* bomb = Use<CBomb>(4, c.column, c.row);
    ASSERT_NE(bomb, nullptr);
    EXPECT_EQ(Grid(bomb->getCells()), c.cells);
    field->reset();
  }
}

// ---------------------------------------------------------------------------------------------
// Every power-up: sound and GE_POWERUP_USED; nothing while none is armed

TEST_F(TargetTest, EachPowerupPlaysItsSoundPostsEvent22AndIsDisarmedByTheController) {
  // The sounds by power-up index, in the order the board fires them.
  const char* names[5] = {"use_seaurchin.ogg", "use_mussel.ogg", "use_turtle.ogg", "use_scat.ogg", "use_cara.ogg"};
  for (int index = 0; index < 5; ++index) {
    SCOPED_TRACE("power-up " + std::to_string(index));
    LoadLevel(Layout(), playtest::kForeignTypes);
    ClearLogs();
    Arm(index);
    Click(3, 4);
    EXPECT_EQ(field->getActiveDestructors().size(), 1u);
    // A click with a power-up armed fires it and leaves no selection.
    EXPECT_EQ(field->getSelected(), nullptr);
    // Only the power-up's sound is played, at full volume.
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].name, names[index]);
    EXPECT_FLOAT_EQ(sounds[0].volume, 1.0f);
    // Armed until the controller takes GE_POWERUP_USED.
    EXPECT_EQ(CGameServices::getSingleton().getArmedPowerup(), index);
    // One step lets the controller take GE_POWERUP_USED and disarm.
    Step();
    EXPECT_EQ(EventCount(GE_POWERUP_USED), 1);
    EXPECT_EQ(CGameServices::getSingleton().getArmedPowerup(), -1);
    ASSERT_TRUE(RunUntilSettled(2000));
    // Still one event after the board settles: the power-up posts it once.
    EXPECT_EQ(EventCount(GE_POWERUP_USED), 1);
  }
}

// Arming and then disarming leaves index -1, so usePowerup must refuse every index.
TEST_F(TargetTest, NothingHappensWhileNoPowerupIsArmed) {
  LoadLevel(Layout(), playtest::kForeignTypes);
  for (int index = 0; index < 5; ++index) {
    CGameServices::getSingleton().armPowerup(index);
    CGameServices::getSingleton().disarmPowerup();
    EXPECT_FALSE(field->usePowerup(Cell(3, 4)));
  }
  Click(3, 4);
  Steps(5);
  EXPECT_TRUE(field->getActiveDestructors().empty());
  EXPECT_EQ(EventCount(GE_POWERUP_USED), 0);
  // Only selection sounds may be played; no power-up fired.
  for (const testsupport::HarnessSound& sound : sounds) EXPECT_EQ(sound.name, "select.ogg");
  // The click selected the cell as any click does.
  EXPECT_EQ(field->getSelected(), Cell(3, 4));
}

// ---------------------------------------------------------------------------------------------
// Bonus items

struct CrabCase {
  int type;  // eHorz or eVert
  int column, row;
  // Each half starts with the crab's own cell, so a half with nothing beyond it would hold one
  // cell and is not sent.
  std::vector<Cells> halves;  // the destroyers' cells, before then after
};
void PrintTo(const CrabCase& c, std::ostream* out) {
  *out << (c.type == eHorz ? "horizontal" : "vertical") << " crab at (" << c.column << ", " << c.row << ")";
}

class CrabTest : public TargetTest, public ::testing::WithParamInterface<CrabCase> {};

TEST_P(CrabTest, CrabSendsADestroyerToEachEndOfItsSegmentThatHoldsMoreThanItself) {
  const CrabCase& c = GetParam();
  // Row 2 is cut at columns 1 and 3, column 1 at row 2.
  LoadLevel(Layout({{{1, 2}, "#"}, {{3, 2}, "#"}}), playtest::kForeignTypes);
  Put(c.column, c.row, c.type);
  CGameCell* crab = Cell(c.column, c.row);
  // Deleting the crab's cell fires it, which starts its destroyers.
  field->deleteCell(crab, true, false);
  const auto& destroyers = field->getActiveDestructors();
  ASSERT_EQ(destroyers.size(), c.halves.size());
  for (size_t i = 0; i < destroyers.size(); ++i) {
    const CCellDestructor* d = dynamic_cast<const CCellDestructor*>(destroyers[i]);
    ASSERT_NE(d, nullptr);
    // "Before" runs toward column 0 for a horizontal crab and toward growing rows for a vertical
    // one.
    EXPECT_EQ(Grid(d->getCells()), c.halves[i]);
    EXPECT_EQ(d->getPosition(), crab->getPosition());
    // The sprite depends on the crab's direction.
    EXPECT_EQ(d->getSprite()->getFileName(), c.type == eHorz ? "crab_move.ifl" : "crab_move_ver.ifl");
  }
  // The crab's sound is counted only after a step.
  Step();
  EXPECT_EQ(SoundCount("use_crab.ogg"), 1);
  ASSERT_TRUE(RunUntilSettled(2000));
  EXPECT_GE(EventCount(GE_BOARD_SETTLED), 1);
  // Every cell of every half is destroyed, the crab's cell included.
  for (const Cells& half : c.halves)
    for (const auto& cr : half) EXPECT_TRUE(Cell(cr.first, cr.second)->isMarked());
}

// At (5, 2) the left half stops at (4, 2) because (3, 2) is disabled; at (1, 4) the upward half
// ends at (1, 3) above the disabled (1, 2).
INSTANTIATE_TEST_SUITE_P(
    Segments, CrabTest,
    ::testing::Values(
        // Leftmost in its row: only to the right.
        CrabCase{eHorz, 0, 5, {{{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5}}}},
        CrabCase{eHorz, 4, 5, {{{4, 5}, {3, 5}, {2, 5}, {1, 5}, {0, 5}}, {{4, 5}, {5, 5}, {6, 5}, {7, 5}}}},
        // Alone in a one-cell segment: none.
        CrabCase{eHorz, 2, 2, {}},
        // The half-line toward the left ends at the disabled cell.
        CrabCase{eHorz, 5, 2, {{{5, 2}, {4, 2}}, {{5, 2}, {6, 2}, {7, 2}}}},
        // Columns: before runs down, after up.
        CrabCase{eVert, 6, 7, {{{6, 7}, {6, 6}, {6, 5}, {6, 4}, {6, 3}, {6, 2}, {6, 1}, {6, 0}}}},
        CrabCase{eVert, 1, 4, {{{1, 4}, {1, 5}, {1, 6}, {1, 7}}, {{1, 4}, {1, 3}}}}));

TEST_F(TargetTest, StarInACornerSendsTrailsAlongItsRowAndColumn) {
  LoadLevel(Layout(), playtest::kForeignTypes);
  // eVertHorz is the star kind in the bonus list.
  Put(0, 0, eVertHorz);
  field->deleteCell(Cell(0, 0), true, false);
  ASSERT_EQ(field->getActiveDestructors().size(), 1u);
  const CStarBonus* star = dynamic_cast<const CStarBonus*>(field->getActiveDestructors()[0]);
  ASSERT_NE(star, nullptr);
  // Toward +x along row 0 (direction 3), then toward -y down column 0 (direction 2).
  const auto& trails = star->getDestructors();
  ASSERT_EQ(trails.size(), 14u);
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(trails[i]->getAppearOffset(), 0.05f * i, 1e-5f);
    // The row's trails lie 45 units beyond their cells in +x.
    EXPECT_EQ(trails[i]->getTrail()->getPosition(), Cell(i + 1, 0)->getPosition() + CVector3(45.0f, 0.0f, 0.0f));
    EXPECT_NEAR(trails[7 + i]->getAppearOffset(), 0.05f * i, 1e-5f);
    // The column's trails lie 45 units lower in y, since rows grow toward negative y.
    EXPECT_EQ(trails[7 + i]->getTrail()->getPosition(), Cell(0, i + 1)->getPosition() - CVector3(0.0f, 45.0f, 0.0f));
  }
  Step();
  EXPECT_EQ(SoundCount("use_star.ogg"), 1);
  const auto gone = RunDestroyers();
  // One newly marked cell per trail.
  EXPECT_EQ(gone.size(), 14u);
  ASSERT_TRUE(RunUntilSettled(2000));
}

TEST_F(TargetTest, HeartAndSnowflakeRaiseTheirEventsDestroyNothingElseAndGravityFollows) {
  const struct {
    int type;
    GameEventCode event;
    const char* sound;
  } cases[] = {{eHeart, GE_HEART_FIRED, "use_heart.ogg"}, {eTimeFreeze, GE_CLOCK_FROZEN, "use_snowflake.ogg"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sound);
    LoadLevel(Layout(), playtest::kForeignTypes);
    ClearLogs();
    Put(3, 4, c.type);
    CGameItem* above = Cell(3, 3)->getItem();
    field->deleteCell(Cell(3, 4), true, false);
    // These kinds start no destroyer; they only post their event and play their sound.
    EXPECT_TRUE(field->getActiveDestructors().empty());
    ASSERT_TRUE(RunUntilSettled(2000));
    EXPECT_EQ(EventCount(c.event), 1);
    EXPECT_EQ(SoundCount(c.sound), 1);
    // No cell other than the item's own is marked.
    for (const CGameCell* cell : field->getCells())
      EXPECT_EQ(cell->isMarked(), cell == Cell(3, 4)) << cell->getGridPos().x << "," << cell->getGridPos().y;
    // The resolve that followed let the column fall by one.
    EXPECT_EQ(Cell(3, 4)->getItem(), above);
  }
}

}  // namespace
