// The controller through the game harness: the boot, a game from the menu to the map, the
// deferred calls of event 23, and the events without a profile.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <cmath>
#include <cstdio>

#include "Board/field.h"
#include "Board/tooltips.h"
#include "Business/profiles.h"
#include "Business/settings.h"
#include "Business/topscores.h"
#include "Gui/dialogmanager.h"
#include "Gui/fillbutton.h"
#include "Gui/gui.h"
#include "Gui/mainmenuwindow.h"
#include "Gui/map.h"
#include "Gui/messagebox.h"
#include "Gui/messagewindow.h"
#include "Gui/profiledialogs.h"
#include "Gui/splash.h"
#include "Services/services.h"
#include "Sprites/spritevb.h"
#include "World/food.h"
#include "game_harness.h"
#include "log_capture.h"
#include "model_writer.h"
#include "quenlor_object.h"
#include "quenlor_texturemanager.h"
#include "quenlor_timer.h"
#include "render_log.h"

namespace {

class GameFlow : public testsupport::GameHarness {
 protected:
  bool Played(const std::vector<std::string>& sounds, const std::string& name) {
    return std::find(sounds.begin(), sounds.end(), name) != sounds.end();
  }
  struct Call : IDeferredCall {
    Call(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
    void run() override { log.push_back(name); }
    std::vector<std::string>& log;
    std::string name;
  };
};

TEST_F(GameFlow, BootShowsTheLogoThreeSecondsThenLoadsThenTheMenu) {
  StartGame();
  double shown = 0.0;  // frame time while the logo counted down
  int posted = 0;
  ASSERT_TRUE(RunUntil([&] {
    if (!game->getPreSplash()->isDone()) shown += Quenlor::CTimer::Instance().GetElapsed();
    GAME_EVENT record;
    if (CGameServices::getSingleton().peekEvent(record) && record.code == GE_START_MENU) ++posted;
    return game->getState() == GS_LOADING;
  }));
  EXPECT_NEAR(shown, 3000.0, 1e-6);
  EXPECT_EQ(posted, 1);
  std::weak_ptr<plat::ITexture> splash;
  {
    const Quenlor::CTextureInstance picture = Quenlor::CTextureManager::Instance().LoadTexture(
        "splash.jpg", static_cast<unsigned>(-1), static_cast<unsigned>(-1), 1, plat::FMT_UNKNOWN);
    ASSERT_NE(picture.GetTexture(), nullptr);
    ASSERT_EQ(picture.GetTexture()->GetFrameCount(), 1u);
    splash = picture.GetTexture()->GetFrame(0);
  }
  ASSERT_TRUE(RunUntilState(GS_MENU));
  // The bar widened with every finished job.
  EXPECT_EQ(loadingProgress, (std::vector<int>{25, 50, 75, 100}));
  EXPECT_EQ(game->getLoadingScreen(), nullptr);  // deleted on the menu's first entry
  EXPECT_TRUE(splash.expired()) << "the splash's picture is let go with the loading screen";
  EXPECT_EQ(changes.size(), 3u);
  EXPECT_EQ(changes[1].state, GS_LOADING);
  EXPECT_EQ(changes[2].state, GS_MENU);
  EXPECT_TRUE(Played(TakeSounds(), "muz.ogg"));
  // The menu is shown; with no player yet the new-player dialog comes over it by a deferred call.
  CGui& menu = game->getMenu();
  CDialogManager& dialogs = CDialogManager::getSingleton();
  ASSERT_NE(menu.getMainMenu(), nullptr);
  EXPECT_NE(menu.getBackground(), nullptr);
  ASSERT_TRUE(RunUntil([&] { return dialogs.getCurrent() == menu.getNewProfile(); }, 100));
  EXPECT_EQ(dialogs.getCovered(), std::deque<CBaseWindow*>{static_cast<CBaseWindow*>(menu.getMainMenu())});
  // On screen: the overlay is the GUI's root with the dialog on it.
  EXPECT_EQ(testsupport::GuiTestSystem::Context().getRootWindow(), dialogs.getOverlay());
  EXPECT_EQ(menu.getNewProfile()->getRoot()->getParent(), dialogs.getOverlay());
}

TEST_F(GameFlow, NewGameToPlayToWonToTheMap) {
  BootToMenu();
  Post(GE_NEW_GAME);
  ASSERT_TRUE(RunUntilState(GS_LEVEL_COMICS));
  ASSERT_NE(Profile(), nullptr);
  EXPECT_STREQ(Profile()->getName(), "test");
  EXPECT_NE(SavedStore().find("name=\"test\""), std::string::npos);
  ASSERT_NE(game->getComicsScreen(), nullptr);  // level 0 opens with its set
  ClickComics();
  ASSERT_TRUE(RunUntilState(GS_MAP));
  ClickMap();
  // No mini-game for level 0: on to preparation, where the power-up is chosen.
  ASSERT_TRUE(RunUntilState(GS_PREPARATION));
  Post(GE_POWERUP_CHOSEN);
  ASSERT_TRUE(RunUntilState(GS_PLAY));
  const std::vector<int> path = [&] {
    std::vector<int> states;
    for (const auto& change : changes) states.push_back(change.state);
    return states;
  }();
  EXPECT_EQ(path, (std::vector<int>{0, 1, 4, 11, 2, 10, 5, 3}));
  // The panel slid out with time left: the level is won.
  EXPECT_LT(game->getPanel().getTimeFraction(), 1.0f);
  Post(GE_CHEST_OPENED);
  ASSERT_TRUE(RunUntilState(GS_WON, 200));
  EXPECT_EQ(game->getCurrentLevel(), 1);
  EXPECT_EQ(Profile()->getLevel(), 0);
  ClickAfterWin();
  ASSERT_TRUE(RunUntilState(GS_MAP));
  EXPECT_EQ(game->getMap().getCurrentIndex(), 0);
}

// A new game starts the profile over: its three level words cleared, and a score above 0 kept on
// the chart as a deleted profile's is, once: the stored record, and the profile at 0.
TEST_F(GameFlow, NewGameClearsTheWordsAndKeepsTheFinishedScoreOnTheChart) {
  BootToMenu();
  Post(GE_NEW_GAME);
  ASSERT_TRUE(RunUntilState(GS_LEVEL_COMICS));
  CSettingsManager& store = *CSettingsManager::getSingleton();
  const struct {
    int32_t score;
    size_t records;
  } rows[] = {{33320, 1}, {0, 1}, {500, 2}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.score);
    game->setState(GS_MENU, 1.0f);
    ASSERT_TRUE(RunUntilState(GS_MENU));
    Profile()->setScore(row.score);
    Profile()->setLevel(-1);
    int32_t* words = Profile()->getSlots();
    words[0] = 40, words[1] = 100, words[2] = 7;
    Post(GE_NEW_GAME);
    ASSERT_TRUE(RunUntilState(GS_LEVEL_COMICS));
    EXPECT_EQ(std::vector<int32_t>(words, words + 3), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(Profile()->getScore(), 0);
    ASSERT_EQ(store.getTopScores()->getRecords().size(), row.records);
    std::vector<_TOP_SCORE_VALUE> chart;
    getTopScoreList(chart);
    ASSERT_EQ(chart.size(), row.records + 1);
    EXPECT_STREQ(chart[0].name, "test");
    EXPECT_EQ(chart[0].score, 33320);
    EXPECT_EQ(chart.back().score, 0);  // the profile itself
    EXPECT_NE(SavedStore().find("<score name=\"test\" score=\"33320\""), std::string::npos);
  }
}

// Saves that fail are told once, by a box over the main menu as soon as it stands alone; saves
// that still fail tell nothing more; the first save that works again is told too.
TEST_F(GameFlow, TheMenuTellsOnceThatSavingFailsAndOnceThatItWorksAgain) {
  BootToMenu();
  Post(GE_NEW_GAME);
  ASSERT_TRUE(RunUntilState(GS_LEVEL_COMICS));
  static struct DiskFull : CStoreFileOps {
    FILE* create(const std::string&) override {
      errno = ENOSPC;
      return nullptr;
    }
  } diskFull;
  CSettingsManager& store = *CSettingsManager::getSingleton();
  store.setFileOps(&diskFull);
  store.saveSettings();
  CGui& menu = game->getMenu();
  CDialogManager& dialogs = CDialogManager::getSingleton();
  auto shown = [&](CBaseWindow* window) { return RunUntil([&] { return dialogs.getCurrent() == window; }, 100); };
  auto closeBox = [&] {
    menu.getSaveBox()->onOk(CEGUI::WindowEventArgs(menu.getSaveBox()->getRoot()));
    return shown(menu.getMainMenu());
  };
  EXPECT_FALSE(shown(menu.getSaveBox()));  // not over the comics
  game->setState(GS_MENU, 1.0f);
  ASSERT_TRUE(RunUntilState(GS_MENU));
  ASSERT_TRUE(shown(menu.getSaveBox()));
  EXPECT_EQ(menu.getSaveBox()->getTextWindow()->getText(), "Not saved");
  ASSERT_TRUE(closeBox());
  store.saveSettings();
  EXPECT_FALSE(shown(menu.getSaveBox()));
  store.setFileOps(nullptr);
  store.saveSettings();
  ASSERT_TRUE(shown(menu.getSaveBox()));
  EXPECT_EQ(menu.getSaveBox()->getTextWindow()->getText(), "Saved again");
  ASSERT_TRUE(closeBox());
  EXPECT_FALSE(shown(menu.getSaveBox()));
}

// The board's sprite sheets go with the controller: a program started again in the same process
// must not draw through the last run's materials.
TEST_F(GameFlow, TheBoardsSpriteSheetsGoWithTheController) {
  BootToPlay();
  ASSERT_GT(CSpriteVBArray::getSingleton().getCount(), 0u);
  game.reset();
  EXPECT_EQ(CSpriteVBArray::getSingleton().getCount(), 0u);
}

TEST_F(GameFlow, TimeUpLosesALifeThenGameOverReturnsToTheMenu) {
  ASSERT_NO_FATAL_FAILURE(BootToPlay());
  ASSERT_NO_FATAL_FAILURE(RunClockOut());
  Post(GE_PANEL_OUT);
  ASSERT_TRUE(RunUntil([&] { return game->getState() == GS_LOST; }));
  EXPECT_EQ(Profile()->getLives(), 2);
  ASSERT_TRUE(RunUntilState(GS_PLAY));  // level preparation goes straight on
  Profile()->setLives(0);
  ASSERT_NO_FATAL_FAILURE(RunClockOut());
  Post(GE_PANEL_OUT);
  ASSERT_TRUE(RunUntil([&] { return game->getState() == GS_GAME_OVER; }));
  ASSERT_TRUE(RunUntilState(GS_MENU));
}

// Items a cascade destroys once the time is up give no time back: the level stays lost.
TEST_F(GameFlow, ItemsDestroyedAfterTimeUpLeaveTheLevelLost) {
  ASSERT_NO_FATAL_FAILURE(BootToPlay());
  CGamePanel& panel = game->getPanel();
  ASSERT_NO_FATAL_FAILURE(RunClockOut());
  auto* data = new EFFECT_DATA;
  data->count = 3;
  Post(GE_ITEM_DESTROYED, reinterpret_cast<std::intptr_t>(data));
  ASSERT_TRUE(RunUntil([&] { return panel.getMessage().isShown(); }, 10));
  for (int i = 0; i < 5; ++i) Step();
  EXPECT_EQ(panel.getTimeFraction(), 1.0f);
  panel.getMessage().hide();
  panel.startSlideMotions();
  ASSERT_TRUE(RunUntil([&] { return game->getState() == GS_LOST || game->getState() == GS_WON; }));
  EXPECT_EQ(game->getState(), GS_LOST);
}

// Once the panel slides out the level is ending: the menu (Esc or the panel's button) would leave
// it with no way to end when continued, so the request is dropped and the level ends as it would.
TEST_F(GameFlow, NoMenuWhileThePanelSlidesOutAtTheLevelsEnd) {
  ASSERT_NO_FATAL_FAILURE(BootToPlay());
  CGamePanel& panel = game->getPanel();
  struct Case {
    const char* what;
    std::function<void()> end;
    int state;
  };
  const Case cases[] = {
      {"time up, the message's OK", [&] {
         RunClockOut();
         ASSERT_TRUE(RunUntil([&] { return panel.getMessage().isShown(); }, 10));
         panel.getMessage().hide();
         panel.startSlideMotions();
       }, GS_LOST},
      {"the chest opened", [&] {
         Post(GE_CHEST_OPENED);
         game->processEvents();
       }, GS_WON},
  };
  const size_t booted = changes.size();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(RunUntilState(GS_PLAY));
    c.end();
    Frame();
    ASSERT_TRUE(panel.isSlidingOut());
    Post(GE_MENU_REQUESTED);
    game->processEvents();
    EXPECT_FALSE(game->isChangeRequested());
    ASSERT_TRUE(RunUntil([&] { return game->getState() == c.state; }));
  }
  for (size_t i = booted; i < changes.size(); ++i) EXPECT_NE(changes[i].state, GS_MENU + 0);
}

TEST_F(GameFlow, WonLastLevelResetsTheProfileLevelAndStillEntersWon) {
  levelCount = 1;
  ASSERT_NO_FATAL_FAILURE(BootToPlay());
  Post(GE_PANEL_OUT);
  Step();
  EXPECT_EQ(Profile()->getLevel(), -1);
  ASSERT_TRUE(RunUntilState(GS_WON));
}

// A code-1 record outside play ends the draining; the records behind it wait a frame.
TEST_F(GameFlow, SettledOutsidePlayEndsTheDraining) {
  BootToMenu();
  Post(GE_BOARD_SETTLED);
  Post(GE_CHEST_AT_BOTTOM);
  game->processEvents();
  EXPECT_FALSE(game->isTrunkAtBottom());
  game->processEvents();
  EXPECT_TRUE(game->isTrunkAtBottom());
}

TEST_F(GameFlow, EventsWithoutAProfileSkipTheProfile) {
  BootToMenu();
  ASSERT_EQ(Profile(), nullptr);
  Post(GE_CONTINUE_GAME);
  auto* data = new EFFECT_DATA;
  data->count = 3;
  Post(GE_ITEM_DESTROYED, reinterpret_cast<std::intptr_t>(data));
  Post(GE_HEART_FIRED);
  ASSERT_NO_FATAL_FAILURE(RunClockOut());
  Post(GE_PANEL_OUT);
  game->processEvents();  // ASan watches the freed record and the null profile
  EXPECT_EQ(game->getPendingState(), GS_GAME_OVER);  // time up, no life to take
}

// The three deferred-call cases.
TEST_F(GameFlow, CloseThenShowInOneFrameBothRunInOrder) {
  BootToMenu();
  std::vector<std::string> log;
  Call close(log, "close"), show(log, "show");
  Post(GE_DEFERRED_CALL, reinterpret_cast<std::intptr_t>(static_cast<IDeferredCall*>(&close)));
  Post(GE_DEFERRED_CALL, reinterpret_cast<std::intptr_t>(static_cast<IDeferredCall*>(&show)));
  ASSERT_TRUE(RunUntil([&] { return log.size() == 2; }, 100));
  EXPECT_EQ(log, (std::vector<std::string>{"close", "show"}));
  EXPECT_EQ(game->getState(), GS_MENU);
}

TEST_F(GameFlow, DeferredCallDuringAChangeKeepsTheChange) {
  BootToMenu();
  std::vector<std::string> log;
  Call call(log, "call");
  game->setState(GS_MAP, 1.0f);
  Step();
  Post(GE_DEFERRED_CALL, reinterpret_cast<std::intptr_t>(static_cast<IDeferredCall*>(&call)));
  ASSERT_TRUE(RunUntilState(GS_MAP, 100));
  EXPECT_EQ(log, std::vector<std::string>{"call"});
}

TEST_F(GameFlow, ChangeRequestedAfterADeferredCallIsApplied) {
  BootToMenu();
  std::vector<std::string> log;
  Call call(log, "call");
  Post(GE_DEFERRED_CALL, reinterpret_cast<std::intptr_t>(static_cast<IDeferredCall*>(&call)));
  Step();
  game->setState(GS_MAP, 1.0f);
  ASSERT_TRUE(RunUntilState(GS_MAP, 100));
  EXPECT_EQ(log, std::vector<std::string>{"call"});
}

// The menu's own deferred calls through the controller, by input only: the chooser's Ok closes
// the chooser and shows select-game in one GUI event; both run at the same fade midpoint.
TEST_F(GameFlow, ChooserOkClosesTheChooserAndShowsSelectGameAtOneMidpoint) {
  CSettingsManager::getSingleton()->getProfileList()->addProfile("Anna");
  CSettingsManager::getSingleton()->getProfileList()->addProfile("Boris");
  BootToMenu();
  CGui& menu = game->getMenu();
  CDialogManager& dialogs = CDialogManager::getSingleton();
  testsupport::GuiTestSystem& input = guiSystem;
  auto currentIs = [&](CBaseWindow* window) {
    return RunUntil([&] { return dialogs.getCurrent() == window && dialogs.getQueuedCallCount() == 0; }, 200);
  };
  // No current player: the new-player dialog over the menu; Escape leaves it.
  ASSERT_TRUE(currentIs(menu.getNewProfile()));
  input.Escape();
  ASSERT_TRUE(currentIs(menu.getMainMenu()));
  input.Click(272 + 237 / 2, 184 + 52 / 2);  // PlayGame
  ASSERT_TRUE(currentIs(menu.getProfileChooser()));

  // Entry 0 is the new-player entry; Boris is entry 2.
  CEGUI::ListboxItem* item = menu.getProfileChooser()->getList()->getListboxItemFromIndex(2);
  ASSERT_NE(item, nullptr);
  input.Click(340, 240 + 2 + item->getPixelSize().d_height * 2.5f);
  input.Click(283 + 99 / 2, 449 + 46 / 2);  // Ok
  EXPECT_EQ(dialogs.getQueuedCallCount(), 2u);  // the close, then the show
  std::vector<CBaseWindow*> seen{dialogs.getCurrent()};
  ASSERT_TRUE(RunUntil([&] {
    if (dialogs.getCurrent() != seen.back()) seen.push_back(dialogs.getCurrent());
    return dialogs.getQueuedCallCount() == 0;
  }, 200));
  // Straight from the chooser to select-game: the menu never came back between the two calls.
  EXPECT_EQ(seen, (std::vector<CBaseWindow*>{menu.getProfileChooser(), menu.getSelectGame()}));
  EXPECT_EQ(dialogs.getCovered(), std::deque<CBaseWindow*>{static_cast<CBaseWindow*>(menu.getMainMenu())});
  ASSERT_NE(Profile(), nullptr);
  EXPECT_STREQ(Profile()->getName(), "Boris");
  EXPECT_EQ(game->getState(), GS_MENU);
}

}  // namespace

