// How often a level's settled board leaves the player no move: no swap makes a run (the board's
// own possible-move search) and no bonus item stands beside an item it could be swapped with
// (a swapped bonus item fires). Measured over seeded deals of the level file (the board as
// loaded) and over short games of random moves on it, played through the harness frame by frame
// so that every cascade settles as in the game.
#pragma once
#include <string>

#include "board_harness.h"

namespace testsupport {

struct NoMoveFigures {
  int deals = 0;
  int dealsWithoutMove = 0;
  int dealsWithoutRunSwap = 0;  // no swap makes a run (a bonus swap may still be there)
  int settledBoards = 0;        // boards settled after a move of the random games
  int settledWithoutMove = 0;
  int settledWithoutRunSwap = 0;
  int games = 0;
  int gamesMeetingNoMove = 0;  // games in which any settled board had no move
  double DealRate() const { return deals ? static_cast<double>(dealsWithoutMove) / deals : 0.0; }
  double PlayRate() const { return settledBoards ? static_cast<double>(settledWithoutMove) / settledBoards : 0.0; }
};

class NoMoveMeter : public BoardHarness {
 public:
  void TestBody() override {}
  void Start();
  void Stop();
  // `levelXml` is the level file's text. Deals use seeds 1..deals; games seeds 1..games of
  // `moves` moves each: a random swap that makes a run, else a bonus item's swap, else a
  // reshuffle; a game ends when the chest lands.
  NoMoveFigures Measure(const std::string& levelXml, int deals, int games, int moves);
};

}  // namespace testsupport
