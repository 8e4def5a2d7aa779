// The controller's life: construction and the level list, sounds, and the per-frame flow by state.
#include "game.h"

#include <CEGUI/Font.h>
#include <CEGUI/FontManager.h>
#include <CEGUI/GUIContext.h>
#include <CEGUI/System.h>

#include <cmath>

#include "Board/animation.h"
#include "Board/field.h"
#include "Board/tooltips.h"
#include "Business/profiles.h"
#include "Business/settings.h"
#include "Gui/cursor.h"
#include "Gui/dialogmanager.h"
#include "Gui/gui.h"
#include "Gui/guicover.h"
#include "Gui/hints.h"
#include "Gui/messagewindow.h"
#include "Gui/splash.h"
#include "Services/services.h"
#include "Services/soundlists.h"
#include "Services/soundmanager.h"
#include "Services/xmllocale.h"
#include "Sprites/sprite.h"
#include "Sprites/spritevb.h"
#include "World/fish.h"
#include "World/food.h"
#include "World/sceneman.h"
#include "bubbles.h"
#include "gameevents.h"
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

int g_comboCounter = 0;

// Entry 0 is empty so that a fish number indexes its name directly: fish 5 gives "Percula", fish 1
// "Butterfly".
const char* const MINIGAME_SPECIES_NAMES[6] = {"", "Butterfly", "Emperior Angel", "Fish Surgeon", "Morish Idol",
                                               "Percula"};

namespace {

void logError(const std::string& text) { Quenlor::LogWrite(Quenlor::LOG_ERROR, text); }

// The bridge's renderer while the GUI system exists.
Quenlor::CCEGUIRenderer* guiRenderer() {
  CEGUI::System* system = CEGUI::System::getSingletonPtr();
  // Null both without a GUI system and when its renderer is not the Quenlor bridge, so callers
  // skip their text instead of queueing it.
  return system ? dynamic_cast<Quenlor::CCEGUIRenderer*>(system->getRenderer()) : nullptr;
}

CEGUI::Font* guiFont(const char* name) {
  CEGUI::FontManager& fonts = CEGUI::FontManager::getSingleton();
  // isDefined is asked first so that an unknown font name yields null rather than a failed lookup
  // in the manager.
  return fonts.isDefined(name) ? &fonts.get(name) : nullptr;
}

}  // namespace

CProfileList* CGame::profileList() {
  auto& settings = CSettingsManager::getSingleton();
  // Null when the settings manager holds no settings object; getProfile turns that into a logged
  // null.
  return settings ? settings->getProfileList() : nullptr;
}

void CGame::saveStore() {
  auto& settings = CSettingsManager::getSingleton();
  if (settings) settings->saveSettings();
}

CGame::CGame()
    : m_menu(std::make_unique<CGui>()),
      m_loadingScreen(std::make_unique<CLoadingScreen>(Quenlor::CVector3(-512.0f, -100.0f, 0.0f))) {
  CGameServices& services = CGameServices::getSingleton();
  // Set before the board is built, since the board is handed this origin.
  services.fieldOrigin = Quenlor::CVector3(0.0f, 0.0f, 0.0f);
  m_board = std::make_unique<CGameField>(services.fieldOrigin, 33.0f, 5);
  // The level list is read before anything else; a parse error leaves the constructor from here
  // with the file's name in the exception.
  loadGame();
  m_splash = std::make_unique<CSprite>("splash.jpg", 0xFFFFFFFFu, false, true);
  // Start in the pre-splash state; frame asks for the menu from there only while m_preSplash, made
  // last below, is null.
  m_requests.reset(GS_PRESPLASH);
  if (CProfileList* profiles = profileList()) {
    // Whatever the stored profile says, the game starts outside a level.
    if (CProfile* profile = profiles->getCurrentProfile()) profile->setInLevel(false);
  }
  m_menu->init();
  createPlant();
  m_bubbles = std::make_unique<CBubbleEmitter>();
  {
    Quenlor::CResource logo("partner_logo.png");
    logo.Acquire();
    logo.Release();
  }
  m_preSplash = std::make_unique<CPreSplash>();
}

