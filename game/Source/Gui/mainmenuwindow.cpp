/*
 * Builds the menu screens as dialogs. Each button is a CEGUI window on the dialog's root; a click
 * plays a sound and fires one of the dialog's own events, which `CGui` subscribes to. `takeChoice`
 * answers true once and false while `choiceTaken` stays set, so a double click, or a key and a
 * click together, fire one choice. The main menu also shows the current profile's name with a
 * button to change it. The select-game window closes itself on Main Menu or Escape instead of
 * firing an event.
 */
#include "mainmenuwindow.h"

#include "Services/guistrings.h"
#include "Services/services.h"
#include "Services/xmllocale.h"
#include "Sprites/sprite.h"
#include "dialogmanager.h"
#include "messagebox.h"
#include "platform/fx_format.h"
#include "quenlor_cegui.h"
#include "quenlor_d3d9rendersystem.h"

void setMenuFogColour() {
  // Does nothing while the render system has no device.
  if (plat::IDevice* device = Quenlor::CD3D9RenderSystem::Instance().GetDevice())
    device->SetRenderState(plat::fx::RS_FOGCOLOR, MENU_FOG_COLOUR);
}

CEGUI::Window* createMenuButton(float x, float y, const char* image, const char* hoverImage, bool small) {
  CEGUI::Window* button = CEGUI::WindowManager::getSingleton().createWindow(WINDOW_MAIN_MENU_BUTTON, makeWindowName());
  button->setPosition(pixelPosition(x, y));
  // Small buttons are 190 by 42 pixels, the others 237 by 52.
  button->setSize(small ? pixelSize(190, 42) : pixelSize(237, 52));
  button->setProperty("Image", CEGUI::String("MenuTexts/") + image);
  button->setProperty("HoverImage", CEGUI::String("MenuTexts/") + hoverImage);
  return button;
}

// The background sprite belongs to the window.
CMenuScreenWindow::~CMenuScreenWindow() { delete background; }

void CMenuScreenWindow::render() {
  if (background) background->updateAndDraw();
}

void CMenuScreenWindow::setBackground(const std::string& picture, float x, float y) {
  // Replacing the background deletes the previous sprite.
  delete background;
  background = new CSprite(picture, 0xFFFFFFFFu, false, false);
  background->setAnchor(0);
  // With placement 0, `(x, y)` are the screen pixels of the picture's top-left corner.
  background->setPosition(screenToSpritePosition(x, y));
}

bool CMenuScreenWindow::takeChoice() {
  if (choiceTaken) return false;
  choiceTaken = true;
  return true;
}

CEGUI::Window* CMenuScreenWindow::addMenuButton(float x, float y, const char* image, const char* hoverImage,
                                                const CEGUI::String& event, bool small) {
  CEGUI::Window* button = createMenuButton(x, y, image, hoverImage, small);
  root->addChild(button);
  // The event is registered on the window so `fireEvent` has it to fire and `CGui` can subscribe
  // to it.
  addEvent(event);
  // The lambda copies `event`, so it keeps the name after the argument is gone.
  button->subscribeEvent(CEGUI::PushButton::EventClicked, [this, event](const CEGUI::EventArgs&) {
    if (!takeChoice()) return true;
    CGameServices::getSingleton().playSound("Click.ogg", false, 1.0f);
    CEGUI::EventArgs args;
    fireEvent(event, args, "");
    return true;
  });
  return button;
}

