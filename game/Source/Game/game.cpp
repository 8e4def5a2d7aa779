#include "game.h"

#include <CEGUI/Font.h>
#include <CEGUI/FontManager.h>
#include <CEGUI/GUIContext.h>
#include <CEGUI/System.h>

#include <cmath>

#include "Business/profiles.h"
#include "Business/settings.h"
#include "animation.h"
#include "bubbles.h"
#include "cursor.h"
#include "dialogmanager.h"
#include "field.h"
#include "fish.h"
#include "food.h"
#include "gameevents.h"
#include "gui.h"
#include "hints.h"
#include "platform/fx_format.h"
#include "quenlor_cegui.h"
#include "quenlor_d3d9rendersystem.h"
#include "quenlor_d3d9renderwindow.h"
#include "quenlor_exception.h"
#include "quenlor_log.h"
#include "quenlor_object.h"
#include "quenlor_random.h"
#include "quenlor_resource.h"
#include "quenlor_texturemanager.h"
#include "quenlor_timer.h"
#include "sceneman.h"
#include "services.h"
#include "soundlists.h"
#include "soundmanager.h"
#include "splash.h"
#include "sprite.h"
#include "spritevb.h"
#include "tooltips.h"
#include "xmllocale.h"

int g_comboCounter = 0;

const char* const MINIGAME_SPECIES_NAMES[6] = {"", "Butterfly", "Emperior Angel", "Fish Surgeon", "Morish Idol",
                                               "Percula"};

namespace {

void logError(const std::string& text) { Quenlor::LogWrite(Quenlor::LOG_ERROR, text); }

CProfileList* profileList() {
  auto& settings = CSettingsManager::getSingleton();
  return settings ? settings->getProfileList() : nullptr;
}

void saveStore() {
  auto& settings = CSettingsManager::getSingleton();
  if (settings) settings->saveSettings();
}

void playMusic(const char* track, float volume) { CSoundManager::getSingleton().playMusic(track, volume, 1.0f, false); }
void fadeOutMusic(const char* track) { CSoundManager::getSingleton().fadeOutMusic(track, 1.0f); }
bool randomOdd() { return (Quenlor::Random() & 1) != 0; }

// The bridge's renderer while the GUI system exists.
Quenlor::CCEGUIRenderer* guiRenderer() {
  CEGUI::System* system = CEGUI::System::getSingletonPtr();
  return system ? dynamic_cast<Quenlor::CCEGUIRenderer*>(system->getRenderer()) : nullptr;
}

// The window the GUI shows (null: none), while the GUI system exists.
void setGUISheet(CEGUI::Window* sheet) {
  if (CEGUI::System* system = CEGUI::System::getSingletonPtr()) system->getDefaultGUIContext().setRootWindow(sheet);
}

void setFogColour(uint32_t colour) {
  if (plat::IDevice* device = Quenlor::CD3D9RenderSystem::Instance().GetDevice())
    device->SetRenderState(plat::fx::RS_FOGCOLOR, colour);
}

CEGUI::Font* guiFont(const char* name) {
  CEGUI::FontManager& fonts = CEGUI::FontManager::getSingleton();
  return fonts.isDefined(name) ? &fonts.get(name) : nullptr;
}

}  // namespace

CGame::CGame() : m_menu(std::make_unique<CGui>()), m_loadingScreen(new CLoadingScreen(Quenlor::CVector3(-512.0f, -100.0f, 0.0f))) {
  CGameServices& services = CGameServices::getSingleton();
  services.fieldOrigin = Quenlor::CVector3(0.0f, 0.0f, 0.0f);
  m_board = new CGameField(services.fieldOrigin, 33.0f, 5);
  loadGame();
  m_splash = new CSprite("splash.jpg", 0xFFFFFFFFu, false, true);
  m_requests.reset(GS_PRESPLASH);
  if (CProfileList* profiles = profileList()) {
    if (CProfile* profile = profiles->getCurrentProfile()) profile->setInLevel(false);
  }
  m_menu->init();
  createPlant();
  m_bubbles = new CBubbleEmitter;
  {
    Quenlor::CResource logo("partner_logo.png");
    logo.Acquire();
    logo.Release();
  }
  m_preSplash = new CPreSplash;
}

