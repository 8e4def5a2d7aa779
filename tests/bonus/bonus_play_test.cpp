// Scripted play with bonus items and power-ups: the levels and seeds of the plain scripted play,
// with the bonus items firing as they are destroyed, and every fifth move a random power-up used
// on a random movable cell instead of a swap. After every move the board must settle consistent.
// A game ends when the chest reaches the bottom (GE_CHEST_AT_BOTTOM): the level is over there, and that
// move need not settle. Games run up to 70 moves, so that some of them reach the chest.
//
// The long tree's blocks hold two seeds: a game here runs longer than a plain one.
#include <cstdio>
#include <set>

#include "Services/services.h"
#include "bonus_fixture.h"
#include "play_util.h"
#include "quenlor_random.h"
#include "scripted_play.h"

namespace {

constexpr int kMoves = 70;
constexpr int kPowerupEvery = 5;
constexpr int kFrameLimit = 3000;
constexpr int kRenderEvery = 16;
// ./test plays the first seeds, the long tree the rest.
#ifndef QUENLOR_PLAY_FIRST_SEED
#define QUENLOR_PLAY_FIRST_SEED 1
#endif
#ifndef QUENLOR_PLAY_LAST_SEED
#define QUENLOR_PLAY_LAST_SEED 4
#endif
// One seed per case in ./test, so that a loaded machine stays inside the timeout; the long tree
// plays blocks.
#ifndef QUENLOR_PLAY_BLOCK
#define QUENLOR_PLAY_BLOCK 1
#endif

using testsupport::PlayCase;

class BonusPlay : public bonustest::WithBonusData<playtest::PlayTest>,
                  public ::testing::WithParamInterface<PlayCase> {
 protected:
  // Arms a random power-up and clicks a random movable cell; false when no cell is movable.
  bool UseRandomPowerup(int& used) {
    std::vector<CGameCell*> movable;
    for (CGameCell* cell : field->getCells())
      if (field->isMovable(cell)) movable.push_back(cell);
    if (movable.empty()) return false;
    CGameServices& services = CGameServices::getSingleton();
    services.armPowerup(Quenlor::Random() % 5);
    const GRID_POS at = movable[static_cast<size_t>(Quenlor::Random()) % movable.size()]->getGridPos();
    const int before = static_cast<int>(field->getActiveDestructors().size());
    Click(at.x, at.y);
    EXPECT_EQ(static_cast<int>(field->getActiveDestructors().size()), before + 1);
    ++used;
    return true;
  }
};

TEST_P(BonusPlay, EveryMoveSettlesWithTheBoardConsistent) {
  const PlayCase& param = GetParam();
  const testsupport::PlayLevel& level = testsupport::ScriptedLevel(param.level);
  keepEvents = false;
  keepSounds = false;
  keepFood = false;
  renderEvery = kRenderEvery;
  GameTally tally;
  int powerups = 0;
  PlayGames(
      level, param, kMoves, kFrameLimit, tally,
      [&](int move) { return move % kPowerupEvery == kPowerupEvery - 1 && UseRandomPowerup(powerups); },
      [] { EXPECT_EQ(CGameServices::getSingleton().getArmedPowerup(), -1); });
  std::printf("[ bonus play ] %s seeds %d-%d: %d moves (%d power-ups, %d reshuffles), %d resolves, %d frames, "
              "%d chests landed\n",
              level.name, param.firstSeed, param.firstSeed + param.seedCount - 1, tally.moves, powerups,
              tally.shuffles, resolveCount, frame, tally.levelEnds);
}

INSTANTIATE_TEST_SUITE_P(Board, BonusPlay,
                         ::testing::ValuesIn(testsupport::PlayCases(QUENLOR_PLAY_FIRST_SEED, QUENLOR_PLAY_LAST_SEED,
                                                                    QUENLOR_PLAY_BLOCK)),
                         testsupport::PlayCaseName);

}  // namespace
