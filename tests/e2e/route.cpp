/*
 * Drives a scripted player one frame at a time. FrameEnded records each controller state change,
 * runs the watch, then ticks the current step; it advances when the step answers true and fails
 * when the step runs past its frame limit, or when the program is still running 200 frames after
 * the last step. Steps read the controller through settled, shown and entering, and find windows
 * by a depth-first search over visible windows, topmost child first. Input is posted as window
 * events, so a click queues a move, a press and a release for the same pump.
 */
#include "route.h"

#include "Game/game.h"
#include "Services/xmllocale.h"
#include "platform/cp1251.h"
#include "quenlor_cegui.h"

namespace e2e {

namespace {

// Returns the first match depth-first; a hidden window is never searched, so its whole subtree is
// skipped too.
CEGUI::Window* findIn(CEGUI::Window* window, const std::function<bool(CEGUI::Window*)>& match) {
  if (!window || !window->isVisible()) return nullptr;
  if (match(window)) return window;
  // The last child is drawn on top: look there first.
  for (size_t i = window->getChildCount(); i-- > 0;)
    if (CEGUI::Window* found = findIn(window->getChildAtIdx(i), match)) return found;
  return nullptr;
}

CEGUI::Window* findVisible(const std::function<bool(CEGUI::Window*)>& match) {
  // Before the GUI system exists there is nothing to search, so every find answers null.
  if (!CEGUI::System::getSingletonPtr()) return nullptr;
  return findIn(CEGUI::System::getSingleton().getDefaultGUIContext().getRootWindow(), match);
}

}  // namespace

bool Route::FrameEnded(const Quenlor::CFrameEvent&) {
  ++m_frames;
  if (CGame* g = game()) {
    // Only changes are appended, so a state held for many frames is listed once; entering it again
    // after another state appends it again.
    if (m_states.empty() || m_states.back() != g->getState()) m_states.push_back(g->getState());
  }
  if (m_watch) m_watch();
  // Once a failure is set, every later frame answers false without ticking any step.
  if (!m_failure.empty()) return false;
  if (m_next == m_steps.size()) {
    // The last step closed the program; it must end soon.
    if (++m_stepFrames > 200) {
      m_failure = "the program did not end after the route";
      return false;
    }
    return true;
  }
  Step& step = m_steps[m_next];
  // Frames where ready fails still reach the limit check below, so waiting counts against the
  // step.
  if ((!m_ready || m_ready()) && step.tick()) {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start).count();
    m_timings += step.name + ": frame " + std::to_string(m_frames) + ", " + std::to_string(ms) + " ms\n";
    if (m_picture) m_picture(m_next, step.name);
    ++m_next;
    m_stepFrames = 0;
    return true;
  }
  // With the default limit of 600, the 601st unfinished frame fails; the count restarts only when
  // a step finishes.
  if (++m_stepFrames > step.limit) {
    m_failure = "step '" + step.name + "' did not finish in " + std::to_string(step.limit) + " frames (state " +
                (game() ? std::to_string(game()->getState()) : std::string("none")) + ")";
    // What the player saw when giving up.
    if (m_picture) m_picture(m_next, "gave up " + step.name);
    return false;
  }
  return true;
}

Quenlor::CClientApplication* Route::app() const {
  return dynamic_cast<Quenlor::CClientApplication*>(Quenlor::CRoot::Instance().GetApplication());
}

CGame* Route::game() const {
  Quenlor::CClientApplication* a = app();
  return a ? a->getGame() : nullptr;
}

bool Route::settled(int state) const {
  CGame* g = game();
  return g && g->getState() == state && !g->isChangeRequested() && g->getRequests().getDeferredCount() == 0;
}

bool Route::shown(int state) const {
  // The fade must reach exactly 1.0, so a fade still in progress is not shown.
  return settled(state) && game()->getRequests().getFade().getValue() == 1.0f;
}