void CGame::createPlant() {
  Quenlor::CObjectPtr object = Quenlor::CObjectManager::Instance().GetObject("plant_004.object");
  m_plant.reset(object->CreateInstance());
  if (!m_plant) return;
  m_plant->PlayAnimation(true, true, 1.0f);
  Quenlor::CMatrix& local = m_plant->GetLocalMatrix();
  // Row 3 holds the position; its fourth element is passed back as it was, so only the placement
  // changes before the scale.
  local.SetRow(3, Quenlor::CVector3(380.0f, -320.0f, 0.0f), local.m[3][3]);
  local.Scale(100.0f, 100.0f, 100.0f);
}

CGame::~CGame() {
  // Members go by hand in this order, not in declaration order; m_comicsScreen is owned through a
  // raw pointer and deleted here.
  m_bubbles.reset();
  m_levels.clear();
  m_board.reset();
  m_splash.reset();
  m_plant.reset();
  delete m_comicsScreen;
  m_comicsScreen = nullptr;
  m_preSplash.reset();
  CAnimationManager::clear();
  // The sheets hold materials of this run's device: a later run in the same process would draw
  // through them after the device has gone.
  CSpriteVBArray::getSingleton().clear();
  m_loadingScreen.reset();
  // The menu's windows leave the dialog manager, then the manager goes with its queued calls;
  // the GUI system itself belongs to whoever made it and outlives both.
  m_menu.reset();
  CDialogManager::destroySingleton();
}

CProfile* CGame::getProfile(const char* where) const {
  CProfileList* profiles = profileList();
  CProfile* profile = profiles ? profiles->getCurrentProfile() : nullptr;
  // Logs on every call that finds none, e.g. "No current profile: the panel skips the profile"
  // from updatePanelFromProfile.
  if (!profile) logError(std::string("No current profile: ") + where + " skips the profile");
  return profile;
}

CLevelInfo* CGame::getCurrentLevelInfo() const {
  // With ten levels, indices 0 to 9 answer an entry; -1 or 10 answer null.
  if (m_currentLevel < 0 || static_cast<size_t>(m_currentLevel) >= m_levels.size()) return nullptr;
  return m_levels[static_cast<size_t>(m_currentLevel)].get();
}

void CGame::loadGame() {
  // The list is replaced, not appended to.
  m_levels.clear();
  Quenlor::CResource file("game.gam");
  file.Acquire();
  // The view points into the resource's bytes, so parsing must finish before the Release below.
  std::string_view bytes(static_cast<const char*>(file.GetData()), file.GetSize());
  std::vector<CLevelInfo*> parsed;
  try {
    parseGameDefinition(bytes, parsed);
  } catch (const Quenlor::Exception& e) {
    Quenlor::RethrowNamingFile("game.gam", e);
  }
  file.Release();
  m_levels.reserve(parsed.size());
  // The parser hands back raw pointers; the list takes ownership of each here.
  for (CLevelInfo* level : parsed) m_levels.emplace_back(level);
  // E.g. level 12 with a ten-level list is logged and becomes 0; an empty list also lands here and
  // keeps 0, which getCurrentLevelInfo still answers with null.
  if (m_currentLevel < 0 || static_cast<size_t>(m_currentLevel) >= m_levels.size()) {
    logError("Current level " + std::to_string(m_currentLevel) + " is not in the level list; level 0 is used");
    m_currentLevel = 0;
  }
}

bool CGame::nextLevel() {
  // With ten levels, level 8 moves to 9 and answers true; level 9 stays and answers false.
  if (static_cast<size_t>(m_currentLevel + 1) >= m_levels.size()) return false;
  ++m_currentLevel;
  return true;
}

void CGame::updatePanelFromProfile() {
  CProfile* profile = getProfile("the panel");
  if (!profile) return;
  // The level's own score, word 0, rolls up as items go; the total shows after the level.
  m_panel.setScore(profile->getSlots()[0]);
  m_panel.setLives(profile->getLives());
}

void CGame::loadSound(const char* name, bool streaming, int instances) {
  CSoundManager::getSingleton().load(name, streaming, instances);
}

