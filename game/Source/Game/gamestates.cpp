// The controller's state changes: the music per state and the entry actions run behind the
// darkest frame of the fade.
#include "game.h"

#include <CEGUI/GUIContext.h>
#include <CEGUI/System.h>

#include "Board/field.h"
#include "Board/tooltips.h"
#include "Business/profiles.h"
#include "Business/settings.h"
#include "Gui/cursor.h"
#include "Gui/dialogmanager.h"
#include "Gui/gui.h"
#include "Gui/splash.h"
#include "Services/services.h"
#include "Services/soundmanager.h"
#include "Sprites/sprite.h"
#include "World/fish.h"
#include "World/food.h"
#include "World/sceneman.h"
#include "platform/fx_format.h"
#include "quenlor_d3d9rendersystem.h"
#include "quenlor_d3d9renderwindow.h"
#include "quenlor_exception.h"
#include "quenlor_random.h"
#include "quenlor_texturemanager.h"

namespace {

void playMusic(const char* track, float volume) { CSoundManager::getSingleton().playMusic(track, volume, 1.0f, false); }
void fadeOutMusic(const char* track) { CSoundManager::getSingleton().fadeOutMusic(track, 1.0f); }
// The low bit of the random value picks one of the two play tracks.
bool randomOdd() { return (Quenlor::Random() & 1) != 0; }

// The window the GUI shows (null: none), while the GUI system exists.
void setGUISheet(CEGUI::Window* sheet) {
  // Nothing happens when no GUI system exists; a null sheet leaves the context without a root
  // window.
  if (CEGUI::System* system = CEGUI::System::getSingletonPtr()) system->getDefaultGUIContext().setRootWindow(sheet);
}

// The colour reaches the renderer only while a device exists.
void setFogColour(uint32_t colour) {
  if (plat::IDevice* device = Quenlor::CD3D9RenderSystem::Instance().GetDevice())
    device->SetRenderState(plat::fx::RS_FOGCOLOR, colour);
}

}  // namespace

// This only queues the request. The change itself happens later in applyPendingState, so code
// after a setState call still runs in the old state.
void CGame::setState(int state, float seconds, bool force) { m_requests.request(state, seconds, force); }

void CGame::playStateMusic(int state) {
  // Music waits while the window is in the background.
  Quenlor::CD3D9RenderWindow* window = Quenlor::CRoot::Instance().GetRenderWindow();
  // While the window is inactive, the state's music is skipped, and nothing here plays it later.
  if (window && !window->IsActive()) return;
  switch (state) {
    case GS_MAP: playMusic("ocean_map.ogg", 1.0f); break;
    case GS_PLAY:
      // Play fades out the mini-game track, then starts one of the two play tracks at random.
      fadeOutMusic("muz_minigame.ogg");
      playMusic(randomOdd() ? "muz var 1.ogg" : "muz var 2.ogg", 1.0f);
      break;
    case GS_MENU: playMusic("muz.ogg", 1.0f); break;
    case GS_PREPARATION:
      // Preparation layers the map ambience and a play track, each at half volume.
      playMusic("ocean_map.ogg", 0.5f);
      playMusic(randomOdd() ? "muz var 1.ogg" : "muz var 2.ogg", 0.5f);
      break;
    case GS_FINAL_COMICS:
    case GS_LEVEL_COMICS: playMusic("muz intro.ogg", 1.0f); break;
    case GS_MINIGAME:
      // The mini-game fades out both possible play tracks, since either may be playing.
      fadeOutMusic("muz var 1.ogg");
      fadeOutMusic("muz var 2.ogg");
      playMusic("muz_minigame.ogg", 1.0f);
      break;
    default: break;
  }
}

// The idle time is reset on every call. The step order matters: the GUI sheet is restored and all
// music fades before enterState runs, so the new state's music is not faded. The listener hears of
// the change only once entry is done, and finish() comes last.
void CGame::applyPendingState() {
  m_idleTime = 0.0f;
  if (!m_requests.runDeferred()) return;
  CHintManager::getSingleton().selectGroup(-1);
  CSoundManager::getSingleton().stop("scratch.ogg");
  CDialogManager::getSingleton().restoreGUISheet();
  const int state = m_requests.commit();
  CGameServices::getSingleton().fadeOutAllMusic(1.0f);
  enterState(state);
  if (m_changeListener) m_changeListener->onStateChanged();
  m_requests.finish();
}

