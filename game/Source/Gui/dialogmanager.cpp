/*
 * Keeps the window stack: one window on screen, the covered ones beneath it, and at most one
 * pending. With nothing open, showDialog swaps at once. Otherwise post stores a CDeferred in
 * `calls` and queues a GE_DEFERRED_CALL record carrying its address; when the event loop runs the
 * record, runCall frees the call and then swaps or pops. closeDialog always defers. Popping the
 * last window detaches the overlay and restores the empty sheet, and the next swap attaches the
 * overlay again.
 */
#include "dialogmanager.h"

#include <algorithm>

#include "Services/guistrings.h"
#include "Services/services.h"
#include "basewindow.h"

namespace {
// A function-level static unique_ptr lets destroySingleton free the manager and a later
// getSingleton build a new one.
std::unique_ptr<CDialogManager>& holder() {
  static std::unique_ptr<CDialogManager> manager;
  return manager;
}
// Lets the static helpers reach the manager without creating it; the constructor sets it and the
// destructor clears it.
CDialogManager* g_dialogManager = nullptr;

bool guiAlive() { return CEGUI::System::getSingletonPtr() != nullptr; }

// The windows changed under a mouse that may not move before the next click.
void refreshMouseTarget() {
  if (guiAlive()) CEGUI::System::getSingleton().getDefaultGUIContext().updateWindowContainingMouse();
}
}  // namespace

// A swap, or a close of the dialog that was current when it was posted. The manager owns it;
// it is gone once run returns.
class CDialogManager::CDeferred : public IDeferredCall {
 public:
  CDeferred(CDialogManager& manager, CBaseWindow* closeTarget, bool isClose)
      : manager(manager), closeTarget(closeTarget), isClose(isClose) {}
  // The manager's destructor removes queued records of its calls before freeing them.
  void run() override { manager.runCall(this); }

  CDialogManager& manager;
  // forget clears this when the target window dies, so a late close does nothing.
  CBaseWindow* closeTarget;
  bool isClose;
};

CDialogManager& CDialogManager::getSingleton() {
  // The constructor creates a CEGUI window, so the GUI system must exist on first use.
  if (!holder()) holder() = std::make_unique<CDialogManager>();
  return *holder();
}

void CDialogManager::destroySingleton() { holder().reset(); }

void CDialogManager::forgetWindow(CBaseWindow* window) {
  if (g_dialogManager) g_dialogManager->forget(window);
}

bool CDialogManager::isDialogOnScreen() {
  const CDialogManager* manager = g_dialogManager;
  if (!manager || !manager->current || !manager->overlay || !guiAlive()) return false;
  const CEGUI::Window* root = CEGUI::System::getSingleton().getDefaultGUIContext().getRootWindow();
  // Walks from the overlay up through its parents; a detached overlay never reaches the context
  // root, and an overlay that is the root itself matches at once.
  for (const CEGUI::Window* window = manager->overlay; window; window = window->getParent())
    if (window == root) return manager->overlay->isEffectiveVisible();
  return false;
}

