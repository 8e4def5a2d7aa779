// The program on a real X server with no window manager (Xvfb), where its message boxes are
// shown: a quit whose save fails tells the player in a box that waits for them when they closed
// the window, and only on standard error and in the log after a signal, which may come from a
// logout or a service manager with nobody to close a box.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <sys/wait.h>

#include <cstring>
#include <memory>
#include <string>

#include "program_fixture.h"

namespace {

using testsupport::ReadFile;

// The test's own connection to the program's X server.
class XServer {
 public:
  // A window may go between listing and looking at it: the call then fails, and Xlib's own
  // handler would end the test program for it.
  XServer() : m_display(XOpenDisplay(nullptr)) {
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  }
  ~XServer() {
    if (m_display) XCloseDisplay(m_display);
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  bool IsOpen() const { return m_display != nullptr; }

  // A mapped top-level window with this title; None while there is none.
  Window Find(const std::string& title) {
    Window root = DefaultRootWindow(m_display), parent = None, *children = nullptr;
    unsigned count = 0;
    Window found = None;
    if (!XQueryTree(m_display, root, &root, &parent, &children, &count)) return None;
    for (unsigned i = 0; i < count && found == None; ++i) {
      XWindowAttributes attributes;
      XTextProperty name{};
      if (!XGetWindowAttributes(m_display, children[i], &attributes) || attributes.map_state != IsViewable ||
          !XGetWMName(m_display, children[i], &name))
        continue;
      if (name.value && std::string(reinterpret_cast<const char*>(name.value), name.nitems) == title)
        found = children[i];
      if (name.value) XFree(name.value);
    }
    if (children) XFree(children);
    return found;
  }

  // What a window manager's close button sends.
  void AskToClose(Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(m_display, window, False, NoEventMask, &event);
    XFlush(m_display);
  }

 private:
  Display* m_display;
};

class ProgramOnADisplay : public programtest::Program {
 protected:
  void SetUp() override { ASSERT_STREQ(std::getenv("SDL_VIDEODRIVER"), "x11"); }
  const std::string errors = work.file("errors.txt");
};

// Ended by a signal, the program does not wait for anybody: it ends by itself with 1, the lost
// progress told on standard error and in the log. A box would hold it until it is killed.
TEST_F(ProgramOnADisplay, ASignalTellsOfLostProgressWithoutABox) {
  for (const int signalNumber : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(signalNumber));
    ShutTheStoreOut();
    const pid_t pid = StartAndLeaveRunning(errors, true);
    ASSERT_GT(pid, 0);
    const bool started = WaitForAFailedSaveAndTheWindow();
    const int status = EndBySignal(pid, started ? signalNumber : SIGKILL);
    OpenTheFolder();
    ASSERT_TRUE(started) << Log();
    EXPECT_EQ(status, 1) << "-1: killed after a minute, or ended by a signal";
    EXPECT_NE(ReadFile(errors).find("Error: " + LostText()), std::string::npos) << ReadFile(errors);
    EXPECT_NE(Log().find(" [ERROR] " + LostText()), std::string::npos) << Log();
  }
}

// The player who closes the window gets the box, over the window that still stands, and the
// program waits for them: it ends with 1 once the box is closed.
TEST_F(ProgramOnADisplay, AClosedWindowTellsOfLostProgressInABoxThatWaits) {
  XServer server;
  ASSERT_TRUE(server.IsOpen());
  ShutTheStoreOut();
  const pid_t pid = StartAndLeaveRunning(errors, true);
  ASSERT_GT(pid, 0);
  programtest::KillAtExit killer{pid};
  ASSERT_TRUE(WaitForAFailedSaveAndTheWindow()) << Log();
  Window game = None;
  ASSERT_TRUE(WaitUntil([&] { return (game = server.Find("Thalvery 0.76.7")) != None; }));
  server.AskToClose(game);

  Window box = None;
  const bool shown = WaitUntil([&] { return (box = server.Find("Error")) != None; });
  OpenTheFolder();
  ASSERT_TRUE(shown) << ReadFile(errors) << Log();
  EXPECT_NE(server.Find("Thalvery 0.76.7"), static_cast<Window>(None));
  EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "the program ended with its box up";
  EXPECT_NE(ReadFile(errors).find("Error: " + LostText()), std::string::npos) << ReadFile(errors);
  EXPECT_NE(Log().find(" [ERROR] " + LostText()), std::string::npos) << Log();

  server.AskToClose(box);
  killer.pid = 0;
  EXPECT_EQ(WaitForExit(pid), 1);
}

}  // namespace