namespace {

// A trail of four markers of five points; entering the map for level 3 draws the first two
// complete at once and grows the third two dots per second.
TEST_F(GameFlow, MapForLevelThreeGrowsTheThirdSegment) {
  levelCount = 5;
  BootToMenu();
  for (int k = 0; k < 4; ++k) {
    std::vector<Quenlor::CVector3> points;
    for (int j = 0; j < 5; ++j) points.emplace_back(-300.0f + k * 150.0f + j * 25.0f, 100.0f, 0.0f);
    game->getMap().addMarker(new CMapMarker(points, k));
  }
  game->setCurrentLevel(3);
  game->setState(GS_MAP, 1.0f);
  ASSERT_TRUE(RunUntil([&] { return game->getState() == GS_MAP; }, 100));
  // Points drawn per marker in one frame, told apart by their x.
  auto pointsPerMarker = [&] {
    std::vector<int> counts(4, 0);
    for (const auto& entry : renderLog->Entries()) {
      if (entry.name == "map.jpg") continue;
      const float x = entry.translation.x + entry.width / 2.0f;
      const int marker = static_cast<int>(std::floor((x + 300.0f + 10.0f) / 150.0f));
      if (marker >= 0 && marker < 4) ++counts[static_cast<size_t>(marker)];
    }
    return counts;
  };
  std::vector<std::vector<int>> frames{pointsPerMarker()};
  for (int i = 0; i < 40; ++i) {
    Step();
    frames.push_back(pointsPerMarker());
  }
  for (const auto& counts : frames) {
    EXPECT_EQ(counts[0], 4);  // complete: every point but the last
    EXPECT_EQ(counts[1], 4);
    EXPECT_EQ(counts[3], 0);
  }
  EXPECT_EQ(frames[0][2], 1);
  EXPECT_EQ(frames[20][2] - frames[0][2], 2);  // one second later: two dots more
  EXPECT_EQ(frames[40][2], 4);
  std::printf("third segment, points drawn per frame:");
  for (const auto& counts : frames) std::printf(" %d", counts[2]);
  std::printf("\n");
}

}  // namespace