void CGame::createPlant() {
  Quenlor::CObjectPtr object = Quenlor::CObjectManager::Instance().GetObject("plant_004.object");
  m_plant = object->CreateInstance();
  if (!m_plant) return;
  m_plant->PlayAnimation(true, true, 1.0f);
  Quenlor::CMatrix& local = m_plant->GetLocalMatrix();
  local.SetRow(3, Quenlor::CVector3(380.0f, -320.0f, 0.0f), local.m[3][3]);
  local.Scale(100.0f, 100.0f, 100.0f);
}

CGame::~CGame() {
  delete m_bubbles;
  m_bubbles = nullptr;
  for (CLevelInfo* level : m_levels) delete level;
  m_levels.clear();
  delete m_board;
  m_board = nullptr;
  delete m_splash;
  m_splash = nullptr;
  delete m_plant;
  m_plant = nullptr;
  delete m_comicsScreen;
  m_comicsScreen = nullptr;
  delete m_preSplash;
  m_preSplash = nullptr;
  CAnimationManager::clear();
  // The sheets hold materials of this run's device: a later run in the same process would draw
  // through them after the device has gone.
  CSpriteVBArray::getSingleton().clear();
  delete m_loadingScreen;
  m_loadingScreen = nullptr;
  // The menu's windows leave the dialog manager, then the manager goes with its queued calls;
  // the GUI system itself belongs to whoever made it and outlives both.
  m_menu.reset();
  CDialogManager::destroySingleton();
}

CProfile* CGame::getProfile(const char* where) const {
  CProfileList* profiles = profileList();
  CProfile* profile = profiles ? profiles->getCurrentProfile() : nullptr;
  if (!profile) logError(std::string("No current profile: ") + where + " skips the profile");
  return profile;
}

CLevelInfo* CGame::getCurrentLevelInfo() const {
  if (m_currentLevel < 0 || static_cast<size_t>(m_currentLevel) >= m_levels.size()) return nullptr;
  return m_levels[static_cast<size_t>(m_currentLevel)];
}

void CGame::loadGame() {
  for (CLevelInfo* level : m_levels) delete level;
  m_levels.clear();
  Quenlor::CResource file("game.gam");
  file.Acquire();
  std::string_view bytes(static_cast<const char*>(file.GetData()), file.GetSize());
  parseGameDefinition(bytes, m_levels);
  file.Release();
  if (m_currentLevel < 0 || static_cast<size_t>(m_currentLevel) >= m_levels.size()) {
    logError("Current level " + std::to_string(m_currentLevel) + " is not in the level list; level 0 is used");
    m_currentLevel = 0;
  }
}

bool CGame::nextLevel() {
  if (static_cast<size_t>(m_currentLevel + 1) >= m_levels.size()) return false;
  ++m_currentLevel;
  return true;
}

void CGame::updatePanelFromProfile() {
  CProfile* profile = getProfile("the panel");
  if (!profile) return;
  m_panel.setScore(profile->getScore());
  m_panel.setLives(profile->getLives());
}

void CGame::loadSound(const char* name, bool streaming, int instances) {
  CSoundManager::getSingleton().load(name, streaming, instances);
}

void CGame::loadMusic() {
  auto& settings = CSettingsManager::getSingleton();
  if (settings) {
    CGameServices::getSingleton().musicVolume = settings->getSettings().music / 50.0f;
    CGameServices::getSingleton().effectsVolume = settings->getSettings().volume / 50.0f;
  }
  for (const SOUND_LIST_ENTRY& entry : STARTUP_MUSIC) loadSound(entry.name, entry.streaming, entry.instances);
}

void CGame::loadSounds() {
  auto& settings = CSettingsManager::getSingleton();
  if (settings) {
    CGameServices::getSingleton().musicVolume = settings->getSettings().music / 50.0f;
    CGameServices::getSingleton().effectsVolume = settings->getSettings().volume / 50.0f;
  }
  for (const SOUND_LIST_ENTRY& entry : STARTUP_EFFECTS) loadSound(entry.name, entry.streaming, entry.instances);
}

