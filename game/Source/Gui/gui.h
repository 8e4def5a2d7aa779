// The main menu's controller: owns the menu pictures and every window of the menu, wires the
// windows' events to its handlers, which open further windows, change the current profile,
// post GE_NEW_GAME and GE_CONTINUE_GAME, or end the main loop. Every handler answers handled
// and copes with a missing store or current profile.
#pragma once
#include <CEGUI/CEGUI.h>

#include "messagebox.h"

class CSprite;
class CMainMenuWindow;
class CWhoAreYouWindow;
class CSettingsWindow;
class CTopScoresWindow;
class CCreateUserWindow;
class CSelectGameWindow;
class CRulesWindow;
class CProfile;

class CGui {
 public:
  CGui() = default;
  virtual ~CGui();
  CGui(const CGui&) = delete;
  CGui& operator=(const CGui&) = delete;

  // Creates the windows and subscribes to them.
  void init();
  // The background and header pictures.
  void buildScreen();
  // Forgets the pictures' textures and deletes the pictures.
  void releaseSprites();
  // Closes every dialog and shows the main menu; the new-profile dialog over it while there is
  // no current profile.
  void showMainMenu();
  // The background picture.
  void render();
  // The fish, the menu's fog colour, the header and the current dialog's own drawing.
  void renderMenuScene();
  // ContinueGame only for a profile with a saved level or a level under way.
  void updateContinueButton();
  // Once the main menu stands alone on screen: a box telling the player that progress can no
  // longer be saved, or that it is saved again, for each change the player has not heard of.
  void tellSaveState();
  // The same over another screen that waits for the player (the map, the after-win screen, the
  // level's end), where no dialog stands; the menu's windows left open behind the last menu
  // close first. The box's corner at (left, top): a screen places it clear of what it shows.
  // Answers whether the box opened.
  bool tellSaveStateOverScreen(float left = CMessageBox::DEFAULT_LEFT, float top = CMessageBox::DEFAULT_TOP);
  // The save box is on screen, or about to be, and no close of it is queued.
  bool isSaveBoxWaiting() const;
  // The save box's picture, while it is the current dialog (the menu draws its dialogs itself).
  void renderSaveBox();

  bool onPlayGame(const CEGUI::EventArgs& args);
  bool onQuit(const CEGUI::EventArgs& args);
  bool onOptions(const CEGUI::EventArgs& args);
  bool onRules(const CEGUI::EventArgs& args);
  bool onHighScores(const CEGUI::EventArgs& args);
  bool onChangeProfile(const CEGUI::EventArgs& args);
  bool onProfileChosen(const CEGUI::EventArgs& args);
  bool onProfileCancelled(const CEGUI::EventArgs& args);
  bool onProfileCreated(const CEGUI::EventArgs& args);
  bool onNewGame(const CEGUI::EventArgs& args);
  bool onNewGameConfirmed(const CEGUI::EventArgs& args);
  bool onContinueGame(const CEGUI::EventArgs& args);
  bool onMainMenu(const CEGUI::EventArgs& args);
  bool onQuitConfirmed(const CEGUI::EventArgs& args);

  CSprite* getBackground() const { return background; }
  CSprite* getHeader() const { return header; }
  CMainMenuWindow* getMainMenu() const { return mainMenu; }
  CWhoAreYouWindow* getProfileChooser() const { return profileChooser; }
  CSettingsWindow* getSettings() const { return settings; }
  CTopScoresWindow* getTopScores() const { return topScores; }
  CMessageBox* getNewGameBox() const { return newGameBox; }
  CCreateUserWindow* getNewProfile() const { return newProfile; }
  CSelectGameWindow* getSelectGame() const { return selectGame; }
  CMessageBox* getQuitBox() const { return quitBox; }
  CMessageBox* getSaveBox() const { return saveBox; }
  CRulesWindow* getRules() const { return rules; }
  int getGoOnFlag() const { return goOnToSelectGame; }

 private:
  void showCurrentProfileName();
  // Takes the store's notice and shows it in the save box, its corner at (left, top); false
  // when there is none.
  bool showSaveNotice(float left, float top);

  CSprite* background = nullptr;
  CSprite* header = nullptr;
  CMainMenuWindow* mainMenu = nullptr;
  CWhoAreYouWindow* profileChooser = nullptr;
  CSettingsWindow* settings = nullptr;
  CTopScoresWindow* topScores = nullptr;
  CMessageBox* newGameBox = nullptr;
  bool newGameConfirmed = false;
  int goOnToSelectGame = 0;
  CCreateUserWindow* newProfile = nullptr;
  CSelectGameWindow* selectGame = nullptr;
  CMessageBox* quitBox = nullptr;
  CMessageBox* saveBox = nullptr;
  CRulesWindow* rules = nullptr;
};
