// A level left and lost as a player would: Esc to the menu and Continue back into the same
// board and clock; the clock run out with no move, the retry, the last life lost, and the
// player's score in the top scores afterwards. Each starts from a stored profile part-way
// through the game, so no earlier level is replayed.
#include "Business/topscores.h"
#include "playthrough.h"

namespace e2e {
namespace {

// The profile's level is the last level won: 2 leaves "Sunken Ship" (level 3) to play, a level
// on a short clock with a choice of power-ups and no comics or mini-game before it.
constexpr int kLevelWon = 2;
constexpr int kScore = 2750;

class LoseRoute : public Playthrough {
 protected:
  void StoreProfile(int lives) { Playthrough::StoreProfile(kLevelWon, lives, kScore); }

  // Play, Continue: the map of the level reached, then into the level.
  void ContinueToPlay() {
    PlayContinue();
    MapToPlay();
  }

  // The cells' item types, row by row (-1 for none).
  std::vector<int> Items() const {
    std::vector<int> items;
    for (const CGameCell* cell : Game().getBoard()->getCells())
      items.push_back(cell->getItem() ? cell->getItem()->getType() : -1);
    return items;
  }
};

TEST_F(LoseRoute, EscToTheMenuAndContinueBackIntoTheSameBoardAndClock) {
  StoreProfile(3);
  ContinueToPlay();
  std::vector<int> board;
  float fraction = 0.0f, period = 1.0f;
  // Some seconds of the clock used first, so that a clock started again would show; the tooltips
  // that stop it are clicked away.
  route->add("a while in play", [&, wait = 0]() mutable {
    if (!Settled(GS_PLAY)) return false;
    period = static_cast<float>(Game().getBoard()->getLevel().getPeriod());
    if (Game().getPanel().getTimeFraction() >= 2.0f / period) return true;
    CloseTooltip(wait);
    return false;
  });
  route->when("Esc", [] { return true; }, [&] { route->key(VK_ESCAPE, SCAN_ESCAPE); });
  route->add("menu", [&] {
    if (!Settled(GS_MENU)) return false;
    board = Items();
    fraction = Game().getPanel().getTimeFraction();
    return true;
  });
  PlayContinue();
  std::vector<int> boardAgain;
  float fractionAgain = -1.0f;
  route->add("back in play", [&] {
    if (!Settled(GS_PLAY)) return false;
    boardAgain = Items();
    fractionAgain = Game().getPanel().getTimeFraction();
    return true;
  });
  route->when("close", [] { return true; }, [&] { route->close(); });

  ASSERT_EQ(Run(), 0) << program->Log();
  EXPECT_EQ(route->failure(), "") << Describe(route->states());
  std::printf("%stime used %.4f, after Continue %.4f\n", route->timings().c_str(), fraction, fractionAgain);
  // Straight back into play: no level preparation after the menu.
  const std::vector<int>& states = route->states();
  EXPECT_TRUE(InOrder(states, {GS_MENU, GS_MAP, GS_PREPARATION, GS_PLAY, GS_MENU, GS_PLAY})) << Describe(states);
  EXPECT_EQ(std::count(states.begin(), states.end(), GS_PREPARATION + 0), 1) << Describe(states);
  EXPECT_EQ(boardAgain, board);
  EXPECT_GE(fraction, 2.0f / period);
  // Only the few frames of the fade back in are added.
  EXPECT_GE(fractionAgain, fraction);
  EXPECT_LT(fractionAgain, fraction + 5 * 0.05f / period) << fraction;
  EXPECT_EQ(DemoProgram::ErrorLines(program->Log()), Lines{});
}

TEST_F(LoseRoute, TimeUpWithNoMoveThenTheRetryThenGameOverKeepsTheScoreInTheTopScores) {
  StoreProfile(1);
  ContinueToPlay();
  IdleUntilTimeUp("time up, a life left", 58);
  route->add("lost", [&] { return Entering(GS_LOST); });
  route->add("the level again", [&] { return Settled(GS_PREPARATION); });
  ChoosePowerupToPlay();
  IdleUntilTimeUp("time up, no life left", 59);
  route->add("game over", [&] { return Entering(GS_GAME_OVER); });
  std::vector<std::pair<std::string, std::string>> chart;
  ReadTopScores(chart);
  QuitFromMenu();

  ASSERT_EQ(Run(), 0) << program->Log();
  EXPECT_EQ(route->failure(), "") << Describe(route->states());
  std::printf("%s tooltips closed %d\n", route->timings().c_str(), tooltipsClosed);
  EXPECT_TRUE(InOrder(route->states(), {GS_MENU, GS_MAP, GS_PREPARATION, GS_PLAY, GS_LOST, GS_PREPARATION, GS_PLAY,
                                        GS_GAME_OVER, GS_MENU}))
      << Describe(route->states());
  // Time up means the whole period used.
  EXPECT_EQ(timeUpFraction, (std::vector<float>{1.0f, 1.0f}));
  EXPECT_EQ(DemoProgram::ErrorLines(program->Log()), Lines{});
  // The chart shows the player, in the GUI's text (UTF-8 here).
  const std::string shownName = Quenlor::ToGuiString(kPlayer).c_str();
  EXPECT_NE(std::find(chart.begin(), chart.end(), std::make_pair(shownName, std::to_string(kScore))), chart.end());

  // Stored: no life left, the score and the level reached kept, the chart holds the player.
  CProfile* profile = StoredPlayer();
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(std::string(profile->getName()), kPlayer);
  EXPECT_EQ(profile->getLives(), 0);
  EXPECT_EQ(profile->getScore(), kScore);
  EXPECT_EQ(profile->getLevel(), kLevelWon);
  std::vector<_TOP_SCORE_VALUE> stored;
  getTopScoreList(*storeRead->getProfileList(), *storeRead->getTopScores(), stored);
  ASSERT_FALSE(stored.empty());
  EXPECT_EQ(std::string(stored.front().name), kPlayer);
  EXPECT_EQ(stored.front().score, kScore);
}

}  // namespace
}  // namespace e2e
