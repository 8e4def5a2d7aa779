// The controller's draining of the game-event queue, once per frame, and the combo count of a
// resolved swap.
#include "game.h"

#include "Board/field.h"
#include "Board/tooltips.h"
#include "Business/profiles.h"
#include "Business/settings.h"
#include "Gui/cursor.h"
#include "Gui/gui.h"
#include "Services/services.h"
#include "Services/soundmanager.h"
#include "World/food.h"
#include "gameevents.h"

void CGame::onBoardSettled(bool judged, bool matched, bool combo) {
  // Not judged: the player swapped once the board had come to rest, so the turn before is over
  // as a resolve without a match would end it; the swap itself is judged by its own record.
  const ComboStep step = comboStep(g_comboCounter, judged && matched, combo);
  g_comboCounter = step.counter;
  if (step.clearMark) m_board->setComboMark(false);
  if (step.sound > 0) {
    const std::string name = "combo" + std::to_string(step.sound) + ".ogg";
    CGameServices::getSingleton().playSound(name.c_str(), false, 1.0f);
  }
  if (step.setMark) m_board->setComboMark(true);
  if (!judged) return;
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
        onBoardSettled(result.judged, result.matched, result.combo);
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
          auto& store = CSettingsManager::getSingleton();
          if (store && store->getTopScores()) store->getTopScores()->keepScoreOf(*profile);
          profile->resetProgress();
          // A level left for the menu keeps its words; the new game must not inherit them.
          profile->clearSlots();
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
        // A new player's data stays empty until their first release in play: taken, it would
        // close every tooltip, the one open on the board too (the preparation skips it as well).
        if (!profile->getTooltipsData().empty())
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
        // would slide it back in with nothing left to end it. So would one left under the save
        // box at its end.
        if (!m_panel.isSlidingOut() && m_stateAfterNotice < 0) setState(GS_MENU, 1.0f);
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
          // A change of saving not told yet is told here, at the level's end, which waits for
          // the player to close the box.
          const int next = tookLife ? GS_LOST : GS_GAME_OVER;
          if (m_menu->tellSaveStateOverScreen())
            m_stateAfterNotice = next;
          else
            setState(next, 1.0f);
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
