// What a level's end leaves behind, through the game harness over four levels: the state the
// after-win or time-up click leads to, the profile's level, lives and score and the same read
// back from "profiles.xml"; the lives digit after a loss; the score counter against word 0; a
// settle record queued before the player's swap; the tooltips a level opens with.
#include <CEGUI/CEGUI.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Board/cell.h"
#include "Board/field.h"
#include "Board/tooltips.h"
#include "Business/profiles.h"
#include "Business/settings.h"
#include "Gui/digitcounter.h"
#include "Gui/gamepanel.h"
#include "Gui/messagewindow.h"
#include "Services/services.h"
#include "Sprites/sprite.h"
#include "game_harness.h"

namespace {

constexpr int kLevels = 4;
constexpr int kScoreBefore = 1000;

enum Outcome { WON, TIME_UP_LIFE_LEFT, TIME_UP_LAST_LIFE };

class LevelEnd : public testsupport::GameHarness {
 protected:
  void SetUp() override {
    GameHarness::SetUp();
    if (HasFatalFailure()) return;
    levelCount = kLevels;
    CProfileList* profiles = CSettingsManager::getSingleton()->getProfileList();
    profiles->setCurrentProfile(profiles->addProfile("Anna"));
  }
  void TearDown() override {
    CItemTooltips::getSingleton().reset();
    g_bTooltipsOn = true;
    GameHarness::TearDown();
  }

  // From the menu into play at `level` with a stored player who has won the level before it.
  void ContinueIntoLevel(int level, int lives) {
    if (game->getState() != GS_MENU) {
      game->setState(GS_MENU, 1.0f);
      ASSERT_TRUE(RunUntilState(GS_MENU));
    }
    CProfile& profile = *Profile();
    profile.setLevel(level - 1);
    profile.setLives(lives);
    profile.setScore(kScoreBefore);
    profile.setInLevel(false);
    profile.clearSlots();
    Post(GE_CONTINUE_GAME);
    ASSERT_TRUE(RunUntilState(GS_MAP));
    ASSERT_EQ(game->getCurrentLevel(), level);
    ClickMap();
    ASSERT_NO_FATAL_FAILURE(PreparationToPlay());
    CloseTooltip();
  }

  // The level's preparation into play: its one power-up is chosen the first time; once the
  // player has seen that dialog, preparation goes straight on.
  void PreparationToPlay() {
    ASSERT_TRUE(RunUntil([&] {
      return (game->getState() == GS_PREPARATION || game->getState() == GS_PLAY) && !game->isChangeRequested();
    }));
    if (game->getState() == GS_PREPARATION) Post(GE_POWERUP_CHOSEN);
    ASSERT_TRUE(RunUntilState(GS_PLAY));
  }

  // An open tooltip is clicked away and has faded: the board and the clock have their turn.
  void CloseTooltip() {
    CItemTooltips& tooltips = CItemTooltips::getSingleton();
    if (tooltips.isShowing()) tooltips.closeCurrent();
    ASSERT_TRUE(RunUntil([&] { return tooltips.getClosing().empty(); }, 100));
  }

  // The time-up message's OK, clicked as the player does.
  void ClickMessageOk() {
    CMessageWindow& message = game->getPanel().getMessage();
    ASSERT_TRUE(RunUntil([&] { return message.isShown(); }, 10));
    const CEGUI::Rectf r = message.getOkButton()->getUnclippedOuterRect().get();
    guiSystem.Click((r.left() + r.right()) / 2.0f, (r.top() + r.bottom()) / 2.0f);
    ASSERT_FALSE(message.isShown());
  }

  // The current player as the next start reads it from "profiles.xml".
  std::unique_ptr<CSettingsManager> ReadStore() {
    auto store = std::make_unique<CSettingsManager>();
    store->loadSettings();
    return store;
  }

