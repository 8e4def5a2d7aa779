// The game controller: twelve states behind the full-screen fade, the draining of the game-event
// queue, the state entry actions with the music per state, and the level list of "game.gam".
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "Gui/afterwin.h"
#include "Gui/gamepanel.h"
#include "Gui/map.h"
#include "Gui/powerupdialog.h"
#include "comics.h"
#include "levelinfo.h"
#include "minigame.h"
#include "quenlor_renderstage.h"
#include "quenlor_root.h"
#include "staterequests.h"

class CBubbleEmitter;
class CGameField;
class CGui;
class CLoadingScreen;
class CPreSplash;
class CProfile;
class CProfileList;
class CSprite;
class CMapEffect;
namespace Quenlor {
class CFadeMeshNode;
class CNode;
}  // namespace Quenlor

// The states of the controller.
enum GameState : int {
  GS_PRESPLASH = 0,
  GS_LOADING = 1,
  GS_MAP = 2,
  GS_PLAY = 3,
  GS_MENU = 4,
  GS_PREPARATION = 5,
  GS_WON = 6,
  GS_GAME_OVER = 7,
  GS_LOST = 8,
  GS_FINAL_COMICS = 9,
  GS_MINIGAME = 10,
  GS_LEVEL_COMICS = 11,
};

// The combo counter of the resolved swaps, 0 to 7.
extern int g_comboCounter;

// The species freed by the mini-game, by its "fish" number 1 to 5.
extern const char* const MINIGAME_SPECIES_NAMES[6];

// Told at the end of every applied state change.
class IStateChangeListener {
 public:
  virtual ~IStateChangeListener() = default;
  virtual void onStateChanged() = 0;
};

class CGame : public Quenlor::IInputHandler {
 public:
  CGame();
  ~CGame() override;
  CGame(const CGame&) = delete;
  CGame& operator=(const CGame&) = delete;

  // The game's input handler (gameinput.cpp): pauses and resumes with the window's activation,
  // keeps the cursor's world position in the game services, routes mouse events by state and
  // handles the function keys. Always answers true.
  bool Handle(const Quenlor::CInputEvent& event) override;

  // One frame of the controller (the render stage's Execute).
  void frame();

  // Requests a change: applied at the fade's midpoint. Not forced, the pending state again does
  // nothing.
  void setState(int state, float seconds = 1.0f, bool force = false);
  void applyPendingState();
  void processEvents();
  // Reads "game.gam" into the level list; a current level outside the new list becomes 0.
  void loadGame();
  // The next level exists: the current level moves on and true is answered.
  bool nextLevel();
  // The panel shows word 0 of the current profile's slot words (the level's score so far) and
  // its lives.
  void updatePanelFromProfile();
  void loadMusic();
  void loadSounds();
  void loadSound(const char* name, bool streaming, int instances);

  // The start-up's hand-overs.
  void setFadeMesh(Quenlor::CFadeMeshNode* mesh) { m_requests.getFade().setFadeMesh(mesh); }
  void setMapEffect(CMapEffect* effect) { m_mapEffect = effect; }
  void setSceneRoot(Quenlor::CNode* root) { m_sceneRoot = root; }
  // Not owned; null for none.
  void setChangeListener(IStateChangeListener* listener) { m_changeListener = listener; }
  // The swaying plant: "plant_004.object" at (380, -320, 0), a hundred times its size, its whole
  // tree looping; none when the model did not load.
  void createPlant();
  Quenlor::CNode* getPlant() const { return m_plant.get(); }

  // The current profile, or null (then logged once per call site).
  CProfile* getProfile(const char* where) const;
  CLevelInfo* getCurrentLevelInfo() const;