namespace {

class GameEvents : public GameFlow {
 protected:
  void PlayLevel() {
    BootToMenu();
    ASSERT_NO_FATAL_FAILURE(NewGameToPreparation());
    Post(GE_POWERUP_CHOSEN);
    ASSERT_TRUE(RunUntilState(GS_PLAY));
    // The level opened with the possible-move tooltip: closed and faded, the board has its turn.
    CItemTooltips& tooltips = CItemTooltips::getSingleton();
    EXPECT_TRUE(tooltips.isShowing());
    tooltips.closeCurrent();
    ASSERT_TRUE(RunUntil([&] { return tooltips.getClosing().empty(); }, 100));
    TakeSounds();
  }
};

TEST_F(GameEvents, PlayStateTable) {
  PlayLevel();
  struct Row {
    const char* what;
    GameEventCode code;
    std::function<void()> check;
  };
  const std::vector<Row> rows = {
      {"0 ignored", static_cast<GameEventCode>(0), [&] { EXPECT_EQ(game->getPendingState(), GS_PLAY); }},
      {"28 ignored", static_cast<GameEventCode>(28), [&] { EXPECT_EQ(game->getPendingState(), GS_PLAY); }},
      {"25 freezes the clock", GE_CLOCK_FROZEN, [&] { EXPECT_EQ(game->getPanel().getFreezeTime(), 20.0f); }},
      {"26 trunk at the bottom", GE_CHEST_AT_BOTTOM, [&] { EXPECT_TRUE(game->isTrunkAtBottom()); }},
      {"27 the winner's music", GE_LEVEL_WON, [&] { EXPECT_TRUE(Played(TakeSounds(), "Muz Winner.ogg")); }},
      {"15 reshuffles", GE_RESHUFFLE_REQUESTED, [&] { EXPECT_EQ(game->getPendingState(), GS_PLAY); }},
      {"22 resets the power-up", GE_POWERUP_USED,
       [&] {
         EXPECT_EQ(game->getPanel().getPowerupButton().getFill(), 0.0f);
         EXPECT_EQ(CGameServices::getSingleton().getArmedPowerup(), -1);
         EXPECT_TRUE(CFoodManager::getSingleton().isEnabled());
       }},
      {"13 the menu", GE_MENU_REQUESTED, [&] { EXPECT_EQ(game->getPendingState(), GS_MENU); }},
      {"4 slides the panel out", GE_CHEST_OPENED, [&] { EXPECT_TRUE(game->getPanel().isSlidingOut()); }},
      {"18 outside the mini-game: preparation", GE_FISH_FREED,
       [&] { EXPECT_EQ(game->getPendingState(), GS_PREPARATION); }},
      {"17 outside the mini-game: play", GE_POWERUP_CHOSEN, [&] { EXPECT_EQ(game->getPendingState(), GS_PLAY); }},
      {"19 without a mini-game: play", GE_PLAY_REQUESTED, [&] { EXPECT_EQ(game->getPendingState(), GS_PLAY); }},
      {"16 the map", GE_MAP_REQUESTED, [&] { EXPECT_EQ(game->getPendingState(), GS_MAP); }},
      {"24 loading", GE_START_MENU, [&] { EXPECT_EQ(game->getPendingState(), GS_LOADING); }},
  };
  game->getPanel().getPowerupButton().setFill(0.5f);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    CGameServices::getSingleton().armPowerup(2);
    Post(row.code);
    game->processEvents();
    row.check();
  }
}