void CGame::setLoadingProgress(int percent) {
  if (m_loadingScreen) m_loadingScreen->setProgress(percent);
}

void CGame::setState(int state, float seconds, bool force) { m_requests.request(state, seconds, force); }

void CGame::playStateMusic(int state) {
  // Music waits while the window is in the background.
  Quenlor::CD3D9RenderWindow* window = Quenlor::CRoot::Instance().GetRenderWindow();
  if (window && !window->IsActive()) return;
  switch (state) {
    case GS_MAP: playMusic("ocean_map.ogg", 1.0f); break;
    case GS_PLAY:
      fadeOutMusic("muz_minigame.ogg");
      playMusic(randomOdd() ? "muz var 1.ogg" : "muz var 2.ogg", 1.0f);
      break;
    case GS_MENU: playMusic("muz.ogg", 1.0f); break;
    case GS_PREPARATION:
      playMusic("ocean_map.ogg", 0.5f);
      playMusic(randomOdd() ? "muz var 1.ogg" : "muz var 2.ogg", 0.5f);
      break;
    case GS_FINAL_COMICS:
    case GS_LEVEL_COMICS: playMusic("muz intro.ogg", 1.0f); break;
    case GS_MINIGAME:
      fadeOutMusic("muz var 1.ogg");
      fadeOutMusic("muz var 2.ogg");
      playMusic("muz_minigame.ogg", 1.0f);
      break;
    default: break;
  }
}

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
  switch (state) {
    case GS_MAP:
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
      if (m_board && m_board->getLevel().getPowerups() == 1 && profile && profile->getPowerupShowed())
        services.selectedPowerup = m_powerupDialog.getFirstKind();
      playStateMusic(state);
      m_panel.setPlayEnabled(true);
      m_panel.buildPowerupPictures();
      if (level) setFogColour(level->fogColor);
      CFishManager& fish = CFishManager::getSingleton();
      fish.removeAll();
      if (level) {
        fish.createSpecies(true, level->bgFishes);
        fish.createSpecies(false, level->fgFishes);
      }
      m_panel.setProfile(profile);
      m_miniGameUnderWay = false;
      m_panel.show();
      setDefaultMouseCursor(m_mouseDown);
      CHintManager::getSingleton().selectGroup(1);
      break;
    }
    case GS_MENU: {
      playStateMusic(state);
      m_menu->buildScreen();
      Quenlor::CTextureManager::Instance().DeleteTexture("splash.jpg");
      delete m_loadingScreen;
      m_loadingScreen = nullptr;
      CFishManager& fish = CFishManager::getSingleton();
      fish.removeAll();
      fish.createSpecies(true, std::vector<int>(7, 1));
      m_menu->showMainMenu();
      break;
    }
    case GS_PREPARATION: {
      CProfile* profile = getProfile("level preparation");
      if (profile) profile->setInLevel(true);
      if (!level) break;
      m_board->Load(level->file);
      CSceneManager::getSingleton().reloadScene(level->scene.c_str());
      m_panel.resetLevel();
      m_panel.setScore(0);
      m_panel.setPeriod(static_cast<float>(m_board->getLevel().getPeriod()));
      m_panel.resetPowerupFill();
      m_panel.resetShuffleFill();
      m_panel.setTitle(level->name);
      const int powerups = m_board->getLevel().getPowerups();
      m_panel.setHintsEnabled(powerups > 0);
      CItemTooltips& tooltips = CItemTooltips::getSingleton();
      if (profile && !profile->getTooltipsData().empty()) tooltips.setShownData(profile->getTooltipsData());
      tooltips.showByNumber(0);
      const bool seen = profile && profile->getPowerupShowed();
      if (powerups == 0 || (powerups == 1 && seen)) {
        setState(GS_PLAY, 1.0f);
        break;
      }
      if (powerups == 1 && profile) profile->setPowerupShowed(1);
      playStateMusic(state);
      m_powerupDialog.setAvailableCount(powerups);
      if (auto* sheet = static_cast<CEGUI::Window*>(m_powerupDialog.getRootWindow())) setGUISheet(sheet);
      CHintManager::getSingleton().selectGroup(0);
      m_panel.resetPowerupFill();
      break;
    }
    case GS_WON: {
      CGameServices::getSingleton().playSound("muz_WINS.ogg", false, 0.6f);
      CProfile* profile = getProfile("the won level");
      const float period = m_board ? static_cast<float>(m_board->getLevel().getPeriod()) : 0.0f;
      const int timeBonus = static_cast<int>((1.0f - m_panel.getTimeFraction()) * period) * 10;
      m_afterWinDialog.setRise(m_currentLevel);
      if (!profile) {
        m_afterWinDialog.show(0, 0, 0, timeBonus);
        nextLevel();
        break;
      }
      int32_t* words = profile->getSlots();
      words[2] += timeBonus;
      profile->setInLevel(false);
      m_afterWinDialog.show(profile->getScore(), words[0], words[1], words[2]);
      profile->setScore(profile->getScore() + words[0] + words[1] + words[2]);
      if (static_cast<size_t>(m_currentLevel) < m_levels.size() && nextLevel()) {
        profile->setLevel(m_currentLevel - 1);
        saveStore();
      }
      profile->clearSlots();
      break;
    }
    case GS_GAME_OVER:
      setState(GS_MENU, 1.0f);
      m_levelCounter = 0;
      break;
    case GS_LOST:
      CGameServices::getSingleton().playSound("Muz Losser.ogg", false, 1.0f);
      setState(GS_PREPARATION, 1.0f);
      break;
    case GS_FINAL_COMICS:
      playStateMusic(state);
      CComicsManager::getSingleton().create(m_comicsScreen, CComicsManager::FINAL_COMICS);
      break;
    case GS_MINIGAME: {
      m_menu->releaseSprites();
      delete m_comicsScreen;
      m_comicsScreen = nullptr;
      CFoodManager::getSingleton().reset();
      CProfile* profile = getProfile("the mini-game");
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
          m_miniGame.setup(Quenlor::CVector3(0.0f, 0.0f, 0.0f), mini.x, mini.y, mini.fish, mini.before, mini.after);
          m_panel.setPeriod(300.0f);
          m_panel.setClockRunning(false);
          m_panel.setScore(0);
          m_panel.setTitle(MINIGAME_SPECIES_NAMES[mini.fish]);
          CItemTooltips::getSingleton().queueByNumber(2);
          CItemTooltips::getSingleton().queueByNumber(3);
          CItemTooltips::getSingleton().showByNumber(2);
        }
      }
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
      CComicsManager::getSingleton().create(m_comicsScreen, m_currentLevel);
      break;
    case GS_PRESPLASH:
    case GS_LOADING: CDialogManager::getSingleton().restoreGUISheet(); break;
    default: break;
  }
}

