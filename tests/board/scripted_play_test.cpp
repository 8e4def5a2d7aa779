// Scripted play: whole games of up to 40 moves on three levels over many seeds. Each move is a
// random possible move clicked as the player would (or a reshuffle when there is none), then
// frames run until the board has settled. After every move the board must be consistent.
//
// The cases split the seeds into blocks so that ctest runs them side by side, each well inside
// the per-test timeout of the sanitizer build.
#include <cstdio>
#include <ostream>
#include <set>

#include "play_util.h"
#include "quenlor_random.h"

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

struct PlayLevel {
  const char* name;
  std::string grid;
  const char* types;
};

const PlayLevel& Level(int index) {
  static const PlayLevel levels[] = {
      {"open5", boardtest::OpenGrid(), "0102030405"},
      {"holes", boardtest::Grid("# # . . . . # #", "# . 3* . . 4 . #", ". . . . . . . .", ". 1* . # # . 2* .",
                                ". . . # # . . .", ". . . . . . . .", "# . . . . . . #", "# # . . . . # #"),
       "0102030405"},
      {"open3", boardtest::OpenGrid(), "010203"},
  };
  return levels[index];
}

struct PlayCase {
  int level;
  int firstSeed;
  int seedCount;
};

// ctest shows the parameter beside the case name.
void PrintTo(const PlayCase& c, std::ostream* out) {
  *out << Level(c.level).name << " seeds " << c.firstSeed << "-" << (c.firstSeed + c.seedCount - 1);
}

std::string CaseName(const ::testing::TestParamInfo<PlayCase>& info) {
  return std::string(Level(info.param.level).name) + "_seeds" + std::to_string(info.param.firstSeed) + "to" +
         std::to_string(info.param.firstSeed + info.param.seedCount - 1);
}

std::vector<PlayCase> Cases(int seeds, int block) {
  std::vector<PlayCase> cases;
  for (int level = 0; level < 3; ++level)
    for (int first = 1; first <= seeds; first += block) cases.push_back(PlayCase{level, first, block});
  return cases;
}

class ScriptedPlay : public playtest::PlayTest, public ::testing::WithParamInterface<PlayCase> {
 protected:
  // Everything that must hold once the board has settled after a move.
  void CheckSettledBoard(std::set<const CGameCell*>& marked) {
    EXPECT_FALSE(boardtest::HasRuns(*field));
    EXPECT_EQ(field->getFallingCount(), 0);
    EXPECT_TRUE(field->getActiveDestructors().empty());
    EXPECT_TRUE(field->getPending().empty());
    EXPECT_FALSE(field->isChanged());
    EXPECT_EQ(field->getSelected(), nullptr);
    const std::vector<int>& active = CItemTypeRegistry::getSingleton().getActiveTypes();
    int chests = 0;
    for (const CGameCell* cell : field->getCells()) {
      const CGameItem* item = cell->getItem();
      if (!cell->isEnabled()) {
        EXPECT_EQ(item, nullptr);
        continue;
      }
      ASSERT_NE(item, nullptr) << "cell " << cell->getGridPos().x << "," << cell->getGridPos().y;
      const int type = item->getType();
      EXPECT_TRUE(CItemTypeRegistry::isBonusType(type) ||
                  std::find(active.begin(), active.end(), type) != active.end())
          << "type " << type;
      chests += type == eTrunk;
      if (cell->isMarked()) marked.insert(cell);
    }
    EXPECT_LE(chests, 1);
    for (const CGameCell* cell : marked) EXPECT_TRUE(cell->isMarked());
  }
};

TEST_P(ScriptedPlay, EveryMoveSettlesWithTheBoardConsistent) {
  const PlayCase& param = GetParam();
  const PlayLevel& level = Level(param.level);
  keepEvents = false;
  keepSounds = false;
  // The board still draws every frame; the fake device's share would otherwise be 40 times
  // the rest.
  renderEvery = kRenderEvery;
  int moves = 0, shuffles = 0;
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
      ASSERT_TRUE(RunUntilSettled(kFrameLimit)) << "not settled within " << kFrameLimit << " frames";
      CheckSettledBoard(marked);
      if (HasFatalFailure() || HasFailure()) return;
    }
  }
  std::printf("[ scripted ] %s seeds %d-%d: %d moves (%d reshuffles), %d resolves, %d frames\n", level.name,
              param.firstSeed, param.firstSeed + param.seedCount - 1, moves, shuffles, resolveCount, frame);
}

INSTANTIATE_TEST_SUITE_P(Board, ScriptedPlay, ::testing::ValuesIn(Cases(QUENLOR_PLAY_SEEDS, QUENLOR_PLAY_BLOCK)),
                         CaseName);

}  // namespace