TEST_F(GameEvents, PowerItemsFillTheButtonUntilFull) {
  PlayLevel();
  for (int i = 0; i < 12; ++i) Post(GE_POWER_ITEM_DESTROYED);
  game->processEvents();
  EXPECT_TRUE(game->getPanel().isPowerupFull());
  const auto sounds = TakeSounds();
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "powerup_ready.ogg"), 1);
  EXPECT_EQ(game->getPanel().getPowerupButton().getFill(), 1.0f);
  EXPECT_FALSE(CFoodManager::getSingleton().isEnabled());
  Post(GE_POWERUP_USED);
  game->processEvents();
  EXPECT_TRUE(CFoodManager::getSingleton().isEnabled());
}

TEST_F(GameEvents, DestroyedItemsScoreAndGiveTimeBack) {
  PlayLevel();
  struct Row {
    int count;
    int slot0;
    bool gaveTime;
  } rows[] = {{0, 0, false}, {3, 30, true}};
  for (const Row& row : rows) {
    Profile()->clearSlots();
    const float credit = game->getPanel().getTimeCredit();
    auto* data = new EFFECT_DATA;
    data->count = row.count;
    Post(GE_ITEM_DESTROYED, reinterpret_cast<std::intptr_t>(data));
    game->processEvents();
    EXPECT_EQ(Profile()->getSlots()[0], row.slot0);
    EXPECT_FLOAT_EQ(credit - game->getPanel().getTimeCredit(), row.gaveTime ? 3.0f : 0.0f);  // the level's bonus time
  }
  // Outside play the clock gets 5 s.
  game->setState(GS_MENU, 1.0f);
  ASSERT_TRUE(RunUntilState(GS_MENU));
  auto* data = new EFFECT_DATA;
  data->count = 1;
  const float credit = game->getPanel().getTimeCredit();
  Post(GE_ITEM_DESTROYED, reinterpret_cast<std::intptr_t>(data));
  game->processEvents();
  EXPECT_FLOAT_EQ(credit - game->getPanel().getTimeCredit(), 5.0f);
}

