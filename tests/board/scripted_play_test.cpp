// Scripted play: whole games of up to 40 moves on three levels over many seeds. Each move is a
// random possible move clicked as the player would (or a reshuffle when there is none), then
// frames run until the board has settled. After every move the board must be consistent. A game
// ends early when the chest reaches the bottom (event 26): the level is over there.
//
// The cases split the seeds into blocks so that ctest runs them side by side, each well inside
// the per-test timeout of the sanitizer build.
#include <cstdio>
#include <ostream>
#include <set>

#include "play_util.h"
#include "quenlor_random.h"
#include "scripted_play.h"

namespace {

constexpr int kMoves = 40;
constexpr int kFrameLimit = 3000;
constexpr int kRenderEvery = 16;
#ifndef QUENLOR_PLAY_SEEDS
#define QUENLOR_PLAY_SEEDS 20
#endif
#ifndef QUENLOR_PLAY_BLOCK
#define QUENLOR_PLAY_BLOCK 4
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
                         ::testing::ValuesIn(testsupport::PlayCases(QUENLOR_PLAY_SEEDS, QUENLOR_PLAY_BLOCK)),
                         testsupport::PlayCaseName);

}  // namespace