void CMainMenuWindow::create() {
  CBaseWindow::create();
  // The slots follow the order of the events array in `getButton`; changing one order means
  // changing the other.
  buttons[0] = addMenuButton(272, 184, "mm_PlayGame_normal", "mm_PlayGame_hover", EVENT_PLAY_GAME);
  buttons[1] = addMenuButton(272, 267, "mm_Options_normal", "mm_Options_hover", EVENT_OPTIONS);
  buttons[2] = addMenuButton(272, 341, "mm_HighScores_normal", "mm_HighScores_hover", EVENT_HIGH_SCORES);
  buttons[3] = addMenuButton(272, 420, "mm_Rules_normal", "mm_Rules_hover", EVENT_RULES);
  buttons[4] = addMenuButton(295, 498, "mm_Quit_normal", "mm_Quit_hover", EVENT_QUIT, true);

  CEGUI::WindowManager& windows = CEGUI::WindowManager::getSingleton();
  label = windows.createWindow(WINDOW_RIGHT_ALIGNED_TEXT, makeWindowName());
  label->setPosition(pixelPosition(249, 117));
  label->setSize(pixelSize(172, 30));
  label->setText(Quenlor::ToGuiString(CXMLLocale::getText(10)));
  label->setFont("Stylo");
  label->setProperty("NormalTextColour", "FF6AC6FA");
  root->addChild(label);

  profileName = windows.createWindow(WINDOW_LEFT_ALIGNED_TEXT, makeWindowName());
  profileName->setPosition(pixelPosition(440, 117));
  profileName->setSize(pixelSize(222, 30));
  profileName->setFont("Stylo");
  profileName->setProperty("NormalTextColour", "FFEDF95A");
  // Names may hold brackets: show them as typed.
  profileName->setTextParsingEnabled(false);
  root->addChild(profileName);

  changeProfile = windows.createWindow(WINDOW_BUTTON, makeWindowName());
  changeProfile->setPosition(pixelPosition(213, 144));
  changeProfile->setSize(pixelSize(378, 30));
  changeProfile->setText(Quenlor::ToGuiString(CXMLLocale::getText(11)));
  changeProfile->setFont("Stylo");
  changeProfile->setProperty("NormalTextColour", "FF6ED5FC");
  changeProfile->setProperty("HoverTextColour", "FFFA0020");
  changeProfile->setProperty("PushedTextColour", "FFFA0020");
  root->addChild(changeProfile);
  addEvent(EVENT_CHANGE_PROFILE);
  // Unlike the menu buttons, this one plays no click sound.
  changeProfile->subscribeEvent(CEGUI::PushButton::EventClicked, [this](const CEGUI::EventArgs&) {
    if (!takeChoice()) return true;
    CEGUI::EventArgs args;
    fireEvent(EVENT_CHANGE_PROFILE, args, "");
    return true;
  });

  setBackground("main_menu_buttons.dds", 266, 177);
}

void CMainMenuWindow::show() {
  // Sets the menu's fog on showing, before the first frame of `renderMenuScene`.
  setMenuFogColour();
  CBaseWindow::show();
}

void CMainMenuWindow::setProfileName(const std::string& name) {
  // An empty name hides the label, the name and the change button; the old text stays in the
  // hidden window.
  const bool visible = !name.empty();
  if (visible) profileName->setText(Quenlor::ToGuiString(name));
  label->setVisible(visible);
  profileName->setVisible(visible);
  changeProfile->setVisible(visible);
}

CEGUI::Window* CMainMenuWindow::getButton(const CEGUI::String& event) const {
  // A linear search over the five menu buttons; any other event name, Change Profile included,
  // answers null.
  const CEGUI::String* events[5] = {&EVENT_PLAY_GAME, &EVENT_OPTIONS, &EVENT_HIGH_SCORES, &EVENT_RULES, &EVENT_QUIT};
  for (int i = 0; i < 5; ++i)
    if (*events[i] == event) return buttons[i];
  return nullptr;
}

void CSelectGameWindow::create() {
  CBaseWindow::create();
  newGame = addMenuButton(273, 189, "mm_NewGame_normal", "mm_NewGame_hover", EVENT_NEW_GAME);
  continueGame = addMenuButton(273, 264, "mm_ContinueGame_normal", "mm_ContinueGame_hover", EVENT_CONTINUE_GAME);
  // Made without `addMenuButton`, so its click goes to `onMainMenu`, which closes the dialog
  // instead of firing an event.
  mainMenu = createMenuButton(273, 339, "mm_MainMenu_normal", "mm_MainMenu_hover");
  root->addChild(mainMenu);
  addEvent(EVENT_MAIN_MENU);
  mainMenu->subscribeEvent(CEGUI::PushButton::EventClicked, CEGUI::Event::Subscriber(&CSelectGameWindow::onMainMenu, this));
  // Escape is caught on the window's root.
  root->subscribeEvent(CEGUI::Window::EventKeyDown, CEGUI::Event::Subscriber(&CSelectGameWindow::onKeyDown, this));
  setBackground("select_game_buttons.dds", 273, 189);
}

bool CSelectGameWindow::onMainMenu(const CEGUI::EventArgs&) {
  if (!takeChoice()) return true;
  CGameServices::getSingleton().playSound("Click.ogg", false, 1.0f);
  CDialogManager::getSingleton().closeDialog();
  return true;
}

bool CSelectGameWindow::onKeyDown(const CEGUI::EventArgs& args) {
  // The key is checked before `takeChoice`, so other keys do not use up the window's one choice.
  if (static_cast<const CEGUI::KeyEventArgs&>(args).scancode == CEGUI::Key::Escape && takeChoice())
    CDialogManager::getSingleton().closeDialog();
  return true;
}