CDialogManager::CDialogManager() {
  // The sheet is the empty full-screen root shown while no dialog is open.
  sheet = CEGUI::WindowManager::getSingleton().createWindow(WINDOW_DEFAULT, makeWindowName());
  sheet->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
  sheet->setSize(CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
  g_dialogManager = this;
}

CDialogManager::~CDialogManager() {
  if (g_dialogManager == this) g_dialogManager = nullptr;
  // Records of calls that will never run leave the queue with them.
  GameEventQueue& queue = CGameServices::getSingleton().eventQueue;
  queue.remove_if([this](const GAME_EVENT& record) {
    if (record.code != GE_DEFERRED_CALL) return false;
    for (const auto& call : calls)
      if (reinterpret_cast<std::intptr_t>(static_cast<IDeferredCall*>(call.get())) == record.argument) return true;
    return false;
  });
  calls.clear();
  // Without a GUI system the windows went with it, and nothing is left to detach or destroy.
  if (!guiAlive()) return;
  // The dialogs' roots belong to their windows, not to the overlay.
  if (overlay && current && current->getRoot() && current->getRoot()->getParent() == overlay)
    overlay->removeChild(current->getRoot());
  CEGUI::GUIContext& context = CEGUI::System::getSingleton().getDefaultGUIContext();
  // Unset only when the context shows one of this manager's windows, so a foreign sheet stays.
  if (context.getRootWindow() == sheet || context.getRootWindow() == overlay) context.setRootWindow(nullptr);
  CEGUI::WindowManager& windows = CEGUI::WindowManager::getSingleton();
  if (overlay) windows.destroyWindow(overlay);
  windows.destroyWindow(sheet);
}

void CDialogManager::showDialog(CBaseWindow* window) {
  if (!window || !window->getRoot()) return;
  // The overlay is made on the first show, not in the constructor. With frame and background off
  // it draws nothing.
  if (!overlayCreated) {
    overlay = CEGUI::WindowManager::getSingleton().createWindow(WINDOW_STATIC_IMAGE, makeWindowName());
    overlay->setProperty("FrameEnabled", "false");
    overlay->setProperty("BackgroundEnabled", "false");
    overlay->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
    overlay->setSize(CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
    attachOverlay();
    overlayCreated = true;
  }
  if (window == current || window == pending) return;
  // Example: with A current, show B makes B pending and posts once. A show of C before that call
  // runs replaces B and posts nothing. When the call runs, C becomes current and B is never shown.
  const bool swapQueued = pending != nullptr;
  pending = window;
  if (!current)
    swap();
  else if (!swapQueued)
    post(nullptr, false);
}

// Captures the current window now; if another one is current when the call runs, nothing closes.
void CDialogManager::closeDialog() { post(current, true); }

void CDialogManager::post(CBaseWindow* closeTarget, bool isClose) {
  calls.push_back(std::make_unique<CDeferred>(*this, closeTarget, isClose));
  IDeferredCall* call = calls.back().get();
  CGameServices::getSingleton().postEventRecord(GAME_EVENT(GE_DEFERRED_CALL, reinterpret_cast<std::intptr_t>(call)));
}

void CDialogManager::runCall(CDeferred* call) {
  const bool isClose = call->isClose;
  CBaseWindow* target = call->closeTarget;
  // Erasing the unique_ptr destroys the call, so its fields are copied first.
  calls.remove_if([call](const std::unique_ptr<CDeferred>& owned) { return owned.get() == call; });
  // A swap uses whatever is pending when it runs, and does nothing if forget cleared it.
  if (!isClose)
    swap();
  else if (target && target == current)
    pop();
}

void CDialogManager::swap() {
  if (!pending) return;
  if (current) {
    // Deactivated while still in the GUI, so its widgets do not keep a stale active state.
    current->getRoot()->deactivate();
    overlay->removeChild(current->getRoot());
    covered.push_back(current);
  }
  current = pending;
  pending = nullptr;
  overlay->addChild(current->getRoot());
  // After the last pop the overlay is out of the GUI tree; it is hung back in before the new root
  // is activated.
  if (overlayDetached) attachOverlay();
  current->getRoot()->activate();
  current->onBecameCurrent();
  // The mouse may not move before the next click, so the window under it is looked up again now.
  refreshMouseTarget();
}

void CDialogManager::pop() {
  if (!current) return;
  current->getRoot()->deactivate();
  // The parent is checked because forget or the destructor may already have detached the root.
  if (current->getRoot()->getParent() == overlay) overlay->removeChild(current->getRoot());
  if (!covered.empty()) {
    current = covered.back();
    covered.pop_back();
    overlay->addChild(current->getRoot());
    if (overlayDetached) attachOverlay();
    current->getRoot()->activate();
    current->onBecameCurrent();
  } else {
    current = nullptr;
    // The overlay leaves a foreign sheet too, so it no longer covers it.
    if (overlay->getParent()) overlay->getParent()->removeChild(overlay);
    restoreGUISheet();
    overlayDetached = true;
  }
  refreshMouseTarget();
}

void CDialogManager::closeAll() {
  while (current) pop();
}

void CDialogManager::renderCurrent() {
  if (current) current->render();
}

void CDialogManager::restoreGUISheet() {
  CEGUI::System::getSingleton().getDefaultGUIContext().setRootWindow(sheet);
}

void CDialogManager::attachOverlay() {
  CEGUI::GUIContext& context = CEGUI::System::getSingleton().getDefaultGUIContext();
  CEGUI::Window* gui = context.getRootWindow();
  // A root set outside the manager keeps showing, with the overlay as its child on top. Otherwise
  // the overlay itself replaces the empty sheet as the root.
  if (gui && gui != sheet && gui != overlay)
    gui->addChild(overlay);
  else
    context.setRootWindow(overlay);
  overlayDetached = false;
}

void CDialogManager::forget(CBaseWindow* window) {
  if (pending == window) pending = nullptr;
  covered.erase(std::remove(covered.begin(), covered.end(), window), covered.end());
  for (auto& call : calls)
    if (call->closeTarget == window) call->closeTarget = nullptr;
  if (current == window) {
    // Like pop, but with no deactivate or activate and no mouse refresh, because the window is
    // being destroyed.
    if (overlay && window->getRoot() && window->getRoot()->getParent() == overlay)
      overlay->removeChild(window->getRoot());
    current = nullptr;
    if (!covered.empty()) {
      current = covered.back();
      covered.pop_back();
      overlay->addChild(current->getRoot());
      current->onBecameCurrent();
    } else if (guiAlive() && overlay) {
      if (overlay->getParent()) overlay->getParent()->removeChild(overlay);
      restoreGUISheet();
      overlayDetached = true;
    }
  }
}
