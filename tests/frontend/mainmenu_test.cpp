// The main menu controller: first start, the way to a new or continued game, the profile
// chooser on the way, the confirmations, and the menu's buttons and pictures.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Gui/gui.h"
#include "Gui/mainmenuwindow.h"
#include "Gui/messagebox.h"
#include "Gui/profiledialogs.h"
#include "Gui/ruleswindow.h"
#include "Gui/settingswindow.h"
#include "Gui/topscoreswindow.h"
#include "Services/guistrings.h"
#include "gui_system_fixture.h"
#include "platform/fx_format.h"
#include "quenlor_cegui.h"
#include "quenlor_root.h"

namespace {

// Pixel rectangles of the layout tables.
struct Box {
  float x, y, w, h;
};
// The main-menu boxes (play, quit, change profile) and the select-game boxes (new, continue, main
// menu) are on different screens, so kPlayGame and kNewGame may nearly overlap. kBoxOk is also the
// quit box's Yes.
constexpr Box kPlayGame{272, 184, 237, 52};
constexpr Box kQuit{295, 498, 190, 42};
constexpr Box kChangeProfile{213, 144, 378, 30};
constexpr Box kNewGame{273, 189, 237, 52};
constexpr Box kContinueGame{273, 264, 237, 52};
constexpr Box kMainMenu{273, 339, 237, 52};
constexpr Box kBoxOk{282, 449, 99, 46};
constexpr Box kBoxNo{418, 449, 99, 46};
constexpr Box kChooserOk{283, 449, 99, 46};

class MainMenuTest : public testsupport::GuiSystemFixture {
 protected:
  // Tests add profiles and set the current one before calling Start, because buildScreen, init and
  // showMainMenu run against the store as it stands then. RunDeferred lets the first screen
  // settle, and the sound log is drained so each test counts only its own clicks.
  void Start() {
    Store();
    menu = std::make_unique<CGui>();
    menu->buildScreen();
    menu->init();
    menu->showMainMenu();
    RunDeferred();
    sounds->Collect();
  }
  // The menu is destroyed first, while the GUI system the fixture set up is still alive underneath
  // it.
  void TearDown() override {
    menu.reset();
    GuiSystemFixture::TearDown();
  }
  void Click(const Box& box) { ClickBox(box.x, box.y, box.w, box.h); }
  // The centre of chooser entry i.
  void ClickEntry(size_t i, bool twice = false) {
    CEGUI::ListboxItem* item = menu->getProfileChooser()->getList()->getListboxItemFromIndex(i);
    // The y coordinate is the middle of row i below a list top of 240 + 2. With 20-pixel rows,
    // entry 1 gives 242 + 20 × 1.5 = 272. x stays at 340 for every entry.
    const float y = 240 + 2 + item->getPixelSize().d_height * (static_cast<float>(i) + 0.5f);
    if (twice)
      DoubleClick(340, y);
    else
      GuiSystemFixture::Click(340, y);
  }
  // The dialog on top; windows under it are listed by getCovered.
  CBaseWindow* Current() { return Dialogs().getCurrent(); }
  CProfile* CurrentProfile() { return Store().getProfileList()->getCurrentProfile(); }
  std::string ShownName() { return Quenlor::FromGuiString(menu->getMainMenu()->getProfileNameWindow()->getText()); }
  // The label and the change-profile button must always share the name window's visibility. A
  // mismatch fails the test, and the name's visibility is returned.
  bool NameShown() {
    CMainMenuWindow* m = menu->getMainMenu();
    const bool shown = m->getProfileNameWindow()->isVisible();
    EXPECT_EQ(m->getLabel()->isVisible(), shown);
    EXPECT_EQ(m->getChangeProfileButton()->isVisible(), shown);
    return shown;
  }
  uint32_t Fog() {
    // Starts at 0, which the tests also write before the menu runs, so MENU_FOG_COLOUR can only
    // come from the menu.
    uint32_t value = 0;
    device().GetRenderState(plat::fx::RS_FOGCOLOR, value);
    return value;
  }