void CGame::loadMusic() {
  auto& settings = CSettingsManager::getSingleton();
  if (settings) {
    // Stored values are divided by 50: a setting of 25 gives 0.5, 50 gives 1.0. Without settings
    // the volumes keep their last values.
    CGameServices::getSingleton().musicVolume = settings->getSettings().music / 50.0f;
    CGameServices::getSingleton().effectsVolume = settings->getSettings().volume / 50.0f;
  }
  for (const SOUND_LIST_ENTRY& entry : STARTUP_MUSIC) loadSound(entry.name, entry.streaming, entry.instances);
}

void CGame::loadSounds() {
  auto& settings = CSettingsManager::getSingleton();
  if (settings) {
    // Set here too, so either loader alone leaves the volumes current.
    CGameServices::getSingleton().musicVolume = settings->getSettings().music / 50.0f;
    CGameServices::getSingleton().effectsVolume = settings->getSettings().volume / 50.0f;
  }
  for (const SOUND_LIST_ENTRY& entry : STARTUP_EFFECTS) loadSound(entry.name, entry.streaming, entry.instances);
}

void CGame::setLoadingProgress(int percent) {
  if (m_loadingScreen) m_loadingScreen->setProgress(percent);
}

void CGame::drawMapText() {
  Quenlor::CCEGUIRenderer* renderer = guiRenderer();
  if (!renderer) return;
  // Blinks between two colours three times a second.
  const double time = Quenlor::CTimer::Instance().GetTime();
  // The time is divided by 1000, multiplied by 3 and truncated: 1500 gives 4, even, the second
  // colour; 1700 gives 5, odd, the first.
  const bool odd = (static_cast<long long>(time / 1000.0 * 3.0) & 1) != 0;
  renderer->QueueText(guiFont("Stylo"), CXMLLocale::getText(30), CEGUI::Rectf(0.0f, 525.0f, 800.0f, 565.0f),
                      Quenlor::CCEGUIRenderer::TEXT_CENTRED, true, odd ? 0xFF8E191Eu : 0xFFD84D0Cu);
}

void CGame::drawPreparationText() {
  Quenlor::CCEGUIRenderer* renderer = guiRenderer();
  if (!renderer) return;
  // Centred in its rectangle: clear of the Next button at the rectangle's top.
  renderer->QueueText(nullptr, CXMLLocale::getText(57), CEGUI::Rectf(245.0f, 348.0f, 645.0f, 468.0f),
                      Quenlor::CCEGUIRenderer::TEXT_WORDWRAP_CENTRED, true, 0xFF601C02u, 0.6f);
}

// Tries the offers in a fixed order and stops at the first that opens: a bonus item's cell,
// tooltip 1 when a check is due with none pending and the level has power-ups, a cell with a
// double item, then the next pending one after exactly three successful swaps.
void CGame::offerFirstSightTooltips() {
  CItemTooltips& tooltips = CItemTooltips::getSingleton();
  std::vector<CGameCell*> bonusCells;
  m_board->getBonusCells(bonusCells);
  for (CGameCell* cell : bonusCells) {
    const CGameItem* item = cell->getItem();
    if (!item) continue;
    tooltips.showForCell(item->getType(), cell);
    // showForCell need not open one, so isShowing is asked after each cell and the first success
    // ends the loop.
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
      // Zeroed even when nothing is pending, so three more swaps are needed before the next try.
      m_successfulSwaps = 0;
      tooltips.showNextPending();
    }
  }
  if (tooltips.isShowing()) {
    // Whichever offer opened it, the pending check is spent and the swap count restarts.
    m_tooltipCheck = false;
    m_successfulSwaps = 0;
  }
}

