// The whole game as one player plays it, in process on the recording fake device: the first
// start, every level in order with its comics, the mini-game and the power-up choices, each
// won by moves, the final comics and back to the menu, with no stored player in between. All
// along, the score counter shows the level's word 0; after every level the store holds the
// score the game holds. Then a new game (Play, New Game, Esc in its first level): High scores
// still show the finished game's score, once, and so does the store read back.
//
// In ./test the demo levels are made quick by the fixture: each starts with the chest one cell
// above the bottom of its column, so a match or two under it wins. The demo's own levels,
// played out whole, take minutes and run under the long label.
#include <regex>
#include <sstream>

#include "Business/topscores.h"
#include "Gui/digitcounter.h"
#include "playthrough.h"

namespace e2e {
namespace {

struct AfterWinRecord {
  int level;
  int scoreInMemory;
  int scoreStored;
  int levelStored;
};

class WholeGame : public Playthrough {
 protected:
  // The levels "game.gam" gives a mini-game.
  std::vector<int> MiniGameLevels() const {
    std::vector<int> levels;
    const std::string gam = ReadData("game.gam");
    const std::regex record("<minigame[^>]*\\slevel=\"([0-9]+)\"");
    for (auto it = std::sregex_iterator(gam.begin(), gam.end(), record); it != std::sregex_iterator(); ++it)
      levels.push_back(std::stoi((*it)[1]));
    return levels;
  }

  static CProfile* Player() {
    auto& settings = CSettingsManager::getSingleton();
    return settings && settings->getProfileList() ? settings->getProfileList()->getCurrentProfile() : nullptr;
  }

  // What must hold on every frame: the counter shows word 0 wherever the panel shows (in play and
  // in a mini-game under way); on a level's first frame in play, which level it is and which
  // tooltip stands open; whether the mini-game's closing tooltip showed.
  void Watch() {
    route->setWatch([&] {
      // Nothing reads the fake device's record here; over a whole game it would fill the memory.
      program->engine->graphics().ClearRecord();
      CGame* game = route->game();
      if (!game) return;
      const int state = game->getState();
      CProfile* player = Player();
      const bool panelShown = state == GS_PLAY || (state == GS_MINIGAME && game->isMiniGameUnderWay());
      if (panelShown && player) {
        const int shown = game->getPanel().getScoreCounter().getValue(), word = player->getSlots()[0];
        if (shown != word && counterMismatch.empty())
          counterMismatch = "level " + std::to_string(game->getCurrentLevel()) + ": counter " + std::to_string(shown) +
                            ", word 0 " + std::to_string(word);
      }
      if (state == GS_PLAY && !inPlay) OnLevelStart(*game);
      inPlay = state == GS_PLAY;
      CItemTooltips& tooltips = CItemTooltips::getSingleton();
      if (state == GS_MINIGAME && tooltips.isShowing() && tooltips.getCurrent() == tooltips.getByNumber().at(3))
        miniGameClosingShown = true;
    });
  }

  void OnLevelStart(CGame& game) {
    const int level = game.getCurrentLevel();
    if (secondGame) return;
    if (!levelsPlayed.empty() && levelsPlayed.back() == level) return;  // back from the menu: not a start
    levelsPlayed.push_back(level);
    CItemTooltips& tooltips = CItemTooltips::getSingleton();
    const CItemTooltip* current = tooltips.isShowing() ? tooltips.getCurrent() : nullptr;
    for (const auto& [number, tooltip] : tooltips.getByNumber())
      if (current == tooltip && number >= 2) staleTooltips.push_back(level);
    // The opening tooltip names a move the board has.
    if (current && current == tooltips.getByNumber().at(0)) {
      std::vector<std::pair<CGameCell*, CGameCell*>> moves;
      game.getBoard()->findPossibleMoves(moves);
      const std::pair<CGameCell*, CGameCell*> shown(current->cells[0], current->cells[1]);
      openingOnAMove.push_back(std::find(moves.begin(), moves.end(), shown) != moves.end());
    }
  }