  std::unique_ptr<CGui> menu;
};

TEST_F(MainMenuTest, FirstStartWithInputOnlyCreatesTheProfileAndStartsANewGame) {
  // Fog is cleared first so the check after Start proves that Start set the menu fog.
  device().SetRenderState(plat::fx::RS_FOGCOLOR, 0);
  Start();
  EXPECT_EQ(Fog(), MENU_FOG_COLOUR);
  // With no current profile, Start opens the new-profile dialog over the main menu. The profile
  // name stays hidden and Cancel is disabled, so a name is needed.
  EXPECT_EQ(Current(), menu->getNewProfile());
  EXPECT_EQ(Dialogs().getCovered().back(), menu->getMainMenu());
  EXPECT_FALSE(NameShown());
  EXPECT_TRUE(menu->getNewProfile()->getCancelButton()->isDisabled());

  Type("\xCF\xB8\xF2\xF0");  // "Пётр"
  Return();
  RunDeferred();
  EXPECT_EQ(Current(), menu->getMainMenu());
  ASSERT_NE(CurrentProfile(), nullptr);
  EXPECT_EQ(std::string(CurrentProfile()->getName()), "\xCF\xB8\xF2\xF0");
  EXPECT_TRUE(NameShown());
  EXPECT_EQ(ShownName(), "\xCF\xB8\xF2\xF0");
  // A new profile's level is -1 and it is not in a level, which matches the disabled first case of
  // the continue-button table below.
  EXPECT_TRUE(menu->getSelectGame()->getContinueButton()->isDisabled());  // level -1

  Click(kPlayGame);
  RunDeferred();
  EXPECT_EQ(Current(), menu->getSelectGame());
  Click(kNewGame);
  RunDeferred();
  EXPECT_EQ(posted, std::vector<int>{GE_NEW_GAME});
  EXPECT_EQ(sounds->CollectNames(), (std::vector<std::string>{"Click.ogg", "Click.ogg", "Click.ogg"}));

  // A separate CSettingsManager loads the saved settings and finds exactly one profile, so
  // creating it also wrote it out.
  auto reloaded = std::make_unique<CSettingsManager>();
  reloaded->loadSettings();
  ASSERT_EQ(reloaded->getProfileList()->getList().size(), 1u);
  EXPECT_EQ(std::string(reloaded->getProfileList()->getList()[0]->getName()), "\xCF\xB8\xF2\xF0");
}

// Escape on the first-start dialog leaves no current profile. PlayGame then goes to the chooser
// with the go-on flag set to 1.
TEST_F(MainMenuTest, EscapeCancelsTheFirstProfileDialogAndNoHandlerNeedsAProfile) {
  Start();
  Escape();
  RunDeferred();
  EXPECT_EQ(Current(), menu->getMainMenu());
  // PlayGame: the chooser; a double click on the new-profile entry opens the new-profile
  // dialog and chooses nothing.
  Click(kPlayGame);
  RunDeferred();
  EXPECT_EQ(Current(), menu->getProfileChooser());
  EXPECT_EQ(menu->getGoOnFlag(), 1);
  // A double click on entry 0 opens a CCreateUserWindow, kept as the chooser's last opened dialog.
  // It chooses no profile and posts no event.
  ClickEntry(0, true);
  RunDeferred();
  EXPECT_EQ(CurrentProfile(), nullptr);
  EXPECT_TRUE(posted.empty());
  EXPECT_EQ(dynamic_cast<CCreateUserWindow*>(Current()), menu->getProfileChooser()->getOpened().back().get());
  Escape();
  RunDeferred();
  EXPECT_EQ(Current(), menu->getProfileChooser());
  // Every handler copes with no current profile.
  for (auto handler : {&CGui::onProfileChosen, &CGui::onProfileCancelled, &CGui::onNewGame, &CGui::onNewGameConfirmed})
    (menu.get()->*handler)(CEGUI::EventArgs());
  menu->updateContinueButton();
  EXPECT_EQ(menu->getGoOnFlag(), 0);
}

TEST_F(MainMenuTest, PlayGameWithoutAProfileGoesThroughTheChooserOnce) {
  // Anna is saved with progress, so her continue button is enabled once she is chosen.
  AddProfile("Anna", 5);
  Start();
  Escape();  // the new-profile dialog (no current profile)
  RunDeferred();
  Click(kPlayGame);
  RunDeferred();
  ASSERT_EQ(Current(), menu->getProfileChooser());
  // Entry 1 is Anna; entry 0 would open the new-profile dialog.
  ClickEntry(1);
  Click(kChooserOk);
  // One midpoint: the chooser's close, then the select-game show.
  RunDeferred();
  EXPECT_EQ(Current(), menu->getSelectGame());
  // The chooser is gone by now, and only the main menu lies under select-game.
  EXPECT_EQ(Dialogs().getCovered(), std::deque<CBaseWindow*>{menu->getMainMenu()});
  EXPECT_EQ(ShownName(), "Anna");
  EXPECT_FALSE(menu->getSelectGame()->getContinueButton()->isDisabled());

  // Back to the menu; the chooser's next Ok does not go on.
  Escape();
  RunDeferred();
  EXPECT_EQ(Current(), menu->getMainMenu());
  // Reaching the chooser through change profile leaves the go-on flag unset, so confirming with
  // Return returns to a bare main menu instead of going on to select-game.
  Click(kChangeProfile);
  RunDeferred();
  ASSERT_EQ(Current(), menu->getProfileChooser());
  ClickEntry(1);
  Return();
  RunDeferred();
  EXPECT_EQ(Current(), menu->getMainMenu());
  EXPECT_TRUE(Dialogs().getCovered().empty());
}

TEST_F(MainMenuTest, ContinueButtonFollowsTheProfilesProgress) {
  struct {
    int level;
    bool inLevel;
    bool enabled;
  } cases[] = {{-1, false, false}, {2, false, true}, {-1, true, true}, {0, false, true}};
  CProfile* profile = AddProfile("Anna");
  Store().getProfileList()->setCurrentProfile(profile);
  Start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    profile->setLevel(c.level);
    profile->setInLevel(c.inLevel);
    // updateContinueButton reads the profile again each time, so each case only changes the level
    // fields.
    menu->updateContinueButton();
    EXPECT_EQ(!menu->getSelectGame()->getContinueButton()->isDisabled(), c.enabled);
  }
}