  static bool Apart(const CItemTooltip& tooltip, const CGameCell* cell) {
    const Quenlor::CVector3& p = cell->getPosition();
    const float half = 27.5f, w = tooltip.background->getWidth(), h = tooltip.background->getHeight();
    return p.x + half <= tooltip.position.x || p.x - half >= tooltip.position.x + w || p.y - half >= tooltip.position.y ||
           p.y + half <= tooltip.position.y - h;
  }
};

TEST_F(LevelEnd, EachLevelWonOrLostLeadsOnAndIsStored) {
  struct Row {
    const char* what;
    int level;
    Outcome outcome;
    int stateAfterClick;  // lost moves on to the same level's preparation, game over to the menu
    int storedLevel;      // the profile's level afterwards
  };
  const Row rows[] = {
      {"first, won", 0, WON, GS_MAP, 0},
      {"first, time up, a life left", 0, TIME_UP_LIFE_LEFT, GS_LOST, -1},
      {"first, time up, the last life", 0, TIME_UP_LAST_LIFE, GS_GAME_OVER, -1},
      {"middle, won", 1, WON, GS_MAP, 1},
      {"middle, time up, a life left", 1, TIME_UP_LIFE_LEFT, GS_LOST, 0},
      {"middle, time up, the last life", 1, TIME_UP_LAST_LIFE, GS_GAME_OVER, 0},
      {"second-to-last, won", 2, WON, GS_MAP, 2},
      {"second-to-last, time up, a life left", 2, TIME_UP_LIFE_LEFT, GS_LOST, 1},
      {"second-to-last, time up, the last life", 2, TIME_UP_LAST_LIFE, GS_GAME_OVER, 1},
      {"last, won", 3, WON, GS_FINAL_COMICS, -1},
      {"last, time up, a life left", 3, TIME_UP_LIFE_LEFT, GS_LOST, 2},
      {"last, time up, the last life", 3, TIME_UP_LAST_LIFE, GS_GAME_OVER, 2},
  };
  BootToMenu();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const int lives = row.outcome == TIME_UP_LAST_LIFE ? 0 : 3;
    ASSERT_NO_FATAL_FAILURE(ContinueIntoLevel(row.level, lives));
    // Some items destroyed: the level's own score, shown by the counter.
    auto* data = new EFFECT_DATA;
    data->count = 4;
    Post(GE_ITEM_DESTROYED, reinterpret_cast<std::intptr_t>(data));
    Step();
    CProfile& profile = *Profile();
    ASSERT_EQ(profile.getSlots()[0], 40);
    EXPECT_EQ(game->getPanel().getScoreCounter().getValue(), 40);

    int score = kScoreBefore, livesAfter = lives;
    if (row.outcome == WON) {
      Post(GE_CHEST_OPENED);
      ASSERT_TRUE(RunUntilState(GS_WON));
      // The level's words and the time bonus join the score.
      const float period = static_cast<float>(game->getBoard()->getLevel().getPeriod());
      score += 40 + static_cast<int>((1.0f - game->getPanel().getTimeFraction()) * period) * 10;
      ClickAfterWin();
    } else {
      ASSERT_NO_FATAL_FAILURE(RunClockOut());
      ASSERT_NO_FATAL_FAILURE(ClickMessageOk());
      livesAfter = lives > 0 ? lives - 1 : 0;
    }
    ASSERT_TRUE(RunUntil([&] { return game->getState() == row.stateAfterClick; }));
    if (row.stateAfterClick == GS_MAP) {
      EXPECT_EQ(game->getCurrentLevel(), row.level + 1);
    }
    if (row.stateAfterClick == GS_LOST) {
      ASSERT_NO_FATAL_FAILURE(PreparationToPlay());
      EXPECT_EQ(game->getCurrentLevel(), row.level);
    }
    if (row.stateAfterClick == GS_GAME_OVER) {
      ASSERT_TRUE(RunUntilState(GS_MENU));
    }
    EXPECT_EQ(profile.getLevel(), row.storedLevel);
    EXPECT_EQ(profile.getLives(), livesAfter);
    EXPECT_EQ(profile.getScore(), score);
    EXPECT_EQ(profile.getSlots()[0], 0);
    auto store = ReadStore();
    CProfile* stored = store->getProfileList()->getCurrentProfile();
    ASSERT_NE(stored, nullptr);
    EXPECT_STREQ(stored->getName(), "Anna");
    EXPECT_EQ(stored->getLevel(), row.storedLevel);
    EXPECT_EQ(stored->getLives(), livesAfter);
    EXPECT_EQ(stored->getScore(), score);
  }
}

// A life lost on time rolls the heart's digit down through 9 and 0: it stands on the strip's
// digit, not past the strip's end where nothing is drawn.
TEST_F(LevelEnd, TheHeartShowsTheLivesLeftAfterALoss) {
  BootToMenu();
  ASSERT_NO_FATAL_FAILURE(ContinueIntoLevel(1, 3));
  ASSERT_NO_FATAL_FAILURE(RunClockOut());
  ASSERT_NO_FATAL_FAILURE(ClickMessageOk());
  ASSERT_TRUE(RunUntil([&] { return game->getState() == GS_LOST; }));
  ASSERT_NO_FATAL_FAILURE(PreparationToPlay());
  CDigitCounter& lives = game->getPanel().getLivesCounter();
  EXPECT_EQ(lives.getValue(), 2);
  ASSERT_TRUE(RunUntil([&] { return !lives.isRolling(); }, 100));
  const float* rect = lives.getWheel(0)->getTextureRect();
  EXPECT_NEAR(rect[2], 0.8f, 1e-5f);  // v from the top of digit 2 to its bottom
  EXPECT_NEAR(rect[3], 0.7f, 1e-5f);
}