  // The after-win screen once its counters have added up: the score as the game holds it and as
  // "profiles.xml" holds it, then the click; on to the map with the next level, or after the
  // last to the final comics.
  void AfterWin(int level, bool last) {
    route->when(
        "after-win of level " + std::to_string(level), [&] { return Settled(GS_WON) && !AfterWinCounting(); },
        [&, level] {
          CProfile* player = Player();
          const int inMemory = player ? player->getScore() : -1;
          CProfile* stored = StoredPlayer();
          afterWin.push_back({level, inMemory, stored ? stored->getScore() : -1, stored ? stored->getLevel() : -2});
          route->click(400, 300);
        });
    if (!last) {
      route->add("map with level " + std::to_string(level + 1),
                 [&, level] { return Settled(GS_MAP) && Game().getCurrentLevel() == level + 1; });
    }
  }

  void FinalComicsToMenu() {
    route->add("final comics", [&, frame = 0]() mutable {
      if (Entering(GS_MENU)) return true;
      if (Settled(GS_FINAL_COMICS) && ++frame % 4 == 0) route->click(400, 300);
      return false;
    });
  }

  // The finished game's score kept: Play, New Game, into its first level, Esc to the menu, and
  // High scores read.
  void NewGameThenTopScores() {
    route->when("the game is over", [] { return true; }, [&] { secondGame = true; });
    NewGameToMap();
    MapToPlay();
    route->when("Esc in the new game", [&] { return Settled(GS_PLAY); },
                [&] { route->key(VK_ESCAPE, SCAN_ESCAPE); });
    route->add("menu", [&] { return Settled(GS_MENU); });
    ReadTopScores(chartShown);
  }

  // From the first start to the menu after the final comics, a new game begun and left, then quit.
  void PlayTheGame(int levels, int playLimit) {
    miniGameLevels = MiniGameLevels();
    // The fish pair last: the mini-game ends with every card cleared and its closing tooltip.
    clearEveryPair = true;
    Watch();
    FirstStart();
    NewGameToMap();
    for (int level = 0; level < levels; ++level) {
      if (level > 0) {
        route->when("leave the map for level " + std::to_string(level), [&] { return Settled(GS_MAP); },
                    [&] { route->click(400, 300); });
        ClickThroughComics();  // passes when the level has none
        if (std::count(miniGameLevels.begin(), miniGameLevels.end(), level)) MiniGameUntilFishFreed();
        ChoosePowerupToPlay("power-up choice of level " + std::to_string(level));
      } else {
        MapToPlay();
      }
      PlayUntilWon(playLimit);
      AfterWin(level, level + 1 == levels);
    }
    FinalComicsToMenu();
    NewGameThenTopScores();
    QuitFromMenu();
  }

