// Whole scenes of bonus play in the harness at 10 ms frames: the chest ending a level, every
// power-up on a full board, a late refill as the player sees it, a turtle crossing a falling
// column, and a retry while bombs run.
#include <gtest/gtest.h>

#include <ostream>
#include <set>

#include "Board/powerups.h"
#include "Services/services.h"
#include "Services/soundmanager.h"
#include "bonus_fixture.h"
#include "play_util.h"
#include "quenlor_random.h"
#include "scripted_play.h"
#include "still_watch.h"

using playtest::Layout;
using Quenlor::CVector3;

namespace {

class ScenarioTest : public bonustest::WithBonusData<playtest::PlayTest> {
 protected:
  void Arm(int index) {
    CGameServices& services = CGameServices::getSingleton();
    services.armPowerup(index);
  }
};

TEST_F(ScenarioTest, ChestEndsTheLevelWithEvents26Then27Then4) {
  // Only row 7 is enabled, so every column line is one cell.
  const std::string disabled = "# # # # # # # #";
  LoadLevel(boardtest::Grid(disabled.c_str(), disabled.c_str(), disabled.c_str(), disabled.c_str(), disabled.c_str(),
                            disabled.c_str(), disabled.c_str(), ". . . . . . . ."),
            "0102030405");
  CSoundManager::getSingleton().playMusic(testsupport::kHarnessMusic, 1.0f, 1.0f, false);
  for (int column : {1, 4, 6}) {
    SCOPED_TRACE("cara at " + std::to_string(column));
    if (EventCount(GE_CHEST_AT_BOTTOM) > 0) break;
    Arm(4);
    Click(column, 7);
    ASSERT_EQ(EventCount(GE_CHEST_AT_BOTTOM) + static_cast<int>(field->getActiveDestructors().size()), 1);
    for (int i = 0; i < 2000 && !IsQuiet() && EventCount(GE_CHEST_AT_BOTTOM) == 0; ++i) Step();
  }
  for (int column = 0; column < 8; ++column) EXPECT_TRUE(Cell(column, 7)->isMarked()) << column;
  for (int i = 0; i < 1000 && EventCount(GE_CHEST_AT_BOTTOM) == 0; ++i) Step();
  ASSERT_EQ(EventCount(GE_CHEST_AT_BOTTOM), 1);
  const int landed = EventsOf(GE_CHEST_AT_BOTTOM).front().frame;
  const CSoundManager::MusicRecord* music = CSoundManager::getSingleton().findMusic(testsupport::kHarnessMusic);
  ASSERT_NE(music, nullptr);
  EXPECT_EQ(music->targetVolume, 0.0f);
  EXPECT_EQ(music->rampSpeed, 0.2f);

  for (int i = 0; i < 1000 && EventCount(GE_CHEST_OPENED) == 0; ++i) {
    // The controller would not resolve any more; the board must refuse if asked.
    if (i % 50 == 0) Post(GE_BOARD_SETTLED);
    Step();
  }
  ASSERT_EQ(EventCount(GE_LEVEL_WON), 1);
  ASSERT_EQ(EventCount(GE_CHEST_OPENED), 1);
  EXPECT_EQ(EventCount(GE_CHEST_AT_BOTTOM), 1);
  const int glowEnd = EventsOf(GE_LEVEL_WON).front().frame;
  const int opened = EventsOf(GE_CHEST_OPENED).front().frame;
  EXPECT_NEAR((glowEnd - landed) * 10, 1700, 20);
  EXPECT_GT(opened, glowEnd);
  EXPECT_EQ(field->getTrunkEffect().getChest()->getListener(), nullptr);

  // Afterwards: the board posts nothing but GE_BOARD_SETTLED, and no resolve does anything.
  for (int i = 0; i < 300; ++i) {
    if (i % 50 == 0) Post(GE_BOARD_SETTLED);
    Step();
  }
  EXPECT_EQ(EventCount(GE_CHEST_AT_BOTTOM), 1);
  for (const testsupport::HarnessEvent& event : events)
    if (event.frame > opened) {
      EXPECT_EQ(event.code, GE_BOARD_SETTLED) << "frame " << event.frame;
    }
  int after = 0;
  for (const testsupport::HarnessResolve& resolve : resolves) {
    if (resolve.frame <= landed) continue;
    EXPECT_FALSE(resolve.matched) << "frame " << resolve.frame;
    ++after;
  }
  EXPECT_GE(after, 10);
}

struct PowerupCase {
  int index;
  int column, row;
};
void PrintTo(const PowerupCase& c, std::ostream* out) {
  *out << "power-up " << c.index << " at (" << c.column << ", " << c.row << ")";
}

class PowerupOnFullBoard : public ScenarioTest, public ::testing::WithParamInterface<PowerupCase> {};

TEST_P(PowerupOnFullBoard, BoardSettlesConsistent) {
  const PowerupCase& c = GetParam();
  for (uint32_t seed : {3u, 11u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Quenlor::SeedRandom(seed);
    LoadLevel(boardtest::OpenGrid(), "0102030405");
    std::set<const CGameCell*> marked;
    Arm(c.index);
    Click(c.column, c.row);
    ASSERT_EQ(field->getActiveDestructors().size(), 1u);
    const MoveEnd end = RunMove(3000);
    ASSERT_EQ(end, MoveEnd::kSettled);
    testsupport::CheckSettledBoard(*field, marked);
    EXPECT_TRUE(Cell(c.column, c.row)->isMarked());
    EXPECT_EQ(EventCount(GE_POWERUP_USED), 1);
    ClearLogs();
  }
}

INSTANTIATE_TEST_SUITE_P(CentreAndEdge, PowerupOnFullBoard,
                         ::testing::Values(PowerupCase{0, 3, 4}, PowerupCase{0, 0, 5}, PowerupCase{1, 4, 3},
                                           PowerupCase{1, 7, 2}, PowerupCase{2, 3, 3}, PowerupCase{2, 5, 0},
                                           PowerupCase{3, 4, 4}, PowerupCase{3, 0, 3}, PowerupCase{4, 3, 4},
                                           PowerupCase{4, 7, 6}));

// A run emptied the top row's first six cells, and the crab destroyed beside them walks back over
// them after their deletions have played: the refill begins only when it arrives. Seen frame by
// frame as the player sees the board (testsupport::StillWatch), the board never looks still while
// it refuses presses, or a click there goes nowhere.
TEST_F(ScenarioTest, ARefillAfterTheDeletionsHavePlayedIsSeenWhileTheBoardRefusesPresses) {
  LoadLevel(Layout(), playtest::kForeignTypes);
  ASSERT_TRUE(RunUntilSettled(100));
  for (int column = 0; column < 6; ++column) ASSERT_TRUE(field->deleteCell(Cell(column, 0), true, false));
  Put(6, 0, eHorz);
  ASSERT_TRUE(field->deleteCell(Cell(6, 0), true, false));
  ASSERT_EQ(field->getActiveDestructors().size(), 2u);  // one each way

  testsupport::StillWatch watch;
  std::vector<int> stillButRefusing;
  int refillFrame = 0;
  while (frame < 1000 && !(refillFrame > 0 && IsQuiet())) {
    Step();
    if (!refillFrame && field->getFallingCount() > 0) refillFrame = frame;
    if (watch.looksStill(*field) && field->isChanged()) stillButRefusing.push_back(frame);
  }
  ASSERT_GT(refillFrame, 60) << "the refill must begin after the deletions have played";
  EXPECT_TRUE(IsQuiet());
  EXPECT_EQ(stillButRefusing, std::vector<int>{}) << "the refill began in frame " << refillFrame;
}

TEST_F(ScenarioTest, TurtleCrossingAFallingColumnLeavesTheFallCounterAtZero) {
  LoadLevel(Layout(), playtest::kForeignTypes);
  // Marked cells start no disintegration, which would set the board changed during the falls.
  for (CGameCell* cell : field->getCells()) cell->setMarked(true);
  // Column 5 falls by one row.
  Cell(5, 7)->setItem(nullptr, true);
  field->startFalling();
  CGameItem* crossed = Cell(5, 2)->getItem();
  ASSERT_TRUE(crossed->isFalling());
  ASSERT_EQ(field->getFallingCount(), 8);
  ASSERT_TRUE(field->isMovable(Cell(3, 4)));

  Arm(2);
  ASSERT_TRUE(field->usePowerup(Cell(3, 4)));
  bool fallingWhenTaken = false;
  for (int i = 0; i < 300 && Cell(5, 2)->getItem() == crossed; ++i) {
    fallingWhenTaken = crossed->isFalling();
    Step();
  }
  EXPECT_NE(Cell(5, 2)->getItem(), crossed);
  EXPECT_TRUE(fallingWhenTaken);
  ASSERT_TRUE(RunUntilSettled(2000));
  EXPECT_EQ(field->getFallingCount(), 0);
  EXPECT_GE(EventCount(GE_BOARD_SETTLED), 1);
  EXPECT_TRUE(field->isSettled());
}

TEST_F(ScenarioTest, RetryWhileBombsRunLeavesNothingBehind) {
  const std::string grid = Layout({{{3, 7}, "c"}});
  LoadLevel(grid, playtest::kForeignTypes);
  // The chest is at the bottom: its effect takes it at the next landing.
  field->onAnimationEvent("falling");
  ASSERT_TRUE(field->getTrunkEffect().isPlaying());
  const std::pair<int, int> at[5] = {{1, 1}, {6, 2}, {2, 5}, {5, 5}, {0, 3}};
  for (int index = 0; index < 5; ++index) {
    Arm(index);
    ASSERT_TRUE(field->usePowerup(Cell(at[index].first, at[index].second)));
  }
  Steps(60);
  EXPECT_FALSE(field->getActiveDestructors().empty());
  EXPECT_FALSE(field->getPending().empty());

  LoadLevel(grid, playtest::kForeignTypes);
  ClearLogs();
  EXPECT_TRUE(field->getActiveDestructors().empty());
  EXPECT_TRUE(field->getFinishedDestructors().empty());
  EXPECT_EQ(field->getTrunkEffect().getChest(), nullptr);
  EXPECT_FALSE(field->getTrunkEffect().isPlaying());
  EXPECT_TRUE(field->getPending().empty());
  EXPECT_FALSE(field->isChanged());
  EXPECT_EQ(field->getFallingCount(), 0);
  EXPECT_EQ(Cell(3, 7)->getItem()->getType(), eTrunk);
  for (const CGameCell* cell : field->getCells()) EXPECT_EQ(cell->getCellAnimation(), nullptr);
  // The reloaded level rests: nothing of the old one asks it for a resolve.
  Steps(100);
  EXPECT_TRUE(IsQuiet());
  EXPECT_EQ(EventCount(GE_BOARD_SETTLED), 0);
}

}  // namespace
