#include "platform/gl/sdl_video.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <EGL/egl.h>
#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "platform/quit_signals.h"

namespace plat::gl {

std::shared_ptr<SdlVideo> SdlVideo::Acquire() {
  // Never released, so never destroyed.
  static std::shared_ptr<SdlVideo>* video = nullptr;
  if (video) return *video;
  // Ours before SDL's: SDL takes SIGINT and SIGTERM only while nobody else has, and its quit
  // event would not tell a signal from the last window's close.
  CatchQuitSignals();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
  // SDL would unload the GL library with the last GL window; this reference keeps it.
  SDL_GL_LoadLibrary(nullptr);
  video = new std::shared_ptr<SdlVideo>(new SdlVideo());
  return *video;
}

void DrawableSize(SDL_Window* window, int& width, int& height) {
  width = height = 0;
  if (window && SDL_GL_GetCurrentWindow() == window && SDL_GL_GetCurrentContext()) {
    if (glXGetCurrentContext()) {
      unsigned w = 0, h = 0;
      glXQueryDrawable(glXGetCurrentDisplay(), glXGetCurrentDrawable(), GLX_WIDTH, &w);
      glXQueryDrawable(glXGetCurrentDisplay(), glXGetCurrentDrawable(), GLX_HEIGHT, &h);
      width = static_cast<int>(w);
      height = static_cast<int>(h);
    } else if (eglGetCurrentContext() != EGL_NO_CONTEXT) {
      EGLint w = 0, h = 0;
      eglQuerySurface(eglGetCurrentDisplay(), eglGetCurrentSurface(EGL_DRAW), EGL_WIDTH, &w);
      eglQuerySurface(eglGetCurrentDisplay(), eglGetCurrentSurface(EGL_DRAW), EGL_HEIGHT, &h);
      width = w;
      height = h;
    }
  }
  if (width <= 0 || height <= 0) SDL_GL_GetDrawableSize(window, &width, &height);
}

namespace {

// Whether a window manager following the extended hints runs on the window's screen: it
// names its own window on the root window.
bool ManagedScreen(Display* display, ::Window window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return true;  // leave it alone
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;  // nobody ever named it on this server
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, attributes.root, check, 0, 1, False, XA_WINDOW, &type, &format,
                                        &count, &after, &data);
  const bool named = status == Success && type == XA_WINDOW && count == 1;
  if (data) XFree(data);
  return named;
}

}  // namespace

void CoverDisplayWithoutWindowManager(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  const ::Window xWindow = info.info.x11.window;
  SDL_Rect bounds;
  const int index = SDL_GetWindowDisplayIndex(window);
  if (!display || index < 0 || SDL_GetDisplayBounds(index, &bounds) != 0) return;
  XSync(display, False);
  if (ManagedScreen(display, xWindow)) return;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, xWindow, &attributes)) return;
  if (attributes.x == bounds.x && attributes.y == bounds.y && attributes.width == bounds.w &&
      attributes.height == bounds.h)
    return;
  XMoveResizeWindow(display, xWindow, bounds.x, bounds.y, static_cast<unsigned>(bounds.w),
                    static_cast<unsigned>(bounds.h));
  XRaiseWindow(display, xWindow);
  XSync(display, False);
}

SdlWindowHandle::~SdlWindowHandle() {
  if (window) SDL_DestroyWindow(window);
}

}  // namespace plat::gl