TEST_F(GameEvents, HeartAddsALifeUpToNine) {
  PlayLevel();
  for (int lives : {3, 9}) {
    Profile()->setLives(lives);
    Post(GE_HEART_FIRED);
    game->processEvents();
    EXPECT_EQ(Profile()->getLives(), std::min(lives + 1, 9));
  }
}

TEST_F(GameEvents, UnmatchedResolveClearsTheCombo) {
  PlayLevel();
  g_comboCounter = 3;
  game->getBoard()->setComboMark(true);
  Post(GE_BOARD_SETTLED);
  game->processEvents();
  EXPECT_EQ(g_comboCounter, 0);
  EXPECT_FALSE(game->getBoard()->getComboMark());
  for (const std::string& sound : TakeSounds()) EXPECT_EQ(sound.find("combo"), std::string::npos);
}

TEST_F(GameEvents, ContinueGoesToTheMapWithoutALevelUnderWay) {
  PlayLevel();
  game->setState(GS_MENU, 1.0f);
  ASSERT_TRUE(RunUntilState(GS_MENU));
  Post(GE_CONTINUE_GAME);
  game->processEvents();
  EXPECT_EQ(game->getPendingState(), GS_PLAY);  // a level under way, no mini-game
  Profile()->setInLevel(false);
  Post(GE_CONTINUE_GAME);
  game->processEvents();
  EXPECT_EQ(game->getPendingState(), GS_MAP);
}

}  // namespace

