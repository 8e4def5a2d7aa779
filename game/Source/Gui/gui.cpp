/*
 * Drives the main menu. `init` creates each window once and routes its events to the handlers
 * below. Those handlers open further windows, change the current profile, post new-game or
 * continue events to the game services, or ask the root to end rendering. The current profile is
 * looked up through `currentProfileList` at every use, so `showCurrentProfileName` and
 * `updateContinueButton` are called after each profile change to keep the menu in step. Save
 * notices go from `tellSaveState` or `tellSaveStateOverScreen`, which both wait for the dialog
 * manager to be idle, into `showSaveNotice`, which consumes the store's pending notice.
 * `goOnToSelectGame` and `newGameConfirmed` carry state from a window's showing to its answer.
 */
#include "gui.h"

#include "Business/settings.h"
#include "Services/guistrings.h"
#include "Services/services.h"
#include "Services/xmllocale.h"
#include "Sprites/sprite.h"
#include "World/fish.h"
#include "cursor.h"
#include "dialogmanager.h"
#include "mainmenuwindow.h"
#include "messagebox.h"
#include "profiledialogs.h"
#include "quenlor_root.h"
#include "quenlor_texturemanager.h"
#include "ruleswindow.h"
#include "settingswindow.h"
#include "topscoreswindow.h"

namespace {
// Null when there is no profile list or the list has no current profile; each caller here checks
// for that before using the result.
CProfile* currentProfile() {
  CProfileList* profiles = currentProfileList();
  return profiles ? profiles->getCurrentProfile() : nullptr;
}

// The texts of the save notices.
constexpr int kTextSaveFailing = 90;
constexpr int kTextSaveWorking = 91;

// No saved level and none under way.
bool isFresh(CProfile* profile) { return profile->getLevel() == -1 && !profile->getInLevel(); }
}  // namespace

// `releaseSprites` runs first so the pictures' textures leave the texture manager too; deleting a
// window pointer that is still null, as before `init`, does nothing.
CGui::~CGui() {
  releaseSprites();
  delete mainMenu;
  delete profileChooser;
  delete settings;
  delete topScores;
  delete newGameBox;
  delete newProfile;
  delete selectGame;
  delete quitBox;
  delete saveBox;
  delete rules;
}

// Must run before any show or handler: the handlers call the windows through their pointers
// without checking them.
void CGui::init() {
  using Sub = CEGUI::Event::Subscriber;
  mainMenu = new CMainMenuWindow;
  mainMenu->create();
  // Needs `mainMenu` created just above, since it writes the profile name into the menu's label.
  showCurrentProfileName();
  mainMenu->subscribeEvent(EVENT_PLAY_GAME, Sub(&CGui::onPlayGame, this));
  mainMenu->subscribeEvent(EVENT_QUIT, Sub(&CGui::onQuit, this));
  mainMenu->subscribeEvent(EVENT_OPTIONS, Sub(&CGui::onOptions, this));
  mainMenu->subscribeEvent(EVENT_RULES, Sub(&CGui::onRules, this));
  mainMenu->subscribeEvent(EVENT_HIGH_SCORES, Sub(&CGui::onHighScores, this));
  mainMenu->subscribeEvent(EVENT_CHANGE_PROFILE, Sub(&CGui::onChangeProfile, this));

  profileChooser = new CWhoAreYouWindow;
  profileChooser->create();
  profileChooser->subscribeEvent(EVENT_ON_OK, Sub(&CGui::onProfileChosen, this));
  profileChooser->subscribeEvent(EVENT_ON_CANCEL, Sub(&CGui::onProfileCancelled, this));

  settings = new CSettingsWindow;
  settings->create();
  topScores = new CTopScoresWindow;
  topScores->create();

  newGameBox = new CMessageBox;
  newGameBox->create();
  newGameBox->setMode(CMessageBox::MODE_OK_CANCEL);
  newGameBox->setText(CXMLLocale::getText(29));
  newGameBox->subscribeEvent(EVENT_ON_OK, Sub(&CGui::onNewGameConfirmed, this));
  // With auto-close off, the box stays up after OK, which is why `onNewGameConfirmed` ignores a
  // second OK.
  newGameBox->setAutoClose(false);

  newProfile = new CCreateUserWindow;
  newProfile->create();
  // Without Cancel, the dialog ends only through OK, which creates a profile and makes it current.
  newProfile->setCancelEnabled(false);
  newProfile->subscribeEvent(EVENT_ON_OK, Sub(&CGui::onProfileCreated, this));

  rules = new CRulesWindow;
  rules->create();

  selectGame = new CSelectGameWindow;
  selectGame->create();
  selectGame->subscribeEvent(EVENT_NEW_GAME, Sub(&CGui::onNewGame, this));
  selectGame->subscribeEvent(EVENT_CONTINUE_GAME, Sub(&CGui::onContinueGame, this));
  selectGame->subscribeEvent(EVENT_MAIN_MENU, Sub(&CGui::onMainMenu, this));

  quitBox = new CMessageBox;
  quitBox->create();
  quitBox->setMode(CMessageBox::MODE_YES_NO);
  quitBox->setText(CXMLLocale::getText(62));
  quitBox->subscribeEvent(EVENT_ON_YES, Sub(&CGui::onQuitConfirmed, this));

  saveBox = new CMessageBox;
  saveBox->create();
  // The save box gets its text on each showing, in `showSaveNotice`.
  saveBox->setMode(CMessageBox::MODE_OK);

  // `selectGame` exists by now, so Continue matches the profile loaded at start.
  updateContinueButton();
}

