#include "x11_desktop.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

// Last: Xlib's internals define min and max.
#include <X11/Xlibint.h>
#include <X11/extensions/xtestproto.h>
#undef min
#undef max

extern char** environ;

namespace testsupport {

namespace {

// Long enough for a server on a crowded machine; it only ends a start that never comes.
const auto kStartBound = std::chrono::seconds(60);

// XTEST's fake input request, made here from the protocol's own description. `dpy` is the
// name Xlib's request macros expect.
void SendFakeInput(Display* dpy, int opcode, int type, int detail, int x, int y) {
  xXTestFakeInputReq* req;
  LockDisplay(dpy);
  GetReq(XTestFakeInput, req);
  req->reqType = static_cast<CARD8>(opcode);
  req->xtReqType = X_XTestFakeInput;
  req->type = static_cast<BYTE>(type);
  req->detail = static_cast<BYTE>(detail);
  req->pad0 = 0;
  req->time = CurrentTime;
  req->root = None;  // motion: on the screen the pointer is on
  req->pad1 = req->pad2 = req->pad3 = 0;
  req->rootX = static_cast<INT16>(x);
  req->rootY = static_cast<INT16>(y);
  req->pad4 = 0;
  req->pad5 = 0;
  req->deviceid = 0;
  UnlockDisplay(dpy);
  SyncHandle();
}

}  // namespace

X11Desktop::X11Desktop() {
  m_pDisplay = XOpenDisplay(nullptr);
  if (!m_pDisplay) return;
  int event = 0, error = 0;
  if (!XQueryExtension(m_pDisplay, "XTEST", &m_nTestOpcode, &event, &error)) m_nTestOpcode = -1;
}

X11Desktop::~X11Desktop() {
  if (m_pDisplay) {
    if (m_nOther) XDestroyWindow(m_pDisplay, m_nOther);
    XCloseDisplay(m_pDisplay);
  }
  if (m_nManager > 0) {
    kill(m_nManager, SIGTERM);
    waitpid(m_nManager, nullptr, 0);
  }
  if (m_nOutput >= 0) close(m_nOutput);
}

bool X11Desktop::StartWindowManager(std::string& error) {
  if (!m_pDisplay) {
    error = "no X server";
    return false;
  }
  // A window mapped while it is still starting may never be managed. It is ready when it runs
  // its start-up command, which prints a word on its standard output: a pipe read here.
  int ready[2];
  if (pipe2(ready, O_CLOEXEC) != 0) {
    error = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  // Its own settings folders: stock behaviour whatever the user's, nothing written into the home.
  std::vector<std::string> settings = {"XDG_CONFIG_HOME=" + m_home.path() + "/config",
                                       "XDG_CACHE_HOME=" + m_home.path() + "/cache",
                                       "XDG_DATA_HOME=" + m_home.path() + "/data"};
  std::vector<char*> env;
  for (char** entry = environ; *entry; ++entry)
    if (std::strncmp(*entry, "XDG_", 4) != 0) env.push_back(*entry);
  for (std::string& entry : settings) env.push_back(entry.data());
  env.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ready[1], 1);
  const std::string log = m_home.file("openbox.log");
  posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  char name[] = "openbox", noSession[] = "--sm-disable", startup[] = "--startup", command[] = "echo running";
  char* argv[] = {name, noSession, startup, command, nullptr};
  const int spawned = posix_spawnp(&m_nManager, "openbox", &actions, nullptr, argv, env.data());
  posix_spawn_file_actions_destroy(&actions);
  close(ready[1]);
  if (spawned != 0) {
    m_nManager = -1;
    close(ready[0]);
    error = std::string("openbox cannot be started: ") + std::strerror(spawned);
    return false;
  }

  // Kept open while it runs: a write to a pipe nobody reads would end it.
  m_nOutput = ready[0];
  std::string said;
  const auto deadline = std::chrono::steady_clock::now() + kStartBound;
  while (said.find("running\n") == std::string::npos) {
    using std::chrono::milliseconds;
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd output = {ready[0], POLLIN, 0};
    char buffer[256];
    const ssize_t got = left.count() > 0 && poll(&output, 1, static_cast<int>(left.count())) > 0
                            ? read(ready[0], buffer, sizeof buffer)
                            : -1;
    if (got <= 0) {
      error = (got == 0 ? "openbox ended before it was running: " : "openbox never said it was running: ") +
              ReadFile(log);
      return false;
    }
    said.append(buffer, static_cast<size_t>(got));
  }
  return true;
}

void X11Desktop::OpenOtherWindow() {
  const int screen = DefaultScreen(m_pDisplay);
  // In the screen's corner, clear of the game's window in the middle.
  m_nOther = XCreateSimpleWindow(m_pDisplay, RootWindow(m_pDisplay, screen), 0, 0, 200, 150, 0,
                                 BlackPixel(m_pDisplay, screen), WhitePixel(m_pDisplay, screen));
  XStoreName(m_pDisplay, m_nOther, "another program");
  XMapWindow(m_pDisplay, m_nOther);
  if (m_nManager > 0) {
    // Asked as a pager asks: a window manager follows that whatever its focus rules.
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = m_nOther;
    event.xclient.message_type = XInternAtom(m_pDisplay, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(m_pDisplay, RootWindow(m_pDisplay, screen), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
  } else {
    XSync(m_pDisplay, False);
    XSetInputFocus(m_pDisplay, m_nOther, RevertToPointerRoot, CurrentTime);
  }
  XFlush(m_pDisplay);
}

void X11Desktop::CloseOtherWindow() {
  if (!m_nOther) return;
  XDestroyWindow(m_pDisplay, m_nOther);
  m_nOther = 0;
  XFlush(m_pDisplay);
}

void X11Desktop::FakeInput(int type, int detail, int x, int y) {
  if (m_nTestOpcode >= 0) SendFakeInput(m_pDisplay, m_nTestOpcode, type, detail, x, y);
}

void X11Desktop::MovePointer(int x, int y) {
  FakeInput(MotionNotify, False, x, y);
  XFlush(m_pDisplay);
}

void X11Desktop::Click(int x, int y) {
  FakeInput(MotionNotify, False, x, y);
  FakeInput(ButtonPress, Button1, 0, 0);
  FakeInput(ButtonRelease, Button1, 0, 0);
  XFlush(m_pDisplay);
}

bool X11Desktop::OuterPosition(XWindowId window, int& x, int& y) const {
  if (!window) return false;
  ::Window outer = window;
  for (;;) {
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(m_pDisplay, outer, &root, &parent, &children, &count)) return false;
    if (children) XFree(children);
    if (parent == root || parent == 0) break;
    outer = parent;
  }
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(m_pDisplay, outer, &attributes)) return false;
  x = attributes.x;
  y = attributes.y;
  return true;
}

int X11Desktop::ScreenWidth() const { return DisplayWidth(m_pDisplay, DefaultScreen(m_pDisplay)); }
int X11Desktop::ScreenHeight() const { return DisplayHeight(m_pDisplay, DefaultScreen(m_pDisplay)); }

}  // namespace testsupport