namespace {

// A swap made in any frame of the fade to the menu, its last included (the settle then comes
// outside play and is dropped), is resolved once continued: the board never keeps a swap that
// blocks every later press.
TEST_F(GameEvents, ASwapLeftForTheMenuIsResolvedAfterContinue) {
  PlayLevel();
  CGameField& board = *game->getBoard();
  CItemTooltips& tooltips = CItemTooltips::getSingleton();
  // Some frames in a row: between a cascade's steps the board may look idle for one.
  int restFrames = 0;
  auto atRest = [&] {
    if (tooltips.isShowing()) tooltips.closeCurrent();
    const bool rest = !tooltips.isShowing() && tooltips.getClosing().empty() && board.isIdle() &&
                      !board.isChanged() && !board.getSwapFirst();
    restFrames = rest ? restFrames + 1 : 0;
    return restFrames > 5;
  };
  for (int delay = 1; delay < 10; ++delay) {
    SCOPED_TRACE(delay);
    ASSERT_TRUE(RunUntil(atRest, 400));
    std::vector<std::pair<CGameCell*, CGameCell*>> moves;
    board.findPossibleMoves(moves);
    ASSERT_FALSE(moves.empty());
    // Esc, and the swap a few frames into the fade, while the board still takes presses.
    Post(GE_MENU_REQUESTED);
    for (int i = 0; i < delay; ++i) Step();
    ASSERT_EQ(game->getState(), GS_PLAY);
    board.onMouseDown(moves.front().first->getPosition());
    board.onMouseDown(moves.front().second->getPosition());
    ASSERT_NE(board.getSwapFirst(), nullptr);
    ASSERT_TRUE(RunUntilState(GS_MENU));
    Post(GE_CONTINUE_GAME);
    ASSERT_TRUE(RunUntilState(GS_PLAY));
  }
  ASSERT_TRUE(RunUntil(atRest, 400));
}

TEST_F(GameEvents, IdleHintAfterMoreThanTwentySecondsOfPlay) {
  PlayLevel();
  CItemTooltips& tooltips = CItemTooltips::getSingleton();
  EXPECT_LT(game->getIdleTime(), 1.0f);  // restarted by the change into play
  const float startIdle = game->getIdleTime();
  const int start = frame;
  ASSERT_TRUE(RunUntil([&] { return tooltips.isShowing(); }, 500));
  EXPECT_EQ(tooltips.getCurrent(), tooltips.getByNumber().at(0));  // the possible-move hint
  const float idle = startIdle + static_cast<float>(frame - start) * 0.05f;
  EXPECT_GT(idle, 20.0f);
  EXPECT_LT(idle, 20.1f);
  EXPECT_LT(game->getIdleTime(), 0.1f);
}

}  // namespace