// Can be called again: the previous pictures are deleted before new ones are made.
void CGui::buildScreen() {
  delete background;
  delete header;
  background = new CSprite("_main_menu.jpg", 0xFFFFFFFFu, false, false);
  header = new CSprite("menu_header.dds", 0xFFFFFFFFu, false, false);
}

void CGui::releaseSprites() {
  // Loops over the two members by address so each can be reset to null in place; the null check
  // makes a second release, such as the destructor's, do nothing.
  for (CSprite** picture : {&background, &header}) {
    if (!*picture) continue;
    // The texture name is read from the sprite, so the texture goes before the sprite is deleted.
    Quenlor::CTextureManager::Instance().DeleteTexture((*picture)->getTextureName());
    delete *picture;
    *picture = nullptr;
  }
}

void CGui::showMainMenu() {
  updateContinueButton();
  // Closing every dialog first means nothing left from the previous screen stays above the menu.
  CDialogManager::getSingleton().closeAll();
  if (mainMenu) mainMenu->show();
  setDefaultMouseCursor(false);
  CProfileList* profiles = currentProfileList();
  // The new-profile dialog opens over the menu when there is no list, an empty list or no current
  // profile.
  if (newProfile && (!profiles || profiles->getList().empty() || !profiles->getCurrentProfile())) newProfile->show();
}

void CGui::render() {
  if (background) background->updateAndDraw();
}

void CGui::renderMenuScene() {
  // The fog colour is set each frame before the header and dialogs draw, so they use the menu's
  // colour whatever the device held.
  CFishManager::getSingleton().processFish();
  setMenuFogColour();
  if (header) header->updateAndDrawAt(Quenlor::CVector3(0.0f, 230.0f, 0.0f));
  CDialogManager::getSingleton().renderCurrent();
}

void CGui::updateContinueButton() {
  CProfile* profile = currentProfile();
  if (!profile || !selectGame) return;
  // Example: a profile at level -1 and not in a level is fresh, so Continue is disabled; a saved
  // level 3, or a level under way, enables it.
  selectGame->getContinueButton()->setEnabled(!isFresh(profile));
}

void CGui::tellSaveState() {
  CDialogManager& dialogs = CDialogManager::getSingleton();
  // The notice is only taken once it can show: the main menu must be the current dialog, with
  // nothing pending and no queued calls, so a notice is not consumed while hidden behind another
  // window.
  if (!mainMenu || dialogs.getCurrent() != mainMenu || dialogs.getPending() || dialogs.getQueuedCallCount() > 0) return;
  showSaveNotice(CMessageBox::DEFAULT_LEFT, CMessageBox::DEFAULT_TOP);
}

bool CGui::tellSaveStateOverScreen(float left, float top) {
  CDialogManager& dialogs = CDialogManager::getSingleton();
  // With any dialog on screen, any pending dialog or any queued call, the notice stays in the
  // store for a later try and the answer is false.
  if (CDialogManager::isDialogOnScreen() || dialogs.getPending() || dialogs.getQueuedCallCount() > 0) return false;
  CSettingsManager* store = CSettingsManager::getSingleton().get();
  // The notice is checked before `closeAll`, so the menu's windows are only closed when a box will
  // open.
  if (!store || !saveBox || !store->hasSaveNotice()) return false;
  // The menu's windows stay the dialog manager's after the menu is left, off screen; the box
  // must be the one dialog, over whatever this screen shows.
  dialogs.closeAll();
  return showSaveNotice(left, top);
}

bool CGui::showSaveNotice(float left, float top) {
  CSettingsManager* store = CSettingsManager::getSingleton().get();
  if (!store || !saveBox) return false;
  // Taking the notice consumes it, so each change is told once; `None` answers false and leaves
  // the box hidden.
  const SaveNotice notice = store->takeSaveNotice();
  if (notice == SaveNotice::None) return false;
  // `Failing` picks the failing text; any other notice picks the working one.
  saveBox->setText(CXMLLocale::getText(notice == SaveNotice::Failing ? kTextSaveFailing : kTextSaveWorking));
  saveBox->moveTo(left, top);
  saveBox->show();
  return true;
}

