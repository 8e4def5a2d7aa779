// Shows every window and dialog of the front end: the one on screen (current), the one about to
// be shown (pending) and the covered ones beneath it. While a dialog is open a full-screen
// overlay that draws nothing lies over the rest of the GUI with the dialog's root as its child.
// Swaps and closes asked for while a dialog is open run later, from the game controller's event
// loop (GE_DEFERRED_CALL), never inside the GUI event that asked for them.
#pragma once
#include <CEGUI/CEGUI.h>

#include <deque>
#include <list>
#include <memory>

#include "Services/game_event.h"

class CBaseWindow;

class CDialogManager {
 public:
  // The one manager, made on first use.
  static CDialogManager& getSingleton();
  // Destroys the one manager with its windows while the GUI system still exists; the next
  // getSingleton makes a fresh one. Its deferred calls still queued leave the event queue.
  static void destroySingleton();
  // A window that goes away leaves the manager (current, pending or covered).
  static void forgetWindow(CBaseWindow* window);
  // A dialog stands on screen: the manager exists, has a current dialog and its overlay is in
  // the GUI sheet's tree. Never makes the manager.
  static bool isDialogOnScreen();

  CDialogManager();
  ~CDialogManager();
  CDialogManager(const CDialogManager&) = delete;
  CDialogManager& operator=(const CDialogManager&) = delete;

  // At once while no dialog is open, else deferred. Showing the current or the pending window
  // again does nothing; a second show while one is pending replaces it.
  void showDialog(CBaseWindow* window);
  // Deferred: closes the dialog that is current now, if it still is when the call runs.
  void closeDialog();
  // Closes every open dialog at once.
  void closeAll();
  // The current dialog's own drawing.
  void renderCurrent();
  // Makes the manager's empty root the GUI sheet.
  void restoreGUISheet();

  CBaseWindow* getCurrent() const { return current; }
  CBaseWindow* getPending() const { return pending; }
  const std::deque<CBaseWindow*>& getCovered() const { return covered; }
  CEGUI::Window* getOverlay() const { return overlay; }
  CEGUI::Window* getSheet() const { return sheet; }
  // Deferred calls posted and not yet run.
  size_t getQueuedCallCount() const { return calls.size(); }

 private:
  class CDeferred;
  friend class CDeferred;

  void post(CBaseWindow* closeTarget, bool isClose);
  void runCall(CDeferred* call);
  void swap();
  void pop();
  void attachOverlay();
  void forget(CBaseWindow* window);

  CBaseWindow* current = nullptr;
  CBaseWindow* pending = nullptr;
  CEGUI::Window* overlay = nullptr;
  CEGUI::Window* sheet = nullptr;
  std::deque<CBaseWindow*> covered;
  bool overlayCreated = false;
  bool overlayDetached = true;
  std::list<std::unique_ptr<CDeferred>> calls;
};
