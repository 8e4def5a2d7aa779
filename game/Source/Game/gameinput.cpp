// The controller's input: window activation, the cursor's world position, mouse events routed by
// state, and the function keys.
#include "game.h"

#include "Board/field.h"
#include "Board/tooltips.h"
#include "Business/profiles.h"
#include "Gui/cursor.h"
#include "Gui/guicover.h"
#include "Services/bmpwriter.h"
#include "Services/services.h"
#include "comics.h"
#include "platform/graphics.h"
#include "quenlor_annotation.h"
#include "quenlor_d3d9rendersystem.h"
#include "quenlor_d3d9renderwindow.h"
#include "quenlor_log.h"
#include "quenlor_timer.h"

namespace {

// Virtual-key codes of the keys the game answers.
enum : uint32_t {
  KEY_ESCAPE = 0x1B,
  KEY_UP = 0x26,
  KEY_DOWN = 0x28,
  KEY_Z = 0x5A,
  KEY_F2 = 0x71,
  KEY_F5 = 0x74,
  KEY_F6 = 0x75,
  KEY_F7 = 0x76,
  KEY_F8 = 0x77,
};

const char kScreenshotName[] = "kyo_screenshot.bmp";

bool pausesWithTheWindow(int state) { return state == GS_PLAY || state == GS_MINIGAME; }

// A press on an open tooltip goes to it, wherever it lands (on it, or off it to close it);
// answers whether one was open. Without one a tooltip still fading out is done with.
bool tooltipTakesPress(const Quenlor::CVector3& cursor) {
  CItemTooltips& tooltips = CItemTooltips::getSingleton();
  const bool open = tooltips.isShowing();
  if (!open || tooltips.handleClick(cursor)) tooltips.closeCurrent();
  return open;
}

// The profile object takes the tooltips' state: which are still to be shown, and whether tips
// are on at all.
void copyTooltipState(CProfile& profile) {
  std::string data;
  CItemTooltips::getSingleton().getShownData(data);
  profile.setTooltipsData(data);
  profile.setTooltips(g_bTooltipsOn ? 1 : 0);
}

}  // namespace

bool CGame::Handle(const Quenlor::CInputEvent& event) {
  Quenlor::CTimer& timer = Quenlor::CTimer::Instance();
  CGameServices& services = CGameServices::getSingleton();
  const int state = getState();

  if (event.type == Quenlor::INPUT_ACTIVATE && event.activate.action == 0)
    handleActivation((event.activate.wParam & 0xFFFFu) != 0);

  if (event.type == Quenlor::INPUT_KEY) {
    handleKey(event.key);
    return true;
  }
  if (event.type != Quenlor::INPUT_MOUSE) return true;

  // Nothing to unproject with while the device is lost (or before there is one).
  Quenlor::CD3D9RenderSystem& renderSystem = Quenlor::CD3D9RenderSystem::Instance();
  if (!renderSystem.IsDeviceLost() && renderSystem.GetDevice()) {
    Quenlor::CVector3 point = renderSystem.UnprojectPoint(
        Quenlor::CVector3(static_cast<float>(event.mouse.x), static_cast<float>(event.mouse.y), 0.0f));
    point.z = 0.0f;
    services.cursorPosition = point;
  }
  const Quenlor::CVector3 cursor = services.cursorPosition;

  switch (event.mouse.action) {
    // A quick second press near the first arrives as a double click: for the board and the
    // mini-game it is a press all the same (the GUI gets its double click apart).
    case Quenlor::MOUSE_LEFT_DOWN:
    case Quenlor::MOUSE_LEFT_DOUBLECLICK:
      // A game paused by leaving the window goes on with the first press.
      if (timer.IsPaused() && pausesWithTheWindow(state)) {
        timer.SetPaused(false);
        playStateMusic(state);
      }
      m_mouseDown = true;
      if (state == GS_PLAY || state == GS_MINIGAME) {
        if (state == GS_PLAY) m_idleTime = 0.0f;
        const bool tipsWereOn = g_bTooltipsOn;
        const bool tooltip = tooltipTakesPress(cursor);
        // The player's "no more tips" lasts: into the store at once, not only at the level's end.
        if (g_bTooltipsOn != tipsWereOn) {
          if (CProfile* profile = getProfile("the tips switch")) {
            copyTooltipState(*profile);
            saveStore();
          }
        }
        // What a tooltip, a message, a dialog or a window of the panel takes stays off the board,
        // and so does the release that ends it.
        m_pressTaken = tooltip || isOverlayShown() ||
                       isGuiWindowAt(static_cast<float>(event.mouse.x), static_cast<float>(event.mouse.y));
        if (m_pressTaken) break;
        if (state == GS_MINIGAME)
          m_miniGame.onClick(cursor);
        else if (m_panel.getTimeFraction() != 1.0f && m_board)
          m_board->onMouseDown(cursor);
      }
      break;
    case Quenlor::MOUSE_MOVE:
      if (state == GS_PLAY && m_board)
        m_board->onMouseMove(cursor);
      else if (state == GS_MINIGAME)
        m_miniGame.onHover(cursor);
      break;
    case Quenlor::MOUSE_LEFT_UP:
      m_mouseDown = false;
      handleMouseRelease();
      m_pressTaken = false;
      break;
    default: break;
  }
  setDefaultMouseCursor(m_mouseDown);
  return true;
}

