// The two menu screens: the main menu (five menu buttons, the current profile's name and the
// change-profile button) and the select-game window (new game, continue, back).
#pragma once
#include <string>

#include "basewindow.h"

class CSprite;

// A "Glimmerlook/MainMenuButton" at that pixel, 237 x 52 (small: 190 x 42), showing two images
// of "MenuTexts".
CEGUI::Window* createMenuButton(float x, float y, const char* image, const char* hoverImage, bool small = false);

// A menu screen takes one choice: from the first button clicked until it is on screen again,
// its buttons do nothing (the screen stays clickable while the change it asked for waits for the
// fade).
class CMenuScreenWindow : public CBaseWindow {
 public:
  ~CMenuScreenWindow() override;
  // The background picture, when there is one.
  void render() override;
  void onBecameCurrent() override { choiceTaken = false; }
  CSprite* getBackground() const { return background; }

 protected:
  void setBackground(const std::string& picture, float x, float y);
  // A menu button on root whose click plays "Click.ogg" and fires the event on this window.
  CEGUI::Window* addMenuButton(float x, float y, const char* image, const char* hoverImage,
                               const CEGUI::String& event, bool small = false);
  // False when a choice was taken already; else it is taken now.
  bool takeChoice();

  CSprite* background = nullptr;

 private:
  bool choiceTaken = false;
};

class CMainMenuWindow : public CMenuScreenWindow {
 public:
  void create() override;
  // The menu's fog colour, then shown.
  void show() override;
  // Code page 1251; empty hides the label, the name and the change-profile button.
  void setProfileName(const std::string& name);

  CEGUI::Window* getButton(const CEGUI::String& event) const;
  CEGUI::Window* getLabel() const { return label; }
  CEGUI::Window* getProfileNameWindow() const { return profileName; }
  CEGUI::Window* getChangeProfileButton() const { return changeProfile; }

 private:
  CEGUI::Window* buttons[5] = {};
  CEGUI::Window* label = nullptr;
  CEGUI::Window* profileName = nullptr;
  CEGUI::Window* changeProfile = nullptr;
};

class CSelectGameWindow : public CMenuScreenWindow {
 public:
  void create() override;
  CEGUI::Window* getNewGameButton() const { return newGame; }
  CEGUI::Window* getContinueButton() const { return continueGame; }
  CEGUI::Window* getMainMenuButton() const { return mainMenu; }

 private:
  bool onMainMenu(const CEGUI::EventArgs& args);
  bool onKeyDown(const CEGUI::EventArgs& args);

  CEGUI::Window* newGame = nullptr;
  CEGUI::Window* continueGame = nullptr;
  CEGUI::Window* mainMenu = nullptr;
};

// The fog colour of the menu scene.
constexpr unsigned MENU_FOG_COLOUR = 0xFF0B7FF2u;
void setMenuFogColour();