void CGame::onBoardSettled(bool matched, bool combo) {
  const ComboStep step = comboStep(g_comboCounter, matched, combo);
  g_comboCounter = step.counter;
  if (step.clearMark) m_board->setComboMark(false);
  if (step.sound > 0) {
    const std::string name = "combo" + std::to_string(step.sound) + ".ogg";
    CGameServices::getSingleton().playSound(name.c_str(), false, 1.0f);
  }
  if (step.setMark) m_board->setComboMark(true);
  if (m_playerSwapped && matched) ++m_successfulSwaps;
  m_tooltipCheck = (!m_playerSwapped && matched) || combo;
  m_playerSwapped = false;
}

void CGame::processEvents() {
  setDefaultMouseCursor(m_mouseDown);
  CGameServices& services = CGameServices::getSingleton();
  GAME_EVENT record;
  while (services.peekEvent(record)) {
    services.popEvent();
    const int state = getState();
    switch (record.code) {
      case GE_BOARD_SETTLED: {
        if (state != GS_PLAY) return;  // the rest waits for the next frame
        if (CItemTooltips::getSingleton().isShowing()) break;
        BoardEventResult result;
        handleBoardEvent(*m_board, record, result);
        onBoardSettled(result.matched, result.combo);
        break;
      }
      case GE_CHEST_OPENED: m_panel.startSlideMotions(); break;
      case GE_NEW_GAME: {
        CItemTooltips& tooltips = CItemTooltips::getSingleton();
        tooltips.reset();
        CProfileList* profiles = profileList();
        if (profiles && !profiles->getCurrentProfile()) profiles->setCurrentProfile(profiles->addProfile("test"));
        CProfile* profile = getProfile("new game");
        if (profile) {
          std::string data;
          tooltips.getShownData(data);
          profile->setTooltipsData(data);
          profile->resetProgress();
          saveStore();
        }
        setState(GS_LEVEL_COMICS, 1.0f);
        m_currentLevel = profile ? profile->getLevel() + 1 : 0;
        loadGame();
        m_levelCounter = 0;
        updatePanelFromProfile();
        break;
      }
      case GE_CONTINUE_GAME: {
        CProfile* profile = getProfile("continue");
        if (!profile) break;
        CItemTooltips::getSingleton().setShownData(profile->getTooltipsData());
        if (!profile->getInLevel()) {
          setState(GS_MAP, 1.0f);
          m_currentLevel = profile->getLevel() + 1;
          loadGame();
          m_levelCounter = 0;
          updatePanelFromProfile();
          delete m_comicsScreen;
          m_comicsScreen = nullptr;
        } else {
          setState(m_miniGameUnderWay ? GS_MINIGAME : GS_PLAY, 1.0f);
          // The board's last settle may have come as the level was left and been dropped
          // outside play; asked once more, it comes back in play once the board is at rest, so
          // a swap or a run left half-resolved is finished and presses reach the board again.
          if (!m_miniGameUnderWay && m_board) m_board->setState(GAME_EVENT(GE_BOARD_SETTLED));
        }
        break;
      }
      case GE_ITEM_DESTROYED: {
        BoardEventResult result;
        handleBoardEvent(*m_board, record, result);
        if (result.destroyedCount == 0) break;
        CProfile* profile = getProfile("scoring");
        if (profile) profile->getSlots()[0] += result.destroyedCount * 10;
        m_panel.giveTime(state == GS_PLAY ? static_cast<float>(m_board->getLevel().getBonusTime()) : 5.0f);
        if (m_tooltipCheck) {
          CFoodManager::getSingleton().dropFood(result.destroyedAt);
          if (profile) profile->getSlots()[1] += 100;
        }
        updatePanelFromProfile();
        break;
      }
      case GE_HEART_FIRED: {
        services.playSound("Lifes.ogg", false, 1.0f);
        CProfile* profile = getProfile("the heart");
        if (!profile) break;
        if (profile->getLives() < 9) profile->setLives(profile->getLives() + 1);
        m_panel.setLives(profile->getLives());
        updatePanelFromProfile();
        break;
      }
      case GE_MENU_REQUESTED:
        // The panel sliding out ends the level once it is out; a level left now and continued
        // would slide it back in with nothing left to end it.
        if (!m_panel.isSlidingOut()) setState(GS_MENU, 1.0f);
        break;
      case GE_RESHUFFLE_REQUESTED: m_board->shuffle(); break;
      case GE_MAP_REQUESTED: setState(GS_MAP, 1.0f); break;
      case GE_POWERUP_CHOSEN:
        if (state == GS_MINIGAME) m_panel.startSlideMotions();
        else setState(GS_PLAY, 1.0f);
        break;
      case GE_FISH_FREED:
        if (state == GS_MINIGAME) m_panel.startSlideMotions();
        else setState(GS_PREPARATION, 1.0f);
        break;
      case GE_PLAY_REQUESTED: {
        CLevelInfo* level = getCurrentLevelInfo();
        setState(level && level->miniGame ? GS_MINIGAME : GS_PLAY, 1.0f);
        break;
      }
      case GE_PANEL_OUT: {
        if (state == GS_MINIGAME) {
          setState(GS_PREPARATION, 1.0f);
          return;
        }
        CProfile* profile = getProfile("the level end");
        if (m_panel.getTimeFraction() == 1.0f) {
          bool tookLife = false;
          if (profile) {
            profile->setInLevel(false);
            if (profile->getLives() > 0) {
              profile->setLives(profile->getLives() - 1);
              tookLife = true;
            }
            profile->clearSlots();
            saveStore();
          }
          setState(tookLife ? GS_LOST : GS_GAME_OVER, 1.0f);
          updatePanelFromProfile();
        } else {
          m_levelCounter = 0;
          if (static_cast<size_t>(m_currentLevel + 1) < m_levels.size()) {
            setState(GS_WON, 3.0f);
            return;
          }
          setState(GS_WON, 3.0f);
          if (profile) {
            profile->setLevel(-1);
            saveStore();
          }
        }
        break;
      }
      case GE_POWER_ITEM_DESTROYED: {
        if (m_board->getLevel().getPowerups() > 0 && !m_panel.isPowerupFull()) m_panel.addPowerupFill(0.1f);
        CFoodManager::getSingleton().setEnabled(!m_panel.isPowerupFull());
        break;
      }
      case GE_POWERUP_USED: {
        BoardEventResult result;
        handleBoardEvent(*m_board, record, result);
        m_panel.resetPowerupFill();
        CFoodManager::getSingleton().setEnabled(!m_panel.isPowerupFull());
        break;
      }
      case GE_DEFERRED_CALL:
        m_requests.postDeferred(reinterpret_cast<IDeferredCall*>(record.argument));
        break;
      case GE_START_MENU: setState(GS_LOADING, 1.0f); break;
      case GE_CLOCK_FROZEN: m_panel.freeze(20.0f); break;
      case GE_CHEST_AT_BOTTOM: m_trunkAtBottom = true; break;
      case GE_LEVEL_WON: services.playSound("Muz Winner.ogg", false, 1.0f); break;
      default: break;  // 2, 3, 5 to 8, 14 and unknown codes
    }
  }
}