void CGame::frame() {
  Quenlor::CTimer& timer = Quenlor::CTimer::Instance();
  const int state = getState();
  // Outside play and the mini-game a paused timer does not stay paused: it resumes and the state's
  // music starts again.
  if (state != GS_PLAY && state != GS_MINIGAME && timer.IsPaused()) {
    timer.SetPaused(false);
    playStateMusic(state);
  }
  CGameServices& services = CGameServices::getSingleton();
  if (state == GS_PLAY && m_board && !m_board->getCells().empty()) {
    const Quenlor::CVector3 first = m_board->getCells().front()->getPosition();
    const Quenlor::CVector3 last = m_board->getCells().back()->getPosition();
    // The first and last cells' positions serve as the field's opposite corners; in states other
    // than play and the menu the flag keeps its last value.
    services.cursorOutsideField = !CGameServices::isPointInRect(services.cursorPosition, first, last);
  } else if (state == GS_MENU) {
    services.cursorOutsideField = true;
  }
  Quenlor::CFrameEvent event;
  event.elapsed = timer.GetElapsed();
  event.time = timer.GetTime();
  CSoundManager::getSingleton().FrameStarted(event);

  // A due change is applied before events are drained and before drawing, so this frame already
  // draws the new state.
  if (m_requests.isChangeDue()) applyPendingState();
  processEvents();
  // getState is read again from here on, since the change or an event may have moved it away from
  // state.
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
      // After more than 20 seconds with no press (Handle zeroes m_idleTime in play) the first
      // possible move is hinted unless an overlay stands; the clock restarts even when no move
      // exists, so the next try is 20 seconds later.
      if (m_idleTime > 20.0f && !tooltips.isShowing()) {
        std::vector<std::pair<CGameCell*, CGameCell*>> moves;
        m_board->findPossibleMoves(moves);
        if (!moves.empty() && !isOverlayShown()) tooltips.showHint(moves.front().first, moves.front().second);
        m_idleTime = 0.0f;
      }
      // A frozen board is still drawn, only not updated.
      if (!m_boardFrozen) m_board->update();
      m_board->render();
      m_panel.setShuffleEnabled(m_board->isSettled());
      m_panel.update();
      m_panel.render();
      // A message opened this frame (the time is up) closes a tooltip rather than stand under it.
      if (isOverlayShown())
        tooltips.closeCurrent();
      else if (!tooltips.isShowing())
        offerFirstSightTooltips();
      tooltips.update();
      // The panel's time stops while a tooltip is open or the trunk is at the bottom.
      if (!tooltips.isShowing() && !m_trunkAtBottom) m_panel.addTime(seconds);
      break;
    }
    case GS_MENU:
      if (!isChangeRequested()) m_menu->tellSaveState();
      m_menu->render();
      if (m_bubbles) m_bubbles->update(seconds);
      m_menu->renderMenuScene();
      if (m_sceneRoot) {
        plat::IDevice* device = Quenlor::CD3D9RenderSystem::Instance().GetDevice();
        uint32_t saved = 0;
        if (device) {
          device->GetRenderState(plat::fx::RS_FOGCOLOR, saved);
          // The scene is drawn with fog colour 1 and the device's own value put back after, so
          // later drawing is untouched; without a device it is drawn as is.
          device->SetRenderState(plat::fx::RS_FOGCOLOR, 1);
        }
        m_sceneRoot->ProcessTree(Quenlor::CNode::PROCESS_ALL);
        if (device) device->SetRenderState(plat::fx::RS_FOGCOLOR, saved);
      }
      break;
    case GS_PREPARATION:
      if (!m_choiceOffered) break;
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
      // Unlike play, the mini-game's panel time runs on with a tooltip open.
      m_panel.addTime(seconds);
      if (isOverlayShown())
        tooltips.closeCurrent();
      else if (m_miniGame.isFinished() && !tooltips.isShowing())
        tooltips.showByNumber(3);
      tooltips.update();
      break;
    default: break;
  }
  // A change of saving the player has not heard of: a box over a screen that waits for the
  // player (the menu tells its own). A lost level goes on once its box is closed.
  if (getState() == GS_MAP && !isChangeRequested()) m_menu->tellSaveStateOverScreen();
  if (getState() == GS_WON && !isChangeRequested())
    m_menu->tellSaveStateOverScreen(CAfterWinDialog::NOTICE_LEFT, CAfterWinDialog::NOTICE_TOP);
  if (m_stateAfterNotice >= 0 && getState() == GS_PLAY && !m_menu->isSaveBoxWaiting()) {
    // Cleared right after, so the change is requested only once.
    setState(m_stateAfterNotice, 1.0f);
    m_stateAfterNotice = -1;
  }
  if (getState() != GS_MENU) m_menu->renderSaveBox();

  // The fade steps last, after all drawing, with the timer's GetElapsed value rather than the
  // seconds used above.
  m_requests.stepFade(static_cast<float>(timer.GetElapsed()));
  CHintManager::getSingleton().update(isOverlayShown());
}

bool CGame::isOverlayShown() const { return m_panel.getMessage().isShown() || isDialogShown(); }
