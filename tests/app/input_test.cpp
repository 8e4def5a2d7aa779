// The controller's input through the game harness: activation and the music, the cursor's world
// position, presses, release routing by state, the function keys and the screenshot key.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "Board/field.h"
#include "Board/tooltips.h"
#include "Business/profiles.h"
#include "Business/settings.h"
#include "Gui/dialogmanager.h"
#include "Gui/digitcounter.h"
#include "Gui/gamepanel.h"
#include "Gui/messagebox.h"
#include "Gui/messagewindow.h"
#include "Services/services.h"
#include "Services/soundmanager.h"
#include "game_harness.h"
#include "quenlor_annotation.h"
#include "quenlor_timer.h"

namespace {

using Quenlor::CInputEvent;
using Quenlor::CVector3;

CInputEvent Mouse(uint32_t action, uint32_t x = 400, uint32_t y = 300) {
  CInputEvent event;
  event.type = Quenlor::INPUT_MOUSE;
  event.mouse.x = x;
  event.mouse.y = y;
  event.mouse.action = action;
  return event;
}

CInputEvent Key(uint32_t virtualKey, bool pressed) {
  CInputEvent event;
  event.type = Quenlor::INPUT_KEY;
  event.key.virtualKey = virtualKey;
  event.key.virtualKey2 = virtualKey;
  event.key.pressed = pressed;
  return event;
}

CInputEvent Activate(bool active) {
  CInputEvent event;
  event.type = Quenlor::INPUT_ACTIVATE;
  event.activate.lParam = active ? 1u : 0u;
  event.activate.wParam = active ? 1u : 0u;
  event.activate.action = 0;
  return event;
}

enum : uint32_t { F2 = 0x71, F5 = 0x74, F6 = 0x75, F7 = 0x76, F8 = 0x77, UP = 0x26, DOWN = 0x28, ESC = 0x1B, Z = 0x5A };

class GameInput : public testsupport::GameHarness {
 protected:
  void TearDown() override {
    CItemTooltips::getSingleton().reset();
    g_bTooltipsOn = true;
    Quenlor::CTimer::Instance().SetPaused(false);
    GameHarness::TearDown();
  }

  void Send(const CInputEvent& event) { EXPECT_TRUE(game->Handle(event)); }
  // A left click: press and release at the pixel.
  void Click(uint32_t x, uint32_t y) {
    Send(Mouse(Quenlor::MOUSE_LEFT_DOWN, x, y));
    Send(Mouse(Quenlor::MOUSE_LEFT_UP, x, y));
  }

  void BootToPlay() {
    ASSERT_NO_FATAL_FAILURE(GameHarness::BootToPlay());
    // The level opens with the possible-move tooltip: closed, so the board has its turn.
    CItemTooltips& tooltips = CItemTooltips::getSingleton();
    if (RunUntil([&] { return tooltips.isShowing(); }, 100)) {
      tooltips.closeCurrent();
      ASSERT_TRUE(RunUntil([&] { return tooltips.getClosing().empty(); }, 100));
    }
    TakeSounds();
  }

  // The pixel of a cell's centre (world (x, y) is pixel (x + 400, 300 - y)).
  static void CellPixel(const CGameCell& cell, uint32_t& x, uint32_t& y) {
    const CVector3 p = cell.getPosition();
    x = static_cast<uint32_t>(p.x + 400.0f);
    y = static_cast<uint32_t>(300.0f - p.y);
  }

  // A playing track of the state's music is ramping up.
  static bool MusicRising(const std::vector<const char*>& tracks) {
    for (const char* track : tracks) {
      const CSoundManager::MusicRecord* record = CSoundManager::getSingleton().findMusic(track);
      if (record && record->targetVolume > 0.0f) return true;
    }
    return false;
  }
  static bool MusicFading(const char* track) {
    const CSoundManager::MusicRecord* record = CSoundManager::getSingleton().findMusic(track);
    return record && record->targetVolume == 0.0f && record->rampSpeed == 1.0f;
  }