  void Check(int levels) {
    ASSERT_EQ(Run(), 0) << program->Log();
    std::printf("%s%s\n", route->timings().c_str(), playNote.c_str());
    EXPECT_EQ(route->failure(), "") << Describe(route->states()) << "\n" << playNote;
    std::vector<int> order{GS_PRESPLASH, GS_LOADING, GS_MENU, GS_LEVEL_COMICS, GS_MAP};
    for (int level = 0; level < levels; ++level) {
      if (std::count(miniGameLevels.begin(), miniGameLevels.end(), level)) order.push_back(GS_MINIGAME);
      order.insert(order.end(), {GS_PLAY, GS_WON});
      if (level + 1 < levels) order.push_back(GS_MAP);
    }
    order.insert(order.end(), {GS_FINAL_COMICS, GS_MENU, GS_LEVEL_COMICS, GS_MAP, GS_PLAY, GS_MENU});
    EXPECT_TRUE(InOrder(route->states(), order)) << Describe(route->states());
    std::vector<int> everyLevel;
    for (int level = 0; level < levels; ++level) everyLevel.push_back(level);
    EXPECT_EQ(levelsPlayed, everyLevel);
    EXPECT_EQ(std::count(route->states().begin(), route->states().end(), GS_FINAL_COMICS), 1);
    EXPECT_EQ(freedFish.size(), miniGameLevels.empty() ? 0u : 1u);
    EXPECT_EQ(counterMismatch, "");
    EXPECT_EQ(miniGameClosingShown, !miniGameLevels.empty());
    EXPECT_EQ(staleTooltips, std::vector<int>{}) << "a mini-game tooltip opened with these levels";
    EXPECT_EQ(openingOnAMove, std::vector<bool>{true});
    EXPECT_EQ(DemoProgram::ErrorLines(program->Log()), Lines{});

    // After every level the store has what the game has: the level just won, the score with it.
    ASSERT_EQ(afterWin.size(), static_cast<size_t>(levels));
    int previous = 0;
    for (const AfterWinRecord& record : afterWin) {
      SCOPED_TRACE(record.level);
      EXPECT_EQ(record.scoreStored, record.scoreInMemory);
      EXPECT_GT(record.scoreInMemory, previous);
      EXPECT_EQ(record.levelStored, record.level + 1 == levels ? -1 : record.level);
      previous = record.scoreInMemory;
    }
    // The new game reset the player; the finished game's score stays on the chart, once, as
    // shown and as stored for the next start.
    const int finalScore = afterWin.back().scoreInMemory;
    const std::string shownName = Quenlor::ToGuiString(kPlayer).c_str();
    ASSERT_FALSE(chartShown.empty());
    EXPECT_EQ(chartShown.front(), std::make_pair(shownName, std::to_string(finalScore)));
    EXPECT_EQ(std::count(chartShown.begin(), chartShown.end(), std::make_pair(shownName, std::to_string(finalScore))), 1);
    EXPECT_EQ(std::count(chartShown.begin(), chartShown.end(), std::make_pair(shownName, std::string("0"))), 1);
    CProfile* player = StoredPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->getScore(), 0);
    std::vector<_TOP_SCORE_VALUE> chart;
    getTopScoreList(*storeRead->getProfileList(), *storeRead->getTopScores(), chart);
    ASSERT_FALSE(chart.empty());
    EXPECT_EQ(std::string(chart.front().name), kPlayer);
    EXPECT_EQ(chart.front().score, finalScore);
    EXPECT_EQ(std::count_if(chart.begin(), chart.end(), [&](const _TOP_SCORE_VALUE& row) { return row.score == finalScore; }), 1);
  }

  bool inPlay = false;
  bool secondGame = false;
  std::vector<std::pair<std::string, std::string>> chartShown;
  bool miniGameClosingShown = false;
  std::vector<int> levelsPlayed;
  std::vector<int> staleTooltips;
  std::vector<bool> openingOnAMove;
  std::string counterMismatch;
  std::vector<AfterWinRecord> afterWin;
  std::vector<int> miniGameLevels;
};

#ifndef QUENLOR_WHOLE_DEMO_GAME
TEST_F(WholeGame, EveryQuickLevelInOrderFromTheFirstStartToTheFinalComicsAndTheMenu) {
  ASSERT_NO_FATAL_FAILURE(QuickLevels());
  const int levels = static_cast<int>(LevelFiles().size());
  ASSERT_GE(levels, 2);
  PlayTheGame(levels, 3000);
  Check(levels);
}
#else
TEST_F(WholeGame, EveryDemoLevelInOrderFromTheFirstStartToTheFinalComicsAndTheMenu) {
  const int levels = static_cast<int>(LevelFiles().size());
  ASSERT_GE(levels, 2);
  PlayTheGame(levels, 12000);
  Check(levels);
}
#endif

}  // namespace
}  // namespace e2e