bool Route::entering(int state) const {
  CGame* g = game();
  // Also true while the change is only requested, so a step can end before the new state's first
  // frame.
  return g && (g->getState() == state || (g->isChangeRequested() && g->getPendingState() == state));
}

void Route::addMenuToLevel() {
  when("play", [] { return findImage("MenuTexts/mm_PlayGame_normal") != nullptr; },
       [this] { clickWindow(findImage("MenuTexts/mm_PlayGame_normal")); });
  when("continue", [] { return findImage("MenuTexts/mm_ContinueGame_normal") != nullptr; },
       [this] { clickWindow(findImage("MenuTexts/mm_ContinueGame_normal")); });
  when("map", [this] { return shown(GS_MAP); }, [this] { click(400, 300); });
  add("power-up choice", [this, chosen = false]() mutable {
    if (entering(GS_PLAY)) return true;
    // `chosen` stops a second click while the dialog waits to close.
    if (chosen || !settled(GS_PREPARATION)) return false;
    if (CEGUI::Window* button = findText(Quenlor::ToGuiString(CXMLLocale::getText(18)))) {
      // Clicks the box at this spot before OK, so the choice has a box ticked.
      click(170, 240);
      clickWindow(button);
      chosen = true;
    }
    return false;
  });
}

void Route::move(int x, int y) {
  plat::WindowEvent event;
  event.type = plat::WindowEventType::MouseMove;
  // Coordinates are cast to 16 bits, so a negative x wraps to a large value.
  event.x = static_cast<uint16_t>(x);
  event.y = static_cast<uint16_t>(y);
  post(event);
}

void Route::click(int x, int y) {
  move(x, y);
  plat::WindowEvent event;
  event.x = static_cast<uint16_t>(x);
  event.y = static_cast<uint16_t>(y);
  event.type = plat::WindowEventType::LeftButtonDown;
  post(event);
  event.type = plat::WindowEventType::LeftButtonUp;
  post(event);
}

void Route::key(uint32_t virtualKey, uint32_t scan, unsigned char character) {
  plat::WindowEvent event;
  event.type = plat::WindowEventType::KeyDown;
  event.virtualKey = virtualKey;
  // Repeat count 1 in the low bits and the scan code from bit 16; key up adds the top two bits.
  event.keyData = 1u | (scan << 16);
  event.character = character;
  post(event);
  event.type = plat::WindowEventType::KeyUp;
  event.keyData |= 0xC0000000u;
  // Cleared on key up so the typed byte reaches the GUI once.
  event.character = 0;
  post(event);
}

void Route::type(const std::string& cp1251) {
  // The key is not what matters to the edit box: the character is.
  for (unsigned char byte : cp1251) key(0x41, 0x1E, byte);
}

void Route::close() { m_close(); }

CEGUI::Window* Route::findImage(const std::string& image) {
  return findVisible([&](CEGUI::Window* w) {
    return w->isPropertyPresent("Image") && w->getProperty("Image") == CEGUI::String(image.c_str());
  });
}

CEGUI::Window* Route::findEditbox() {
  return findVisible([](CEGUI::Window* w) { return dynamic_cast<CEGUI::Editbox*>(w) != nullptr; });
}

CEGUI::Window* Route::findText(const CEGUI::String& text) {
  return findVisible([&](CEGUI::Window* w) { return w->getText() == text; });
}

void Route::centre(const CEGUI::Window* window, int& x, int& y) {
  const CEGUI::Rectf r = window->getUnclippedOuterRect().get();
  // The centre is truncated toward zero: left 100 and right 201 give x 150.
  x = static_cast<int>((r.left() + r.right()) / 2.0f);
  y = static_cast<int>((r.top() + r.bottom()) / 2.0f);
}

bool Route::clickWindow(const CEGUI::Window* window) {
  // Null posts nothing and answers false, so a missing window never turns into a stray click.
  if (!window) return false;
  int x = 0, y = 0;
  centre(window, x, y);
  click(x, y);
  return true;
}

}  // namespace e2e