namespace {

TEST_F(GameEvents, ComicsScreensAreDeletedNotDropped) {
  BootToMenu();
  Post(GE_NEW_GAME);
  ASSERT_TRUE(RunUntilState(GS_LEVEL_COMICS));
  ASSERT_NE(game->getComicsScreen(), nullptr);
  const int deleted = CComicsScreen::s_deleted;
  // Continue from the menu without a level under way drops the screen: deleted.
  game->setState(GS_MENU, 1.0f);
  ASSERT_TRUE(RunUntilState(GS_MENU));
  Profile()->setInLevel(false);
  Post(GE_CONTINUE_GAME);
  game->processEvents();
  EXPECT_EQ(game->getComicsScreen(), nullptr);
  EXPECT_EQ(CComicsScreen::s_deleted, deleted + 1);
  // A second build over an existing screen replaces it.
  CComicsScreen* screen = nullptr;
  CComicsManager::getSingleton().create(screen, 0);
  CComicsManager::getSingleton().create(screen, 14);
  EXPECT_EQ(CComicsScreen::s_deleted, deleted + 2);
  CComicsManager::getSingleton().create(screen, 3);  // no set: none
  EXPECT_EQ(screen, nullptr);
  EXPECT_EQ(CComicsScreen::s_deleted, deleted + 3);
}

TEST_F(GameEvents, CurrentLevelOutsideTheListBecomesTheFirst) {
  BootToMenu();
  Post(GE_NEW_GAME);
  ASSERT_TRUE(RunUntilState(GS_LEVEL_COMICS));
  game->setState(GS_MENU, 1.0f);
  ASSERT_TRUE(RunUntilState(GS_MENU));
  Profile()->setLevel(7);  // a stale store: past the three levels
  Profile()->setInLevel(false);
  testsupport::LogCapture capture;
  Post(GE_CONTINUE_GAME);
  game->processEvents();
  EXPECT_EQ(game->getCurrentLevel(), 0);
  EXPECT_TRUE(capture.Has(Quenlor::LOG_ERROR, "not in the level list"));
}

}  // namespace

