// The X server a test runs on, as a user's desktop around the game's window: a window manager
// started on it, another program's window that takes the focus, and the pointer moved and
// clicked through the server (the XTEST extension), so the window manager sees the clicks as it
// sees a user's.
#pragma once
#include <sys/types.h>

#include <string>

#include "temp_dir.h"

// Xlib's display, without Xlib's macros (Bool, None, Status) in every test that uses this.
struct _XDisplay;

namespace testsupport {

// An X window id.
using XWindowId = unsigned long;

class X11Desktop {
 public:
  // Opens its own connection to $DISPLAY.
  X11Desktop();
  // Stops the window manager it started.
  ~X11Desktop();
  X11Desktop(const X11Desktop&) = delete;
  X11Desktop& operator=(const X11Desktop&) = delete;

  bool IsOpen() const { return m_pDisplay != nullptr; }

  // Starts openbox with its stock settings and waits until it runs (the bound only ends a start
  // that never gets there). False with the reason otherwise.
  bool StartWindowManager(std::string& error);

  // Another program's window, mapped and made the active one: it takes the focus from the game.
  // Closing it lets a window manager give the focus back.
  void OpenOtherWindow();
  void CloseOtherWindow();

  // The pointer to a screen point; a left click there. Both need the server's XTEST.
  bool CanFakeInput() const { return m_nTestOpcode >= 0; }
  void MovePointer(int x, int y);
  void Click(int x, int y);

  // The screen position of the window's outermost ancestor below the root: the frame a window
  // manager put around it, else the window itself. False for no window (0).
  bool OuterPosition(XWindowId window, int& x, int& y) const;

  int ScreenWidth() const;
  int ScreenHeight() const;

 private:
  void FakeInput(int type, int detail, int x, int y);

  _XDisplay* m_pDisplay = nullptr;
  int m_nTestOpcode = -1;
  pid_t m_nManager = -1;
  int m_nOutput = -1;  // the window manager's standard output
  XWindowId m_nOther = 0;
  TempDir m_home;  // the window manager's settings and cache folders
};

}  // namespace testsupport