void CGame::drawMapText() {
  Quenlor::CCEGUIRenderer* renderer = guiRenderer();
  if (!renderer) return;
  // Blinks between two colours three times a second.
  const double time = Quenlor::CTimer::Instance().GetTime();
  const bool odd = (static_cast<long long>(time / 1000.0 * 3.0) & 1) != 0;
  renderer->QueueText(guiFont("Stylo"), CXMLLocale::getText(30), CEGUI::Rectf(0.0f, 525.0f, 800.0f, 565.0f),
                      Quenlor::CCEGUIRenderer::TEXT_CENTRED, true, odd ? 0xFF8E191Eu : 0xFFD84D0Cu);
}

void CGame::drawPreparationText() {
  Quenlor::CCEGUIRenderer* renderer = guiRenderer();
  if (!renderer) return;
  renderer->QueueText(nullptr, CXMLLocale::getText(57), CEGUI::Rectf(245.0f, 348.0f, 645.0f, 468.0f),
                      Quenlor::CCEGUIRenderer::TEXT_WORDWRAP_LEFT, false, 0xFF601C02u, 0.6f);
}

void CGame::offerFirstSightTooltips() {
  CItemTooltips& tooltips = CItemTooltips::getSingleton();
  std::vector<CGameCell*> bonusCells;
  m_board->getBonusCells(bonusCells);
  for (CGameCell* cell : bonusCells) {
    const CGameItem* item = cell->getItem();
    if (!item) continue;
    tooltips.showForCell(item->getType(), cell);
    if (tooltips.isShowing()) break;
  }
  if (!tooltips.isShowing()) {
    if (m_tooltipCheck && tooltips.getPendingCount() == 0 && m_board->getLevel().getPowerups() > 0)
      tooltips.showByNumber(1);
    // Offering a second tooltip would replace the one just opened.
    if (!tooltips.isShowing()) {
      if (CGameCell* cell = m_board->findDoubleItemCell()) tooltips.showForCell(TOOLTIP_DOUBLE_ITEM, cell);
    }
    if (m_successfulSwaps == 3 && !tooltips.isShowing()) {
      m_successfulSwaps = 0;
      tooltips.showNextPending();
    }
  }
  if (tooltips.isShowing()) {
    m_tooltipCheck = false;
    m_successfulSwaps = 0;
  }
}