// With saved progress, Continue posts GE_CONTINUE_GAME at once, while New Game first asks in a
// box.
TEST_F(MainMenuTest, NewGameOverSavedProgressAsksFirstAndTheBoxStays) {
  CProfile* profile = AddProfile("Anna", 3);
  Store().getProfileList()->setCurrentProfile(profile);
  Start();
  EXPECT_EQ(Current(), menu->getMainMenu());
  Click(kPlayGame);
  RunDeferred();
  Click(kContinueGame);
  RunDeferred();
  EXPECT_EQ(posted, std::vector<int>{GE_CONTINUE_GAME});
  posted.clear();
  // The controller's menu state again (the screen took its one choice).
  menu->showMainMenu();
  Click(kPlayGame);
  RunDeferred();
  Click(kNewGame);
  RunDeferred();
  EXPECT_TRUE(posted.empty());
  ASSERT_EQ(Current(), menu->getNewGameBox());
  EXPECT_EQ(Quenlor::FromGuiString(menu->getNewGameBox()->getTextWindow()->getText()), "Start again?");
  Click(kBoxOk);
  RunDeferred();
  EXPECT_EQ(posted, std::vector<int>{GE_NEW_GAME});
  // Ok posts GE_NEW_GAME but the box stays current. Only the next showMainMenu closes it and
  // everything under it.
  EXPECT_EQ(Current(), menu->getNewGameBox());
  // The controller's menu state closes everything when it comes back.
  menu->showMainMenu();
  EXPECT_EQ(Current(), menu->getMainMenu());
  EXPECT_TRUE(Dialogs().getCovered().empty());
}

TEST_F(MainMenuTest, SelectGameClosesByEscapeAndByItsMainMenuButton) {
  CProfile* profile = AddProfile("Anna");
  Store().getProfileList()->setCurrentProfile(profile);
  Start();
  for (bool byKey : {true, false}) {
    SCOPED_TRACE(byKey ? "Escape" : "MainMenu");
    Click(kPlayGame);
    RunDeferred();
    ASSERT_EQ(Current(), menu->getSelectGame());
    sounds->Collect();
    if (byKey)
      Escape();
    else
      Click(kMainMenu);
    RunDeferred();
    EXPECT_EQ(Current(), menu->getMainMenu());
    // Escape leaves without a sound, while the main-menu button plays one click.
    EXPECT_EQ(sounds->CollectNames().size(), byKey ? 0u : 1u);
  }
  EXPECT_TRUE(posted.empty());
}