namespace {

// The plant is made with the controller: a hundred times its model's size at (380, -320, 0).
class GamePlant : public testsupport::GameHarness {
 protected:
  void SetUp() override {
    // Earlier controllers looked the model up while it was missing: forget that answer.
    Quenlor::CObjectManager::Instance().Clear();
    GameHarness::SetUp();
  }
  void TearDown() override {
    GameHarness::TearDown();
    Quenlor::CObjectManager::Instance().Clear();
  }
};

TEST_F(GamePlant, PlantStandsAtItsPlaceScaledWhenItsModelLoads) {
  Quenlor::objectfile::ObjectRecord plant;
  plant.header = "plant";
  plant.root.name = "stem";
  modelwriter::Identity(plant.root.matrix);
  plant.root.matrix[0] = 2.0f;
  WriteData("plant_004.object", modelwriter::WriteObject(plant));
  Rescan();
  StartGame();
  Quenlor::CNode* node = game->getPlant();
  ASSERT_NE(node, nullptr);
  const Quenlor::CMatrix& m = node->GetLocalMatrix();
  EXPECT_FLOAT_EQ(m.m[0][0], 200.0f);
  EXPECT_FLOAT_EQ(m.m[1][1], 100.0f);
  EXPECT_FLOAT_EQ(m.m[2][2], 100.0f);
  EXPECT_FLOAT_EQ(m.m[3][0], 380.0f);
  EXPECT_FLOAT_EQ(m.m[3][1], -320.0f);
  EXPECT_FLOAT_EQ(m.m[3][2], 0.0f);
}

TEST_F(GamePlant, NoPlantWithoutItsModel) {
  StartGame();
  EXPECT_EQ(game->getPlant(), nullptr);
}

}  // namespace
