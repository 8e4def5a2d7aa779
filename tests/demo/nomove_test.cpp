// The demo levels rarely leave the player without a move: over seeded deals of each level file
// and short games of random moves on it, the settled boards with no swap that makes a run, and
// those with no move at all (no such swap and no bonus item to swap), stay under a bound. The
// level's clock runs on while the player waits for the shuffle, so such a board costs the level.
// ./test measures a few hundred deals per level; the long tree thousands of deals and games.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "no_move_meter.h"

#ifndef QUENLOR_NOMOVE_DEALS
#define QUENLOR_NOMOVE_DEALS 300
#define QUENLOR_NOMOVE_GAMES 4
#define QUENLOR_NOMOVE_MOVES 20
// Bounds in per cent: deals and settled boards without a swap that makes a run, settled boards
// without any move. A few hundred boards only see a rate several times the goal.
#define QUENLOR_NOMOVE_DEAL_BOUND 2.0
#define QUENLOR_NOMOVE_PLAY_BOUND 5.0
#define QUENLOR_NOMOVE_STUCK_BOUND 2.0
#endif

namespace {

std::string ReadSource(const std::string& name) {
  std::ifstream in(std::string(QUENLOR_DEMO_SOURCE) + "/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The level files "game.gam" names, in play order.
std::vector<std::string> LevelFiles() {
  std::vector<std::string> files;
  const std::string gam = ReadSource("game.gam");
  const std::regex file("<level[^>]*\\sfile=\"([^\"]+)\"");
  for (auto it = std::sregex_iterator(gam.begin(), gam.end(), file); it != std::sregex_iterator(); ++it)
    files.push_back((*it)[1]);
  return files;
}

class NoMove : public ::testing::TestWithParam<std::string> {};

TEST(NoMoveLevels, GameNamesTheDemoLevels) { EXPECT_EQ(LevelFiles().size(), 4u); }

TEST_P(NoMove, ASettledBoardWithoutAMoveIsRare) {
  const std::string text = ReadSource("levels/" + GetParam());
  ASSERT_FALSE(text.empty()) << GetParam();
  testsupport::NoMoveMeter meter;
  meter.Start();
  const testsupport::NoMoveFigures f =
      meter.Measure(text, QUENLOR_NOMOVE_DEALS, QUENLOR_NOMOVE_GAMES, QUENLOR_NOMOVE_MOVES);
  meter.Stop();
  auto percent = [](int part, int whole) { return whole ? 100.0 * part / whole : 0.0; };
  ASSERT_EQ(f.deals, QUENLOR_NOMOVE_DEALS);
  ASSERT_GT(f.settledBoards, QUENLOR_NOMOVE_GAMES * QUENLOR_NOMOVE_MOVES / 2) << "the games did not settle";
  EXPECT_LE(percent(f.dealsWithoutRunSwap, f.deals), QUENLOR_NOMOVE_DEAL_BOUND)
      << f.dealsWithoutRunSwap << " of " << f.deals << " deals have no swap that makes a run";
  EXPECT_LE(percent(f.dealsWithoutMove, f.deals), QUENLOR_NOMOVE_STUCK_BOUND)
      << f.dealsWithoutMove << " of " << f.deals << " deals have no move";
  EXPECT_LE(percent(f.settledWithoutRunSwap, f.settledBoards), QUENLOR_NOMOVE_PLAY_BOUND)
      << f.settledWithoutRunSwap << " of " << f.settledBoards << " settled boards have no swap that makes a run";
  EXPECT_LE(percent(f.settledWithoutMove, f.settledBoards), QUENLOR_NOMOVE_STUCK_BOUND)
      << f.settledWithoutMove << " of " << f.settledBoards << " settled boards have no move";
}

INSTANTIATE_TEST_SUITE_P(Demo, NoMove, ::testing::ValuesIn(LevelFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return info.param.substr(0, info.param.find('.'));
                         });

}  // namespace
