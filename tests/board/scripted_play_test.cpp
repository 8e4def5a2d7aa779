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
  // The board still draws every frame; the fake device's share would otherwise be 40 times
  // the rest.
  renderEvery = kRenderEvery;
  int moves = 0, shuffles = 0, levelEnds = 0;
  for (int seed = param.firstSeed; seed < param.firstSeed + param.seedCount; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Quenlor::SeedRandom(static_cast<unsigned>(seed));
    LoadLevel(level.grid, level.types);
    std::set<const CGameCell*> marked;
    for (int move = 0; move < kMoves; ++move) {
      SCOPED_TRACE("move " + std::to_string(move));
      std::vector<std::pair<CGameCell*, CGameCell*>> pairs;
      field->findPossibleMoves(pairs);
      if (pairs.empty()) {
        field->shuffle();
        ++shuffles;
      } else {
        const auto& pair = pairs[static_cast<size_t>(Quenlor::Random()) % pairs.size()];
        const GRID_POS a = pair.first->getGridPos(), b = pair.second->getGridPos();
        PlayerSwap(a.x, a.y, b.x, b.y);
        ASSERT_EQ(field->getSwapFirst(), pair.first);
      }
      ++moves;
      const MoveEnd end = RunMove(kFrameLimit);
      ASSERT_NE(end, MoveEnd::kTimedOut) << "not settled within " << kFrameLimit << " frames";
      if (end == MoveEnd::kLevelEnded) {
        ++levelEnds;
        break;
      }
      testsupport::CheckSettledBoard(*field, marked);
      if (HasFatalFailure() || HasFailure()) return;
    }
  }
  std::printf("[ scripted ] %s seeds %d-%d: %d moves (%d reshuffles), %d resolves, %d frames, %d chests landed\n",
              level.name, param.firstSeed, param.firstSeed + param.seedCount - 1, moves, shuffles, resolveCount, frame,
              levelEnds);
}

INSTANTIATE_TEST_SUITE_P(Board, ScriptedPlay,
                         ::testing::ValuesIn(testsupport::PlayCases(QUENLOR_PLAY_SEEDS, QUENLOR_PLAY_BLOCK)),
                         testsupport::PlayCaseName);

}  // namespace
