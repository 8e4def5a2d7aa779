#include "platform/gl/sdl_video.h"

#include <SDL.h>
#include <EGL/egl.h>
#include <GL/glx.h>

#include <signal.h>

namespace plat::gl {

namespace {

volatile sig_atomic_t g_hangUp = 0;

void OnHangUp(int) { g_hangUp = 1; }

void CatchHangUp() {
  struct sigaction current {};
  if (sigaction(SIGHUP, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = OnHangUp;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGHUP, &action, nullptr);
}

}  // namespace

bool TakeHangUp() {
  if (!g_hangUp) return false;
  g_hangUp = 0;
  return true;
}

std::shared_ptr<SdlVideo> SdlVideo::Acquire() {
  // Never released, so never destroyed.
  static std::shared_ptr<SdlVideo>* video = nullptr;
  if (video) return *video;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
  CatchHangUp();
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

SdlWindowHandle::~SdlWindowHandle() {
  if (window) SDL_DestroyWindow(window);
}

}  // namespace plat::gl