  int getState() const { return m_requests.getState(); }
  int getPendingState() const { return m_requests.getPendingState(); }
  bool isChangeRequested() const { return m_requests.isChangeRequested(); }
  CStateRequests& getRequests() { return m_requests; }
  int getCurrentLevel() const { return m_currentLevel; }
  void setCurrentLevel(int level) { m_currentLevel = level; }
  int getLevelCounter() const { return m_levelCounter; }
  const std::vector<std::unique_ptr<CLevelInfo>>& getLevels() const { return m_levels; }
  CGameField* getBoard() const { return m_board.get(); }
  CMap& getMap() { return m_map; }
  CGui& getMenu() { return *m_menu; }
  CGamePanel& getPanel() { return m_panel; }
  CLoadingScreen* getLoadingScreen() const { return m_loadingScreen.get(); }
  CPowerupChooseDialog& getPowerupDialog() { return m_powerupDialog; }
  CAfterWinDialog& getAfterWinDialog() { return m_afterWinDialog; }
  CMiniGame& getMiniGame() { return m_miniGame; }
  CComicsScreen* getComicsScreen() const { return m_comicsScreen; }
  CPreSplash* getPreSplash() const { return m_preSplash.get(); }
  CBubbleEmitter* getBubbles() const { return m_bubbles.get(); }
  bool isMiniGameUnderWay() const { return m_miniGameUnderWay; }
  bool isTrunkAtBottom() const { return m_trunkAtBottom; }
  int getSuccessfulSwaps() const { return m_successfulSwaps; }
  void setSuccessfulSwaps(int swaps) { m_successfulSwaps = swaps; }
  bool isPlayerSwapped() const { return m_playerSwapped; }
  void setPlayerSwapped(bool swapped) { m_playerSwapped = swapped; }
  bool isTooltipCheck() const { return m_tooltipCheck; }
  void setTooltipCheck(bool check) { m_tooltipCheck = check; }
  // A message or a dialog stands over the screen: no tooltip or hint opens under it.
  bool isOverlayShown() const;
  float getIdleTime() const { return m_idleTime; }
  void setIdleTime(float seconds) { m_idleTime = seconds; }
  // The loading step tells how far the deferred jobs are.
  void setLoadingProgress(int percent);

 private:
  static CProfileList* profileList();
  // Writes "profiles.xml" when the store exists.
  static void saveStore();
  void playStateMusic(int state);
  void handleActivation(bool active);
  void handleMouseRelease();
  void handleKey(const Quenlor::CInputEvent::CKey& key);
  // The board's dump into the log, then the back buffer as "kyo_screenshot.bmp" in the user folder.
  void saveScreenshot();
  void enterState(int state);
  // One resolve's answer: the combo count, and the player's swap unless the pair was not judged.
  void onBoardSettled(bool judged, bool matched, bool combo);
  void drawMapText();
  void drawPreparationText();
  void offerFirstSightTooltips();

  bool m_flag1 = false;
  bool m_boardFrozen = false;
  bool m_flag3 = true;
  bool m_mouseDown = false;
  // The last press in play or the mini-game went to a tooltip or the GUI: its release too.
  bool m_pressTaken = false;
  // Owners, so that what the constructor made goes when a later step of it throws.
  std::unique_ptr<CGameField> m_board;
  IStateChangeListener* m_changeListener = nullptr;
  std::vector<std::unique_ptr<CLevelInfo>> m_levels;
  int m_currentLevel = 0;
  int m_levelCounter = 0;
  CStateRequests m_requests;  // state, pending state, change requested and due, fade, deferred calls
  CMap m_map;
  // Deleted in the destructor before the dialog manager goes, both while the GUI system exists.
  std::unique_ptr<CGui> m_menu;
  CGamePanel m_panel;
  std::unique_ptr<CLoadingScreen> m_loadingScreen;
  CPowerupChooseDialog m_powerupDialog;
  CAfterWinDialog m_afterWinDialog;
  CMiniGame m_miniGame;
  int m_successfulSwaps = 0;
  bool m_playerSwapped = false;
  bool m_tooltipCheck = false;
  bool m_miniGameUnderWay = true;
  CComicsScreen* m_comicsScreen = nullptr;
  std::unique_ptr<CBubbleEmitter> m_bubbles;
  std::unique_ptr<CPreSplash> m_preSplash;
  bool m_trunkAtBottom = false;
  // Set by the level-won entry, which has already moved on: a level is left to play.
  bool m_levelAhead = false;
  // The state a lost level goes on to once the player has closed the save box at its end; -1
  // while no box holds the level.
  int m_stateAfterNotice = -1;
  // The preparation offers the power-up choice; one passed through on the way to play (no
  // choice to make) shows nothing of it during its fade.
  bool m_choiceOffered = false;
  float m_idleTime = 0.0f;
  std::unique_ptr<CSprite> m_splash;
  CMapEffect* m_mapEffect = nullptr;
  Quenlor::CNode* m_sceneRoot = nullptr;
  std::unique_ptr<Quenlor::CNode> m_plant;
};

// Runs the controller's frame from the pipeline; the second instance skips it.
class CGAMERenderStage : public Quenlor::IRenderStage {
 public:
  CGAMERenderStage(CGame* game, bool skip) : m_game(game), m_skip(skip) {}
  void Execute() override {
    if (!m_skip && m_game) m_game->frame();
  }
  bool isSkipping() const { return m_skip; }

 private:
  CGame* m_game;
  bool m_skip;
};