// The score counter rolls to word 0 of the level's words as items go, from the level's start.
TEST_F(LevelEnd, TheScoreCounterShowsTheLevelsWordZero) {
  BootToMenu();
  ASSERT_NO_FATAL_FAILURE(ContinueIntoLevel(1, 3));
  CDigitCounter& counter = game->getPanel().getScoreCounter();
  EXPECT_EQ(counter.getValue(), 0);  // the stored total is not the level's score
  for (int count : {1, 3, 2}) {
    auto* data = new EFFECT_DATA;
    data->count = count;
    Post(GE_ITEM_DESTROYED, reinterpret_cast<std::intptr_t>(data));
    Step();
    EXPECT_EQ(counter.getValue(), Profile()->getSlots()[0]);
  }
  EXPECT_EQ(counter.getValue(), 60);
}

// A settle record still queued when the player's swap starts reaches the controller while the
// pair slides: it ends the turn before it (the combo count), and the swap is judged by its own
// record as the player's: counted as a successful swap, no cascade points or fish food.
TEST_F(LevelEnd, ASettleQueuedBeforeThePlayersSwapLeavesTheSwapToItsOwnRecord) {
  BootToMenu();
  ASSERT_NO_FATAL_FAILURE(ContinueIntoLevel(1, 3));
  CGameField& board = *game->getBoard();
  ASSERT_TRUE(RunUntil([&] { return board.isIdle() && !board.isChanged(); }, 400));
  std::vector<std::pair<CGameCell*, CGameCell*>> moves;
  board.findPossibleMoves(moves);
  ASSERT_FALSE(moves.empty());
  // A cascade's count stands, its closing record still queued.
  g_comboCounter = 3;
  board.setComboMark(true);
  Profile()->clearSlots();
  game->setSuccessfulSwaps(0);
  Post(GE_BOARD_SETTLED);
  board.onMouseDown(moves.front().first->getPosition());
  board.onMouseDown(moves.front().second->getPosition());
  ASSERT_NE(board.getSwapFirst(), nullptr);
  Release();  // the second click's release: the player swapped
  ASSERT_TRUE(game->isPlayerSwapped());
  Step();
  // The stale record judged nothing.
  EXPECT_NE(board.getSwapFirst(), nullptr);
  EXPECT_TRUE(game->isPlayerSwapped());
  EXPECT_EQ(g_comboCounter, 0);
  EXPECT_FALSE(board.getComboMark());
  ASSERT_TRUE(RunUntil([&] { return !game->isPlayerSwapped(); }, 100));
  EXPECT_EQ(game->getSuccessfulSwaps(), 1);
  EXPECT_GE(g_comboCounter, 1);
  const int32_t* words = Profile()->getSlots();
  EXPECT_GE(words[0], 30);
  EXPECT_EQ(words[1], 0);  // no cascade points for the player's own match
}

// A level opens with the move tooltip pointing at a move its board has, covering neither cell;
// a tooltip left open by the screen before (the mini-game's last) does not come with it.
TEST_F(LevelEnd, ALevelOpensWithARealMoveAndNoTooltipOfTheScreenBefore) {
  BootToMenu();
  CItemTooltips& tooltips = CItemTooltips::getSingleton();
  ASSERT_NO_FATAL_FAILURE(NewGameToPreparation());
  CItemTooltip* opening = tooltips.getByNumber().at(0);
  ASSERT_EQ(tooltips.getCurrent(), opening);
  ASSERT_NE(opening->cells[0], nullptr);
  ASSERT_NE(opening->cells[1], nullptr);
  std::vector<std::pair<CGameCell*, CGameCell*>> moves;
  game->getBoard()->findPossibleMoves(moves);
  EXPECT_NE(std::find(moves.begin(), moves.end(), std::make_pair(opening->cells[0], opening->cells[1])), moves.end());
  EXPECT_TRUE(Apart(*opening, opening->cells[0]));
  EXPECT_TRUE(Apart(*opening, opening->cells[1]));
  Post(GE_POWERUP_CHOSEN);
  ASSERT_TRUE(RunUntilState(GS_PLAY));
  EXPECT_EQ(tooltips.getCurrent(), opening);
  for (const CGameCell* cell : opening->cells)
    EXPECT_TRUE(cell->getSelectionSprite() && cell->getSelectionSprite()->getAlpha() > 0.0f);
  CloseTooltip();

  // The mini-game's closing tooltip is open as its screen ends; the next level starts.
  tooltips.queueByNumber(3);
  ASSERT_TRUE(tooltips.showByNumber(3));
  game->setState(GS_PREPARATION, 1.0f);
  ASSERT_TRUE(RunUntil([&] { return game->getState() == GS_PREPARATION; }));
  EXPECT_EQ(tooltips.getCurrent(), nullptr);
  ASSERT_NO_FATAL_FAILURE(PreparationToPlay());
  for (int i = 0; i < 5; ++i) Step();
  EXPECT_NE(tooltips.getCurrent(), tooltips.getByNumber().at(3));
}

}  // namespace
