// The program played through as a player would, in process on the recording fake device over a
// copy of the demo data set: every input goes through the window's event queue.
#include "playthrough.h"

namespace e2e {
namespace {

TEST_F(Playthrough, FirstStartProfileNewGameLevelZeroWonBackOnTheMap) {
  FirstStart();
  NewGameToMap();
  MapToPlay();
  PlayUntilWon(6000);
  AfterWinToMap(1);
  route->when("close", [] { return true; }, [&] { route->close(); });

  ASSERT_EQ(Run(), 0) << program->Log();
  EXPECT_EQ(route->failure(), "") << Describe(route->states()) << "\n" << playNote;
  EXPECT_TRUE(InOrder(route->states(), {GS_PRESPLASH, GS_LOADING, GS_MENU, GS_LEVEL_COMICS, GS_MAP, GS_PREPARATION,
                                        GS_PLAY, GS_WON, GS_MAP}))
      << Describe(route->states());
  EXPECT_GT(movesMade, 0);
  std::printf("%s%s\n", route->timings().c_str(), playNote.c_str());
  EXPECT_EQ(DemoProgram::ErrorLines(program->Log()), Lines{});

  // The player is in the store with the level reached.
  CProfile* player = StoredPlayer();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(std::string(player->getName()), kPlayer);
  EXPECT_EQ(player->getLevel(), 0);
  EXPECT_GT(player->getScore(), 0);
}

// Quit from the menu, confirmed, ends the program with 0 and the player stored.
TEST_F(Playthrough, QuitFromTheMenuEndsWithZeroAndKeepsThePlayer) {
  FirstStart();
  QuitFromMenu();
  ASSERT_EQ(Run(), 0) << program->Log();
  EXPECT_EQ(route->failure(), "") << Describe(route->states());
  EXPECT_EQ(DemoProgram::ErrorLines(program->Log()), Lines{});

  // The player is in the store: the next start finds a current profile and asks for none.
  CProfile* player = StoredPlayer();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(std::string(player->getName()), kPlayer);
}

}  // namespace
}  // namespace e2e
