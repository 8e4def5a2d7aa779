// Scripted play: games on three levels over many seeds. Each move is a random possible move
// clicked as the player would (or a reshuffle when there is none), then frames run until the
// board has settled. After every move the board must be consistent. A game ends early when the
// chest reaches the bottom (GE_CHEST_AT_BOTTOM): the level is over there.
//
// ./test plays games of 30 moves; the long tree games of 40 over many more seeds. The cases split
// the seeds into blocks so that ctest runs them side by side, each well inside the per-test
// timeout of the sanitizer build.
#include <cstdio>
#include <ostream>
#include <set>

#include "play_util.h"
#include "quenlor_random.h"
#include "scripted_play.h"

namespace {

#ifndef QUENLOR_PLAY_MOVES
#define QUENLOR_PLAY_MOVES 30
#endif
constexpr int kMoves = QUENLOR_PLAY_MOVES;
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

class ScriptedPlay : public playtest::PlayTest, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(ScriptedPlay, EveryMoveSettlesWithTheBoardConsistent) {
  const PlayCase& param = GetParam();
  const testsupport::PlayLevel& level = testsupport::ScriptedLevel(param.level);
  keepEvents = false;
  keepSounds = false;
  keepFood = false;
  // The board still draws every frame; the fake device's share would otherwise be 40 times
  // the rest.
  renderEvery = kRenderEvery;
  GameTally tally;
  PlayGames(level, param, kMoves, kFrameLimit, tally);
  std::printf("[ scripted ] %s seeds %d-%d: %d moves (%d reshuffles), %d resolves, %d frames, %d chests landed\n",
              level.name, param.firstSeed, param.firstSeed + param.seedCount - 1, tally.moves, tally.shuffles,
              resolveCount, frame, tally.levelEnds);
}

INSTANTIATE_TEST_SUITE_P(Board, ScriptedPlay,
                         ::testing::ValuesIn(testsupport::PlayCases(QUENLOR_PLAY_FIRST_SEED, QUENLOR_PLAY_LAST_SEED,
                                                                    QUENLOR_PLAY_BLOCK)),
                         testsupport::PlayCaseName);

}  // namespace