void CGame::frame() {
  Quenlor::CTimer& timer = Quenlor::CTimer::Instance();
  const int state = getState();
  if (state != GS_PLAY && state != GS_MINIGAME && timer.IsPaused()) {
    timer.SetPaused(false);
    playStateMusic(state);
  }
  CGameServices& services = CGameServices::getSingleton();
  if (state == GS_PLAY && m_board && !m_board->getCells().empty()) {
    const Quenlor::CVector3 first = m_board->getCells().front()->getPosition();
    const Quenlor::CVector3 last = m_board->getCells().back()->getPosition();
    services.cursorOutsideField = !CGameServices::isPointInRect(services.cursorPosition, first, last);
  } else if (state == GS_MENU) {
    services.cursorOutsideField = true;
  }
  Quenlor::CFrameEvent event;
  event.elapsed = timer.GetElapsed();
  event.time = timer.GetTime();
  CSoundManager::getSingleton().FrameStarted(event);

  if (m_requests.isChangeDue()) applyPendingState();
  processEvents();
  CSceneManager::getSingleton().setVisible(getState() == GS_PLAY);

  const float seconds = static_cast<float>(timer.GetElapsedSeconds());
  CItemTooltips& tooltips = CItemTooltips::getSingleton();
  switch (getState()) {
    case GS_PRESPLASH:
      if (m_preSplash) {
        m_preSplash->update();
        m_preSplash->render();
      } else if (getPendingState() != GS_LOADING) {
        services.postEvent(GE_START_MENU);
      }
      break;
    case GS_LOADING:
      if (m_splash) m_splash->updateAndDraw();
      if (m_loadingScreen) {
        m_loadingScreen->getBackground()->updateAndDraw();
        m_loadingScreen->getBar()->updateAndDraw();
        m_loadingScreen->getMovingPicture()->updateAndDraw();
      }
      break;
    case GS_MAP:
      if (m_map.render()) drawMapText();
      break;
    case GS_PLAY: {
      m_idleTime += seconds;
      if (m_idleTime > 20.0f && !tooltips.isShowing()) {
        std::vector<std::pair<CGameCell*, CGameCell*>> moves;
        m_board->findPossibleMoves(moves);
        if (!moves.empty()) tooltips.showHint(moves.front().first, moves.front().second);
        m_idleTime = 0.0f;
      }
      if (!m_boardFrozen) m_board->update();
      m_board->render();
      m_panel.setShuffleEnabled(m_board->isSettled());
      m_panel.update();
      m_panel.render();
      if (!tooltips.isShowing()) offerFirstSightTooltips();
      tooltips.update();
      if (!tooltips.isShowing() && !m_trunkAtBottom) m_panel.addTime(seconds);
      break;
    }
    case GS_MENU:
      m_menu->render();
      if (m_bubbles) m_bubbles->update(seconds);
      m_menu->renderMenuScene();
      if (m_sceneRoot) {
        plat::IDevice* device = Quenlor::CD3D9RenderSystem::Instance().GetDevice();
        uint32_t saved = 0;
        if (device) {
          device->GetRenderState(plat::fx::RS_FOGCOLOR, saved);
          device->SetRenderState(plat::fx::RS_FOGCOLOR, 1);
        }
        m_sceneRoot->ProcessTree(Quenlor::CNode::PROCESS_ALL);
        if (device) device->SetRenderState(plat::fx::RS_FOGCOLOR, saved);
      }
      break;
    case GS_PREPARATION:
      m_powerupDialog.render();
      drawPreparationText();
      break;
    case GS_WON: m_afterWinDialog.render(); break;
    case GS_FINAL_COMICS:
    case GS_LEVEL_COMICS:
      if (m_comicsScreen) m_comicsScreen->draw();
      break;
    case GS_MINIGAME:
      m_miniGame.update();
      m_miniGame.renderBackground();
      if (m_bubbles) m_bubbles->update(seconds);
      m_miniGame.render();
      m_panel.update();
      m_panel.render();
      m_panel.addTime(seconds);
      if (m_miniGame.isFinished() && !tooltips.isShowing()) tooltips.showByNumber(3);
      tooltips.update();
      break;
    default: break;
  }

  m_requests.stepFade(static_cast<float>(timer.GetElapsed()));
  CHintManager::getSingleton().update();
}