void CGame::enterState(int state) {
  CLevelInfo* level = getCurrentLevelInfo();
  // Each entry clears the pending post-notice state. Until then, processEvents refuses menu
  // requests while a save notice waits.
  m_stateAfterNotice = -1;
  switch (state) {
    case GS_MAP:
      // This stops the win jingle that GS_WON started.
      CSoundManager::getSingleton().stop("muz_WINS.ogg");
      m_trunkAtBottom = false;
      m_menu->releaseSprites();
      playStateMusic(state);
      setGUISheet(nullptr);
      m_map.setLevel(m_currentLevel);
      break;
    case GS_PLAY: {
      CGameServices& services = CGameServices::getSingleton();
      services.attractionActive = false;
      m_menu->releaseSprites();
      CProfile* profile = getProfile("entering play");
      // With exactly one power-up already shown to this profile, preparation skips the dialog, so
      // play preselects the dialog's first kind.
      if (m_board && m_board->getLevel().getPowerups() == 1 && profile && profile->getPowerupShowed())
        services.selectedPowerup = m_powerupDialog.getFirstKind();
      playStateMusic(state);
      m_panel.setPlayEnabled(true);
      m_panel.buildPowerupPictures();
      if (level) setFogColour(level->fogColor);
      CFishManager& fish = CFishManager::getSingleton();
      // The previous screen's fish go before the level's background and foreground species are
      // created.
      fish.removeAll();
      if (level) {
        fish.createSpecies(true, level->bgFishes);
        fish.createSpecies(false, level->fgFishes);
      }
      m_panel.setProfile(profile);
      // This tells GE_CONTINUE_GAME to resume into GS_PLAY rather than the mini-game.
      m_miniGameUnderWay = false;
      m_panel.show();
      setDefaultMouseCursor(m_mouseDown);
      CHintManager::getSingleton().selectGroup(1);
      break;
    }
    case GS_MENU: {
      playStateMusic(state);
      m_menu->buildScreen();
      // The splash is shown only while loading: its sprite and picture go.
      m_splash.reset();
      Quenlor::CTextureManager::Instance().DeleteTexture("splash.jpg");
      m_loadingScreen.reset();
      CFishManager& fish = CFishManager::getSingleton();
      fish.removeAll();
      // The menu shows one fish of each of the seven species.
      fish.createSpecies(true, std::vector<int>(7, 1));
      m_menu->showMainMenu();
      break;
    }
    case GS_PREPARATION: {
      m_choiceOffered = false;
      CProfile* profile = getProfile("level preparation");
      // The profile counts as in the level from here on, so a continue resumes play instead of
      // going to the map.
      if (profile) profile->setInLevel(true);
      if (!level) break;
      // A load error is rethrown with the level's file name attached.
      try {
        m_board->Load(level->file);
      } catch (const Quenlor::Exception& e) {
        Quenlor::RethrowNamingFile(level->file, e);
      }
      CSceneManager::getSingleton().reloadScene(level->scene.c_str());
      m_panel.resetLevel();
      // Word 0 is 0 here unless the mini-game before the level scored: its points count for
      // the level, so the counter shows them rather than dropping to 0 and jumping back.
      m_panel.setScore(profile ? profile->getSlots()[0] : 0);
      m_panel.setPeriod(static_cast<float>(m_board->getLevel().getPeriod()));
      m_panel.resetPowerupFill();
      m_panel.resetShuffleFill();
      m_panel.setTitle(level->name);
      const int powerups = m_board->getLevel().getPowerups();
      m_panel.setHintsEnabled(powerups > 0);
      CItemTooltips& tooltips = CItemTooltips::getSingleton();
      // A tooltip of the screen before (the mini-game's last one, or one about the last board)
      // would open over this level.
      tooltips.dismiss();
      // Empty tooltip data is skipped here too, so a new player's tooltips are not all closed.
      if (profile && !profile->getTooltipsData().empty()) tooltips.setShownData(profile->getTooltipsData());
      // The opening tooltip points at a move this board has (none when it has none).
      std::vector<std::pair<CGameCell*, CGameCell*>> moves;
      m_board->findPossibleMoves(moves);
      // The first found move supplies the two cells; with no moves, both are null.
      tooltips.showForMove(moves.empty() ? nullptr : moves.front().first, moves.empty() ? nullptr : moves.front().second);
      // Also when the choice is skipped: play takes its power-up from what this level offers.
      m_powerupDialog.setAvailableCount(powerups);
      const bool seen = profile && profile->getPowerupShowed();
      // For example, powerups 0 goes straight to play, powerups 1 already seen does too, and
      // powerups 2 always offers the dialog.
      if (powerups == 0 || (powerups == 1 && seen)) {
        setState(GS_PLAY, 1.0f);
        break;
      }
      // Marking the single power-up as shown makes the next preparation of such a level skip the
      // dialog.
      if (powerups == 1 && profile) profile->setPowerupShowed(1);
      m_choiceOffered = true;
      playStateMusic(state);
      // The dialog becomes the GUI sheet only if it has a root window.
      if (auto* sheet = static_cast<CEGUI::Window*>(m_powerupDialog.getRootWindow())) setGUISheet(sheet);
      CHintManager::getSingleton().selectGroup(0);
      m_panel.resetPowerupFill();
      break;
    }
    case GS_WON: {
      CGameServices::getSingleton().playSound("muz_WINS.ogg", false, 0.6f);
      CProfile* profile = getProfile("the won level");
      const float period = m_board ? static_cast<float>(m_board->getLevel().getPeriod()) : 0.0f;
      // The bonus is the unused part of the period, truncated, times 10. For example, period 120
      // and fraction 0.75 give (0.25 * 120) = 30, so 300.
      const int timeBonus = static_cast<int>((1.0f - m_panel.getTimeFraction()) * period) * 10;
      m_afterWinDialog.setRise(m_currentLevel);
      if (profile) {
        int32_t* words = profile->getSlots();
        words[2] += timeBonus;
        profile->setInLevel(false);
        // The dialog gets the score from before the level and the three words, and only then are
        // they added in.
        m_afterWinDialog.show(profile->getScore(), words[0], words[1], words[2]);
        profile->setScore(profile->getScore() + words[0] + words[1] + words[2]);
      } else {
        m_afterWinDialog.show(0, 0, 0, timeBonus);
      }
      // The after-win click goes by this answer: the current level has already moved on.
      m_levelAhead = nextLevel();
      if (profile) {
        // Only when a level is ahead is m_currentLevel - 1 stored; the new-game and continue
        // handlers load getLevel() + 1.
        if (m_levelAhead) profile->setLevel(m_currentLevel - 1);
        // After every level, the last one too: nothing saves the score later.
        saveStore();
        profile->clearSlots();
      }
      break;
    }
    case GS_GAME_OVER:
      // Game over passes straight on to the menu.
      setState(GS_MENU, 1.0f);
      m_levelCounter = 0;
      break;
    case GS_LOST:
      CGameServices::getSingleton().playSound("Muz Losser.ogg", false, 1.0f);
      // A lost level is played again through preparation after the defeat jingle.
      setState(GS_PREPARATION, 1.0f);
      break;
    case GS_FINAL_COMICS:
      playStateMusic(state);
      CComicsManager::getSingleton().create(m_comicsScreen, CComicsManager::FINAL_COMICS);
      break;
    case GS_MINIGAME: {
      m_menu->releaseSprites();
      // The comics screen that led here is no longer needed.
      delete m_comicsScreen;
      m_comicsScreen = nullptr;
      CFoodManager::getSingleton().reset();
      CProfile* profile = getProfile("the mini-game");
      // A mini-game resumed by continue (the profile is still in the level) keeps its board and
      // grid, and only a fresh entry rebuilds them.
      const bool underWay = profile && profile->getInLevel();
      if (!underWay) {
        m_panel.setPlayEnabled(false);
        if (level) {
          m_board->clearCells();
          m_board->buildField(level->field);
        }
        if (profile) g_bTooltipsOn = profile->getTooltips() != 0;
        m_board->reset();
        if (level && level->miniGame) {
          const CMiniGameInfo& mini = *level->miniGame;
          // The mini-game runs on a 300-second period with the clock stopped. Its species is 1 to
          // 5, as the loader checks, which keeps the title lookup in range.
          m_miniGame.setup(Quenlor::CVector3(0.0f, 0.0f, 0.0f), mini.x, mini.y, mini.fish, mini.before, mini.after);
          m_panel.setPeriod(300.0f);
          m_panel.setClockRunning(false);
          m_panel.setScore(profile ? profile->getSlots()[0] : 0);
          m_panel.setTitle(MINIGAME_SPECIES_NAMES[mini.fish]);
          CItemTooltips::getSingleton().queueByNumber(2);
          CItemTooltips::getSingleton().queueByNumber(3);
          CItemTooltips::getSingleton().showByNumber(2);
        }
      }
      // A level without a mini-game goes on to preparation without being marked as in the level.
      if (!level || !level->miniGame) {
        setState(GS_PREPARATION, 1.0f);
        break;
      }
      if (profile) profile->setInLevel(true);
      playStateMusic(state);
      m_miniGameUnderWay = true;
      m_panel.show();
      m_miniGame.start();
      CHintManager::getSingleton().selectGroup(1);
      break;
    }
    case GS_LEVEL_COMICS:
      CSoundManager::getSingleton().stop("muz_WINS.ogg");
      playStateMusic(state);
      // The comics shown are chosen by the current level number.
      CComicsManager::getSingleton().create(m_comicsScreen, m_currentLevel);
      break;
    case GS_PRESPLASH:
    case GS_LOADING: CDialogManager::getSingleton().restoreGUISheet(); break;
    default: break;
  }
}