bool CGui::isSaveBoxWaiting() const {
  const CDialogManager& dialogs = CDialogManager::getSingleton();
  // A save box that is only pending also counts as waiting; any queued call answers false, whether
  // or not it closes the box.
  return saveBox && (dialogs.getCurrent() == saveBox || dialogs.getPending() == saveBox) &&
         dialogs.getQueuedCallCount() == 0;
}

void CGui::renderSaveBox() {
  if (saveBox && CDialogManager::getSingleton().getCurrent() == saveBox) saveBox->render();
}

void CGui::showCurrentProfileName() {
  CProfile* profile = currentProfile();
  // An empty name, when there is no profile, hides the label, the name and the change button.
  if (mainMenu) mainMenu->setProfileName(profile ? profile->getName() : "");
}

bool CGui::onPlayGame(const CEGUI::EventArgs&) {
  // With no current profile the chooser opens first, and a flag of 1 tells `onProfileChosen` to go
  // on to the select-game window once a profile is picked; cancelling clears the flag.
  if (currentProfile()) {
    selectGame->show();
  } else {
    profileChooser->show();
    goOnToSelectGame = 1;
  }
  return true;
}

bool CGui::onQuit(const CEGUI::EventArgs&) {
  quitBox->show();
  return true;
}

bool CGui::onOptions(const CEGUI::EventArgs&) {
  settings->show();
  return true;
}

bool CGui::onRules(const CEGUI::EventArgs&) {
  rules->show();
  return true;
}

bool CGui::onHighScores(const CEGUI::EventArgs&) {
  topScores->show();
  return true;
}

bool CGui::onChangeProfile(const CEGUI::EventArgs&) {
  profileChooser->show();
  return true;
}

bool CGui::onProfileChosen(const CEGUI::EventArgs&) {
  showCurrentProfileName();
  // The in-level flag is cleared before `updateContinueButton` reads it, so for the chosen profile
  // only a saved level (level not -1) enables Continue.
  if (CProfile* profile = currentProfile()) profile->setInLevel(false);
  updateContinueButton();
  // The flag is read and cleared before showing, so a later choice made through Change Profile
  // stays on the menu.
  const bool goOn = goOnToSelectGame == 1;
  goOnToSelectGame = 0;
  if (goOn && currentProfile()) selectGame->show();
  return true;
}

bool CGui::onProfileCancelled(const CEGUI::EventArgs&) {
  goOnToSelectGame = 0;
  showCurrentProfileName();
  return true;
}

bool CGui::onProfileCreated(const CEGUI::EventArgs& args) {
  // The args are cast statically to `CDialogEventArgs`; the `dynamic_cast` gives null for a dialog
  // that is not a `CNameDialog`, and then nothing changes.
  auto* dialog = dynamic_cast<CNameDialog*>(static_cast<const CDialogEventArgs&>(args).dialog);
  CSettingsManager* store = CSettingsManager::getSingleton().get();
  if (!dialog || !store) return true;
  // The new profile becomes current and the settings are saved at once, before the menu shows its
  // name.
  CProfile* profile = store->getProfileList()->addProfile(dialog->getName().c_str());
  store->getProfileList()->setCurrentProfile(profile);
  store->saveSettings();
  showCurrentProfileName();
  updateContinueButton();
  return true;
}

bool CGui::onNewGame(const CEGUI::EventArgs&) {
  CProfile* profile = currentProfile();
  if (!profile) return true;
  // A fresh profile has nothing to lose, so the game starts without asking; otherwise the box asks
  // first, and `newGameConfirmed` is reset for this showing.
  if (isFresh(profile)) {
    CGameServices::getSingleton().postEvent(GE_NEW_GAME);
  } else {
    newGameConfirmed = false;
    newGameBox->show();
  }
  return true;
}

bool CGui::onNewGameConfirmed(const CEGUI::EventArgs&) {
  // The box stays up until the new game's screen: one answer per showing.
  if (newGameConfirmed) return true;
  newGameConfirmed = true;
  CGameServices::getSingleton().postEvent(GE_NEW_GAME);
  return true;
}

bool CGui::onContinueGame(const CEGUI::EventArgs&) {
  CGameServices::getSingleton().postEvent(GE_CONTINUE_GAME);
  return true;
}

// Only marks the event handled.
bool CGui::onMainMenu(const CEGUI::EventArgs&) { return true; }

bool CGui::onQuitConfirmed(const CEGUI::EventArgs&) {
  // Yes on the quit box ends the main loop through the root.
  Quenlor::CRoot::Instance().QueueEndRendering();
  return true;
}