void CGame::handleActivation(bool active) {
  Quenlor::CTimer& timer = Quenlor::CTimer::Instance();
  const int state = getState();
  if (!active) {
    if (pausesWithTheWindow(state)) timer.SetPaused(true);
    CGameServices::getSingleton().fadeOutAllMusic(1.0f);
    return;
  }
  // A paused game stays paused, with the pause picture, until the next press.
  if (timer.IsPaused()) return;
  if (pausesWithTheWindow(state)) timer.SetPaused(false);
  playStateMusic(state);
}

void CGame::handleMouseRelease() {
  // A release on a box over the screen (the save notice) is the box's alone.
  if (isDialogShown()) return;
  const Quenlor::CVector3 cursor = CGameServices::getSingleton().cursorPosition;
  switch (getState()) {
    case GS_MAP:
      setState(CComicsManager::hasComics(m_currentLevel) && m_currentLevel >= 1 ? GS_LEVEL_COMICS : GS_MINIGAME, 1.0f);
      break;
    case GS_PLAY: {
      CItemTooltips& tooltips = CItemTooltips::getSingleton();
      if (!tooltips.isShowing() && !m_pressTaken && m_board) {
        m_board->onMouseUp(cursor);
        m_playerSwapped = true;
      }
      // The profile object only; the store is saved elsewhere. A profile deleted in the chooser
      // leaves none to copy into.
      if (CProfile* profile = getProfile("the tooltips' state")) copyTooltipState(*profile);
      break;
    }
    case GS_PREPARATION: m_powerupDialog.handleClick(); break;
    case GS_WON: setState(m_levelAhead ? GS_MAP : GS_FINAL_COMICS, 1.0f); break;
    case GS_GAME_OVER: setState(GS_MENU, 1.0f); break;
    case GS_LOST: setState(GS_MINIGAME, 1.0f); break;
    case GS_FINAL_COMICS:
    case GS_LEVEL_COMICS: {
      // Without a screen no page is left.
      if (m_comicsScreen && m_comicsScreen->click()) break;
      if (getState() == GS_FINAL_COMICS)
        setState(GS_MENU, 1.0f);
      else
        setState(m_currentLevel < 1 ? GS_MAP : GS_MINIGAME, 1.0f);
      break;
    }
    default: break;
  }
}

void CGame::handleKey(const Quenlor::CInputEvent::CKey& key) {
  const int state = getState();
  if (key.pressed) {
    if (state == GS_LEVEL_COMICS && m_comicsScreen) m_comicsScreen->layoutKey(static_cast<int>(key.virtualKey));
    if (state == GS_MINIGAME) m_miniGame.onKey(static_cast<int>(key.virtualKey));
    if (key.virtualKey == KEY_Z && state == GS_PLAY) saveScreenshot();
    return;
  }
  switch (key.virtualKey) {
    case KEY_F2: Quenlor::CAnnotation::Instance().Toggle(); break;
    case KEY_F5:
      if (state == GS_PLAY) m_panel.startSlideMotions();
      break;
    case KEY_F6: m_panel.replayPowerupFullAnimation(); break;
    case KEY_F7: m_panel.show(); break;
    case KEY_F8: m_panel.freeze(20.0f); break;
    case KEY_UP:
      m_afterWinDialog.setRise(m_afterWinDialog.getRise() + 1);
      m_afterWinDialog.show(5000, 5000, 50, 500);
      break;
    case KEY_DOWN:
      m_afterWinDialog.setRise(m_afterWinDialog.getRise() - 1);
      m_afterWinDialog.show(5000, 5000, 50, 500);
      break;
    case KEY_ESCAPE:
      if (state == GS_PLAY) CGameServices::getSingleton().postEvent(GE_MENU_REQUESTED);
      break;
    default: break;
  }
}

void CGame::saveScreenshot() {
  if (m_board) m_board->dump();
  const std::string path = CGameServices::getSingleton().getUserDataFolder() + "/" + kScreenshotName;
  Quenlor::CD3D9RenderWindow* window = Quenlor::CD3D9RenderSystem::Instance().GetRenderWindow();
  plat::ISurface* surface = window ? window->GetBackBufferSurface() : nullptr;
  plat::SurfaceDesc desc;
  std::vector<uint32_t> pixels;
  if (!surface || surface->GetDesc(desc) != plat::DEV_OK || surface->ReadPixels(pixels) != plat::DEV_OK) {
    Quenlor::LogWrite(Quenlor::LOG_ERROR, "Screenshot: the back buffer cannot be read [" + path + "]");
    return;
  }
  if (!writeBmp24(path, desc.width, desc.height, pixels))
    Quenlor::LogWrite(Quenlor::LOG_ERROR, "Screenshot: failed to write [" + path + "]");
}