  // Leaves the controller in a state without its entry actions.
  void Enter(int state) { game->getRequests().reset(state); }
};

const std::vector<const char*> kPlayTracks = {"muz var 1.ogg", "muz var 2.ogg"};

TEST_F(GameInput, CursorWorldPositionFollowsEveryMouseEvent) {
  StartGame();
  const struct {
    uint32_t action, x, y;
    CVector3 world;
  } cases[] = {
      {Quenlor::MOUSE_MOVE, 410, 280, CVector3(10.0f, 20.0f, 0.0f)},
      {Quenlor::MOUSE_LEFT_DOWN, 0, 0, CVector3(-400.0f, 300.0f, 0.0f)},
      {Quenlor::MOUSE_LEFT_UP, 800, 600, CVector3(400.0f, -300.0f, 0.0f)},
      {Quenlor::MOUSE_RIGHT_DOWN, 400, 300, CVector3(0.0f, 0.0f, 0.0f)},
  };
  for (const auto& c : cases) {
    Send(Mouse(c.action, c.x, c.y));
    const CVector3& cursor = CGameServices::getSingleton().cursorPosition;
    EXPECT_NEAR(cursor.x, c.world.x, 1e-3f) << c.x << "," << c.y;
    EXPECT_NEAR(cursor.y, c.world.y, 1e-3f) << c.x << "," << c.y;
    EXPECT_EQ(cursor.z, 0.0f);
  }
  // Keys and activation leave it; a lost device keeps the last one.
  Send(Key(F7, false));
  Send(Activate(true));
  engine.renderSystem().OnDeviceLost();
  Send(Mouse(Quenlor::MOUSE_MOVE, 410, 280));
  EXPECT_NEAR(CGameServices::getSingleton().cursorPosition.x, 0.0f, 1e-3f);
  EXPECT_NEAR(CGameServices::getSingleton().cursorPosition.y, 0.0f, 1e-3f);
}

TEST_F(GameInput, LeavingTheWindowInPlayPausesUntilThePressAfterComingBack) {
  ASSERT_NO_FATAL_FAILURE(BootToPlay());
  Quenlor::CTimer& timer = Quenlor::CTimer::Instance();
  ASSERT_TRUE(MusicRising(kPlayTracks));

  Send(Activate(false));
  EXPECT_TRUE(timer.IsPaused());
  for (const char* track : kPlayTracks) {
    if (CSoundManager::getSingleton().findMusic(track)) {
      EXPECT_TRUE(MusicFading(track)) << track;
    }
  }

  Send(Activate(true));
  EXPECT_TRUE(timer.IsPaused());
  EXPECT_FALSE(MusicRising(kPlayTracks));
  // Moving does not resume; the first press does, with the music.
  Send(Mouse(Quenlor::MOUSE_MOVE));
  EXPECT_TRUE(timer.IsPaused());
  Send(Mouse(Quenlor::MOUSE_LEFT_DOWN));
  EXPECT_FALSE(timer.IsPaused());
  EXPECT_TRUE(MusicRising(kPlayTracks));
}

TEST_F(GameInput, LeavingTheWindowElsewhereFadesTheMusicAndComingBackRestartsIt) {
  StartGame();
  ASSERT_TRUE(RunUntilState(GS_MENU));
  Quenlor::CTimer& timer = Quenlor::CTimer::Instance();
  ASSERT_TRUE(MusicRising({"muz.ogg"}));
  Send(Activate(false));
  EXPECT_FALSE(timer.IsPaused());
  EXPECT_TRUE(MusicFading("muz.ogg"));
  Send(Activate(true));
  EXPECT_TRUE(MusicRising({"muz.ogg"}));
}

TEST_F(GameInput, PressReachesTheBoardOnlyWithTimeLeftAndNoTooltip) {
  ASSERT_NO_FATAL_FAILURE(BootToPlay());
  CGameField& board = *game->getBoard();
  ASSERT_FALSE(board.getCells().empty());
  ASSERT_GT(board.getCells().size(), 30u);
  uint32_t x = 0, y = 0;

  const struct {
    const char* name;
    bool timeUp;
    bool selected;
  } cases[] = {
      {"time left", false, true},
      {"time up", true, false},
  };
  for (const auto& c : cases) {
    CGamePanel& panel = game->getPanel();
    if (c.timeUp) {
      panel.setPeriod(0.05f);
      panel.addTime(1.0f);
      for (int i = 0; i < 10 && panel.getTimeFraction() != 1.0f; ++i) {
        Frame();
        panel.updateClock();
      }
    }
    ASSERT_EQ(panel.getTimeFraction() == 1.0f, c.timeUp) << c.name;
    // Each case presses a cell of its own: one the board would select if the press reached it.
    CGameCell* cell = board.getCells()[c.timeUp ? 30 : 9];
    CGameCell* before = board.getSelected();
    CellPixel(*cell, x, y);
    game->setIdleTime(7.0f);
    Send(Mouse(Quenlor::MOUSE_LEFT_DOWN, x, y));
    EXPECT_EQ(board.getSelected(), c.selected ? cell : before) << c.name;
    EXPECT_EQ(game->getIdleTime(), 0.0f) << c.name;
    Send(Mouse(Quenlor::MOUSE_LEFT_UP, x, y));
  }
}

// Fast hands: a second press soon after the first and near it comes as a double click. On the
// board it is a press like any other: on the same cell it drops the selection, on the
// neighbour next to the shared edge it swaps.
TEST_F(GameInput, TheSecondPressOfADoubleClickReachesTheBoard) {
  ASSERT_NO_FATAL_FAILURE(BootToPlay());
  CGameField& board = *game->getBoard();
  ASSERT_GT(board.getCells().size(), 30u);
  for (const bool neighbour : {false, true}) {
    SCOPED_TRACE(neighbour ? "neighbour" : "same cell");
    ASSERT_TRUE(RunUntil([&] { return board.isIdle() && !board.isChanged(); }, 400));
    CGameCell* first = board.getCells()[27];
    CGameCell* second = board.getCells()[neighbour ? 28 : 27];
    uint32_t x = 0, y = 0, x2 = 0, y2 = 0;
    CellPixel(*first, x, y);
    CellPixel(*second, x2, y2);
    // Both presses a few pixels either side of the edge (or the same pixel).
    if (neighbour) {
      x = (x + x2) / 2 - 3;
      x2 = x + 6;
      y2 = y;
    }
    Click(x, y);
    ASSERT_EQ(board.getSelected(), first);
    Send(Mouse(Quenlor::MOUSE_LEFT_DOUBLECLICK, x2, y2));
    Send(Mouse(Quenlor::MOUSE_LEFT_UP, x2, y2));
    EXPECT_EQ(board.getSelected(), nullptr);
    if (neighbour) {
      EXPECT_FALSE(board.isIdle()) << "the swap is under way";
    }
  }
}

// What stands over the board takes the press on it, and the release after: a tooltip (on its close
// mark or off it, where the press only closes it), the time-up message, a dialog, any window of
// the GUI. Under a message or a dialog no tooltip and no hint opens either. A hint's text lets
// the press through.
TEST_F(GameInput, WhatStandsOverTheBoardTakesThePressAndNoTooltipOrHintOpensUnderAMessageOrDialog) {
  ASSERT_NO_FATAL_FAILURE(BootToPlay());
  CGameField& board = *game->getBoard();
  CGamePanel& panel = game->getPanel();
  CItemTooltips& tooltips = CItemTooltips::getSingleton();
  CEGUI::GUIContext& context = CEGUI::System::getSingleton().getDefaultGUIContext();
  // Nothing from the menu stays with the dialog manager: a dialog shown now stands over the panel.
  CDialogManager::getSingleton().closeAll();
  context.setRootWindow(panel.getRoot());
  CMessageBox box;
  box.create();
  box.setMode(CMessageBox::MODE_OK);
  CEGUI::Window* cover = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow", "cover-over-the-board");
  cover->setArea(CEGUI::URect(CEGUI::UDim(0, 200), CEGUI::UDim(0, 100), CEGUI::UDim(0, 600), CEGUI::UDim(0, 500)));

  CGameCell* cell = board.getCell(2, 4);
  const CVector3 shuffleHint(-318.0f, 157.0f, 0.0f);  // inside the panel's Shuffle hint area
  enum Over { NOTHING, TOOLTIP_CLOSE_MARK, TOOLTIP_OFF_IT, MESSAGE, DIALOG, WINDOW, HINT_TEXT };
  const struct {
    const char* name;
    Over over;
    bool reachesBoard;
    bool tooltipsAndHints;  // an idle tooltip and a hovered hint may open
  } cases[] = {
      {"nothing", NOTHING, true, true},
      {"a tooltip's close mark", TOOLTIP_CLOSE_MARK, false, true},
      {"a cell off the open tooltip", TOOLTIP_OFF_IT, false, true},
      {"the time-up message", MESSAGE, false, false},
      {"a dialog", DIALOG, false, false},
      {"a window of the GUI", WINDOW, false, true},
      {"a hint's text", HINT_TEXT, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tooltips.reset();
    Step();
    ASSERT_EQ(board.getSelected(), nullptr);
    ASSERT_FALSE(tooltips.isShowing());
    CVector3 press = cell->getPosition();
    switch (c.over) {
      case TOOLTIP_CLOSE_MARK:
      case TOOLTIP_OFF_IT:
        // The possible-move tooltip beside a pair on the right: it stands over the board's middle.
        tooltips.showHint(board.getCell(6, 3), board.getCell(7, 3));
        ASSERT_TRUE(tooltips.isShowing());
        press = c.over == TOOLTIP_CLOSE_MARK ? tooltips.getClosePlace(*tooltips.getCurrent())
                                             : board.getCell(0, 7)->getPosition();
        break;
      case MESSAGE: panel.getMessage().show(false); break;
      case DIALOG:
        box.show();
        ASSERT_TRUE(RunUntil([] { return CDialogManager::isDialogOnScreen(); }, 50));
        break;
      case WINDOW: panel.getRoot()->addChild(cover); break;
      case HINT_TEXT:
        cover->setMousePassThroughEnabled(true);  // as every hint's text window
        panel.getRoot()->addChild(cover);
        break;
      default: break;
    }
    CGameCell* pressed = board.hitTest(press);
    ASSERT_NE(pressed, nullptr);
    uint32_t x = 0, y = 0, nx = 0, ny = 0;
    x = static_cast<uint32_t>(press.x + 400.0f);
    y = static_cast<uint32_t>(300.0f - press.y);
    Send(Mouse(Quenlor::MOUSE_MOVE, x, y));
    Send(Mouse(Quenlor::MOUSE_LEFT_DOWN, x, y));
    EXPECT_EQ(board.getSelected(), c.reachesBoard ? pressed : nullptr);
    EXPECT_FALSE(tooltips.isShowing());
    // The release on a neighbour would swap a pair the press had picked.
    const GRID_POS at = pressed->getGridPos();
    CellPixel(*board.getCell(at.x < FIELD_SIZE - 1 ? at.x + 1 : at.x - 1, at.y), nx, ny);
    game->setPlayerSwapped(false);
    Send(Mouse(Quenlor::MOUSE_LEFT_UP, nx, ny));
    EXPECT_EQ(game->isPlayerSwapped(), c.reachesBoard);

    // Idle past the hint's time, then the mouse resting on a hint area of the panel.
    for (int i = 0; i < 40 && !board.isIdle(); ++i) Step();
    game->setIdleTime(20.5f);
    Step();
    EXPECT_EQ(tooltips.isShowing(), c.tooltipsAndHints) << "the idle hint";
    tooltips.dismiss();
    Send(Mouse(Quenlor::MOUSE_MOVE, static_cast<uint32_t>(shuffleHint.x + 400.0f),
               static_cast<uint32_t>(300.0f - shuffleHint.y)));
    for (int i = 0; i < 25; ++i) Step();
    EXPECT_EQ(panel.getShuffleHint()->getAlpha() > 0.0f, c.tooltipsAndHints) << "the panel's hint";
    EXPECT_FALSE(tooltips.isShowing());

    panel.getMessage().hide();
    CDialogManager::getSingleton().closeAll();
    context.setRootWindow(panel.getRoot());
    if (cover->getParent()) cover->getParent()->removeChild(cover);
    cover->setMousePassThroughEnabled(false);
    // A cell still picked is put down by a press on it.
    if (CGameCell* selected = board.getSelected()) {
      CellPixel(*selected, x, y);
      Click(x, y);
    }
    Send(Mouse(Quenlor::MOUSE_MOVE, 0, 0));
    for (int i = 0; i < 10; ++i) Step();
  }
  CEGUI::WindowManager::getSingleton().destroyWindow(cover);
}

TEST_F(GameInput, ReleaseInPlayGoesToTheBoardUnlessATooltipIsOpenAndAlwaysCopiesTheTooltipState) {
  ASSERT_NO_FATAL_FAILURE(BootToPlay());
  CProfile* profile = Profile();
  ASSERT_NE(profile, nullptr);
  CItemTooltips& tooltips = CItemTooltips::getSingleton();

  for (bool open : {false, true}) {
    SCOPED_TRACE(open ? "tooltip open" : "no tooltip");
    g_bTooltipsOn = true;
    if (open) {
      ASSERT_TRUE(tooltips.isShowing() || tooltips.showByNumber(0));
    } else {
      tooltips.reset();
    }
    ASSERT_EQ(tooltips.isShowing(), open);
    game->setPlayerSwapped(false);
    profile->setTooltipsData("stale");
    profile->setTooltips(1);
    g_bTooltipsOn = false;
    std::string shown;
    tooltips.getShownData(shown);
    ASSERT_FALSE(shown.empty());
    Send(Mouse(Quenlor::MOUSE_LEFT_UP));
    EXPECT_EQ(game->isPlayerSwapped(), !open);
    EXPECT_EQ(profile->getTooltipsData(), shown);
    EXPECT_EQ(profile->getTooltips(), 0);
  }
}

// A profile deleted in the chooser leaves none: the release still reaches the board.
TEST_F(GameInput, ReleaseInPlayWithoutAProfileSkipsTheTooltipCopy) {
  ASSERT_NO_FATAL_FAILURE(BootToPlay());
  CProfileList* profiles = CSettingsManager::getSingleton()->getProfileList();
  CProfile* profile = profiles->getCurrentProfile();
  profiles->setCurrentProfile(nullptr);
  log.Mark();
  Send(Mouse(Quenlor::MOUSE_LEFT_UP));
  EXPECT_TRUE(game->isPlayerSwapped());
  EXPECT_TRUE(log.Has(Quenlor::LOG_ERROR, "No current profile"));
  profiles->setCurrentProfile(profile);
}

TEST_F(GameInput, ReleaseRoutesByState) {
  StartGame();
  const int none = -1;
  const struct {
    const char* name;
    int state;
    int level;
    int requested;  // none: no change requested
  } cases[] = {
      {"map, level 0", GS_MAP, 0, GS_MINIGAME},
      {"map, level 1 without comics", GS_MAP, 1, GS_MINIGAME},
      {"map, level 14 with comics", GS_MAP, 14, GS_LEVEL_COMICS},
      {"game over", GS_GAME_OVER, 0, GS_MENU},
      {"lost", GS_LOST, 0, GS_MINIGAME},
      {"final comics without a screen", GS_FINAL_COMICS, 0, GS_MENU},
      {"level comics without a screen, level 0", GS_LEVEL_COMICS, 0, GS_MAP},
      {"level comics without a screen, level 1", GS_LEVEL_COMICS, 1, GS_MINIGAME},
      {"pre-splash", GS_PRESPLASH, 0, none},
      {"loading", GS_LOADING, 0, none},
      {"menu", GS_MENU, 0, none},
      {"mini-game", GS_MINIGAME, 0, none},
  };
  for (const auto& c : cases) {
    Enter(c.state);
    game->setCurrentLevel(c.level);
    Send(Mouse(Quenlor::MOUSE_LEFT_UP));
    if (c.requested == none) {
      EXPECT_FALSE(game->isChangeRequested()) << c.name;
    } else {
      EXPECT_TRUE(game->isChangeRequested()) << c.name;
      EXPECT_EQ(game->getPendingState(), c.requested) << c.name;
    }
  }
  // The power-up choice takes the click itself.
  Enter(GS_PREPARATION);
  TakeSounds();
  Send(Mouse(Quenlor::MOUSE_LEFT_UP));
  EXPECT_EQ(TakeSounds(), std::vector<std::string>{"Click.ogg"});
  EXPECT_FALSE(game->isChangeRequested());
}

TEST_F(GameInput, ComicsScreenTakesReleasesUntilNoPageIsLeft) {
  StartGame();
  ASSERT_TRUE(RunUntilState(GS_MENU));
  for (int level : {0, 1}) {
    SCOPED_TRACE(level);
    game->setCurrentLevel(0);  // level 0 has a comic
    game->setState(GS_LEVEL_COMICS, 1.0f);
    ASSERT_TRUE(RunUntilState(GS_LEVEL_COMICS));
    ASSERT_NE(game->getComicsScreen(), nullptr);
    game->setCurrentLevel(level);
    // One release per hidden picture reveals it; the release after the last one ends the comic.
    size_t hidden = 0;
    for (const auto* picture : game->getComicsScreen()->getPictureOrder()) hidden += picture->visible ? 0 : 1;
    ASSERT_GT(hidden, 0u);
    for (size_t i = 0; i < hidden; ++i) {
      Send(Mouse(Quenlor::MOUSE_LEFT_UP));
      ASSERT_FALSE(game->isChangeRequested()) << "release " << i;
    }
    Send(Mouse(Quenlor::MOUSE_LEFT_UP));
    EXPECT_TRUE(game->isChangeRequested());
    EXPECT_EQ(game->getPendingState(), level < 1 ? GS_MAP : GS_MINIGAME);
    ASSERT_TRUE(RunUntil([&] { return !game->isChangeRequested(); }));
  }
  // Key presses in the level's comic go to the screen.
  game->setCurrentLevel(0);
  game->setState(GS_LEVEL_COMICS, 1.0f);
  ASSERT_TRUE(RunUntilState(GS_LEVEL_COMICS));
  ASSERT_NE(game->getComicsScreen(), nullptr);
  CComicsScreen* screen = game->getComicsScreen();
  ASSERT_FALSE(screen->getPictureOrder().empty());
  Send(Key(0x31, true));
  Send(Key(0x31, false));  // key up does not count: one press, one step
  ASSERT_EQ(screen->getSelected(), screen->getPictureOrder().front());
  const float x = screen->getSelected()->sprite->getPosition().x;
  Send(Key(0x25, true));
  Send(Key(0x25, false));
  EXPECT_EQ(screen->getSelected()->sprite->getPosition().x, x - 1.0f);
}

TEST_F(GameInput, FunctionKeysOnReleaseInEveryState) {
  StartGame();
  for (int state = GS_PRESPLASH; state <= GS_LEVEL_COMICS; ++state) {
    SCOPED_TRACE("state " + std::to_string(state));
    Enter(state);
    CGamePanel& panel = game->getPanel();
    CAfterWinDialog& afterWin = game->getAfterWinDialog();
    Quenlor::CAnnotation& annotation = Quenlor::CAnnotation::Instance();
    CGameServices& services = CGameServices::getSingleton();

    // Key down does nothing for these keys.
    const bool annotations = annotation.IsEnabled();
    const int rise = afterWin.getRise();
    const float freeze = panel.getFreezeTime();
    const bool slidingIn = panel.isSlidingIn(), slidingOut = panel.isSlidingOut();
    afterWin.getCounter(4)->reset();
    for (uint32_t key : {F2, F5, F6, F7, F8, UP, DOWN, ESC}) Send(Key(key, true));
    EXPECT_EQ(panel.getFreezeTime(), freeze);
    EXPECT_EQ(panel.isSlidingIn(), slidingIn);
    EXPECT_EQ(panel.isSlidingOut(), slidingOut);
    EXPECT_EQ(afterWin.getCounter(4)->getPending(), 0);
    EXPECT_EQ(annotation.IsEnabled(), annotations);
    EXPECT_EQ(afterWin.getRise(), rise);
    EXPECT_TRUE(services.eventQueue.empty());

    Send(Key(F2, false));
    EXPECT_EQ(annotation.IsEnabled(), !annotations);
    Send(Key(F2, false));
    EXPECT_EQ(annotation.IsEnabled(), annotations);

    // F7 slides the panel in anywhere, F5 out in play only, F8 freezes the clock for 20 s.
    Send(Key(F7, false));
    EXPECT_TRUE(panel.isSlidingIn());
    EXPECT_FALSE(panel.isSlidingOut());
    Send(Key(F5, false));
    EXPECT_EQ(panel.isSlidingOut(), state == GS_PLAY);
    Send(Key(F8, false));
    EXPECT_EQ(panel.getFreezeTime(), freeze + 20.0f);
    Send(Key(F6, false));

    // Up and Down change the rise, each restarting the count-up with the demonstration's amounts.
    afterWin.setRise(4);
    for (const auto& step : {std::make_pair(UP, 5), std::make_pair(DOWN, 4), std::make_pair(DOWN, 3)}) {
      afterWin.getCounter(4)->reset();
      Send(Key(step.first, false));
      EXPECT_EQ(afterWin.getRise(), step.second);
      EXPECT_EQ(afterWin.getCounter(4)->getPending(), 5000 + 5000 + 50 + 500);
    }

    Send(Key(ESC, false));
    GAME_EVENT record;
    if (state == GS_PLAY) {
      ASSERT_TRUE(services.peekEvent(record));
      EXPECT_EQ(record.code, GE_MENU_REQUESTED);
      services.popEvent();
    }
    EXPECT_TRUE(services.eventQueue.empty());
    // The panel's slide-out of F5 posts its event on the panel's next update; drop it.
    panel.update();
    while (services.peekEvent(record)) services.popEvent();
  }
}

TEST_F(GameInput, ZInPlayDumpsTheBoardAndSavesTheBackBufferAsBmp) {
  ASSERT_NO_FATAL_FAILURE(BootToPlay());
  const std::string path = CGameServices::getSingleton().getUserDataFolder() + "/kyo_screenshot.bmp";
  std::remove(path.c_str());

  // Only key down, only in play.
  Send(Key(Z, false));
  Enter(GS_MENU);
  Send(Key(Z, true));
  EXPECT_FALSE(std::ifstream(path).good());
  Enter(GS_PLAY);

  log.Mark();
  Send(Key(Z, true));
  EXPECT_TRUE(log.Has(Quenlor::LOG_INFO, "!+ "));
  std::ifstream file(path, std::ios::binary);
  ASSERT_TRUE(file.good());
  std::stringstream bytes;
  bytes << file.rdbuf();
  const std::string bmp = bytes.str();
  ASSERT_GE(bmp.size(), 54u);
  auto u32 = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bmp[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(bmp[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(bmp[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(bmp[at + 3])) << 24;
  };
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(u32(18), 800u);
  EXPECT_EQ(u32(22), 600u);
  EXPECT_EQ(bmp.size(), 54u + 800u * 600u * 3u);
  // Overwritten each time.
  Send(Key(Z, true));
  EXPECT_EQ(log.CountContaining(Quenlor::LOG_ERROR, "Screenshot"), 0) << log.Text();
}

}  // namespace