// Two clicks on a menu screen before the change the first asked for (it waits for the fade's
// midpoint, RunDeferred here): only the first counts, on the main menu and on the select-game
// screen; once the screen is on top again it takes a choice again.
TEST_F(MainMenuTest, TwoMenuClicksInOneFadeTakeOnlyTheFirst) {
  // These boxes are used only here: Options, High Scores and Rules on the main menu.
  constexpr Box kOptions{272, 267, 237, 52};
  constexpr Box kHighScores{272, 341, 237, 52};
  constexpr Box kRules{272, 420, 237, 52};
  CProfile* profile = AddProfile("Anna", 3);
  Store().getProfileList()->setCurrentProfile(profile);
  Start();
  struct Case {
    const char* name;
    bool fromSelectGame;
    Box first, second;
    CBaseWindow* shown;       // on top after the midpoint
    std::vector<int> posted;  // the controller's events
    size_t clicks;            // click sounds: the change-player button has none
  } cases[] = {
      {"play, high scores", false, kPlayGame, kHighScores, menu->getSelectGame(), {}, 1},
      {"play, options", false, kPlayGame, kOptions, menu->getSelectGame(), {}, 1},
      {"rules, quit", false, kRules, kQuit, menu->getRules(), {}, 1},
      {"change player, play", false, kChangeProfile, kPlayGame, menu->getProfileChooser(), {}, 0},
      {"new game, continue", true, kNewGame, kContinueGame, menu->getNewGameBox(), {}, 1},
      {"continue, main menu", true, kContinueGame, kMainMenu, menu->getSelectGame(), {GE_CONTINUE_GAME}, 1},
      {"main menu, continue", true, kMainMenu, kContinueGame, menu->getMainMenu(), {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts again from showMainMenu so the previous case's screen and its accepted
    // choice are cleared.
    menu->showMainMenu();
    if (c.fromSelectGame) {
      Click(kPlayGame);
      RunDeferred();
      ASSERT_EQ(Current(), menu->getSelectGame());
    }
    posted.clear();
    sounds->Collect();
    // Both clicks land before RunDeferred, so they fall inside one fade; only the first may change
    // the screen or post an event.
    Click(c.first);
    Click(c.second);
    RunDeferred();
    // In the "continue, main menu" case the select-game screen stays current, because continue
    // only posts GE_CONTINUE_GAME.
    EXPECT_EQ(Current(), c.shown);
    EXPECT_EQ(posted, c.posted);
    EXPECT_EQ(sounds->CollectNames().size(), c.clicks);
  }
  // The new-game box stays up until the new game's screen: a second Ok starts nothing more.
  menu->showMainMenu();
  Click(kPlayGame);
  RunDeferred();
  Click(kNewGame);
  RunDeferred();
  ASSERT_EQ(Current(), menu->getNewGameBox());
  posted.clear();
  Click(kBoxOk);
  // The second Ok lands while the box is still up, yet only one GE_NEW_GAME is posted.
  Click(kBoxOk);
  RunDeferred();
  EXPECT_EQ(posted, std::vector<int>{GE_NEW_GAME});
  // On top again, the main menu takes the next choice.
  menu->showMainMenu();
  Click(kPlayGame);
  RunDeferred();
  EXPECT_EQ(Current(), menu->getSelectGame());
  Escape();
  RunDeferred();
  ASSERT_EQ(Current(), menu->getMainMenu());
  Click(kHighScores);
  RunDeferred();
  EXPECT_EQ(Current(), menu->getTopScores());
}

TEST_F(MainMenuTest, QuitBoxYesEndsTheMainLoopAndNoKeepsItRunning) {
  CProfile* profile = AddProfile("Anna");
  Store().getProfileList()->setCurrentProfile(profile);
  Start();
  struct {
    const Box* answer;
    bool ends;
  } cases[] = {{&kBoxNo, false}, {&kBoxOk, true}};  // Yes stands where Ok does
  for (const auto& c : cases) {
    Click(kQuit);
    RunDeferred();
    ASSERT_EQ(Current(), menu->getQuitBox());
    EXPECT_EQ(Quenlor::FromGuiString(menu->getQuitBox()->getTextWindow()->getText()), "Quit?");
    Click(*c.answer);
    // The end of rendering is queued by the click itself, before any deferred work runs. Either
    // answer then returns to the main menu.
    EXPECT_EQ(Quenlor::CRoot::Instance().IsEndRenderingQueued(), c.ends);
    RunDeferred();
    EXPECT_EQ(Current(), menu->getMainMenu());
  }
}

TEST_F(MainMenuTest, ScreensPicturesAndButtonImages) {
  Start();
  // getBackground and getHeader are the menu's shared pictures; each dialog's getBackground is its
  // own.
  EXPECT_EQ(menu->getBackground()->getTextureName(), "_main_menu.jpg");
  EXPECT_EQ(menu->getHeader()->getTextureName(), "menu_header.dds");
  EXPECT_EQ(menu->getMainMenu()->getBackground()->getTextureName(), "main_menu_buttons.dds");
  EXPECT_EQ(menu->getMainMenu()->getBackground()->getPosition(), screenToSpritePosition(266, 177));
  EXPECT_EQ(menu->getSelectGame()->getBackground()->getTextureName(), "select_game_buttons.dds");
  EXPECT_EQ(menu->getProfileChooser()->getBackground()->getTextureName(), "who_are_you_bg.dds");
  EXPECT_EQ(menu->getNewProfile()->getBackground()->getTextureName(), "new_user_bg.dds");
  EXPECT_EQ(menu->getSettings()->getBackground()->getTextureName(), "options_bg.dds");
  EXPECT_EQ(menu->getTopScores()->getBackground()->getTextureName(), "high_scores_bg.dds");
  EXPECT_EQ(menu->getRules()->getBackground()->getTextureName(), "Rules.dds");

  // Every image a button names exists in "MenuTexts".
  int buttons = 0;
  // visit walks each window and all its children depth first. It counts every Image and HoverImage
  // property, each of which must start with the 10 characters "MenuTexts/" and be defined in the
  // ImageManager. The count is of properties, so 24 buttons with both give 48.
  std::function<void(CEGUI::Window*)> visit = [&](CEGUI::Window* window) {
    for (const char* property : {"Image", "HoverImage"}) {
      if (!window->isPropertyPresent(property)) continue;
      const CEGUI::String image = window->getProperty(property);
      EXPECT_EQ(image.substr(0, 10), "MenuTexts/") << image;
      EXPECT_TRUE(CEGUI::ImageManager::getSingleton().isDefined(image)) << image;
      ++buttons;
    }
    for (size_t i = 0; i < window->getChildCount(); ++i) visit(window->getChildAtIdx(i));
  };
  for (CBaseWindow* window : std::initializer_list<CBaseWindow*>{
           menu->getMainMenu(), menu->getSelectGame(), menu->getProfileChooser(), menu->getNewProfile(),
           menu->getNewGameBox(), menu->getQuitBox(), menu->getSettings(), menu->getTopScores(), menu->getRules()})
    visit(window->getRoot());
  // Menu buttons 5 + 3; on the dialogs' roots 4 (chooser) + 2 (new profile) + 2 + 2 (the boxes'
  // modes) + 3 x 2 (the shells).
  EXPECT_EQ(buttons, 2 * 24);

  // The menu scene: fog, then the current dialog's drawing.
  device().SetRenderState(plat::fx::RS_FOGCOLOR, 0);
  // renderMenuScene applies the menu fog itself, since the fog was cleared just before.
  menu->renderMenuScene();
  EXPECT_EQ(Fog(), MENU_FOG_COLOUR);
  // releaseSprites drops the menu's pictures, which leaves getBackground null.
  menu->releaseSprites();
  EXPECT_EQ(menu->getBackground(), nullptr);
}

}  // namespace
