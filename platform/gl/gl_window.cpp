#include "platform/gl/gl_window.h"

#include <SDL.h>

#include "platform/cp1251.h"

namespace plat::gl {

GlWindow::GlWindow(std::shared_ptr<GlWindowRegistry> registry, std::shared_ptr<SdlWindowHandle> handle)
    : m_pRegistry(std::move(registry)), m_pHandle(std::move(handle)), m_nId(SDL_GetWindowID(m_pHandle->window)) {
  m_pRegistry->windows[m_nId] = this;
}

GlWindow::~GlWindow() {
  m_pRegistry->windows.erase(m_nId);
  if (!m_bDestroyed) SDL_HideWindow(m_pHandle->window);
}

void GlWindow::Destroy() {
  SDL_HideWindow(m_pHandle->window);
  m_bDestroyed = true;
}

void GlWindow::SetTitle(const std::string& title) {
  SDL_SetWindowTitle(m_pHandle->window, Cp1251ToUtf8(title).c_str());
}

void GlWindow::GetPosition(int& x, int& y) const { SDL_GetWindowPosition(m_pHandle->window, &x, &y); }

void GlWindow::SetPosition(int x, int y) { SDL_SetWindowPosition(m_pHandle->window, x, y); }

void GlWindow::Centre() {
  SDL_Window* window = m_pHandle->window;
  int display = SDL_GetWindowDisplayIndex(window);
  SDL_Rect bounds;
  if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0) return;
  int width = 0, height = 0;
  SDL_GetWindowSize(window, &width, &height);
  // A new window asks for the point that centres its client area, and a window manager puts its
  // frame's corner there. SDL places the client area itself when it moves a window: the frame is
  // added back so the window lands where it started.
  int top = 0, left = 0;
  SDL_GetWindowBordersSize(window, &top, &left, nullptr, nullptr);
  SDL_SetWindowPosition(window, bounds.x + (bounds.w - width) / 2 + left, bounds.y + (bounds.h - height) / 2 + top);
}

void GlWindow::GetClientSize(unsigned& width, unsigned& height) const {
  // In pixels, as GL draws them; no high-density mode is asked for, so they are SDL's units too.
  int w = 0, h = 0;
  DrawableSize(m_pHandle->window, w, h);
  width = static_cast<unsigned>(w > 0 ? w : 0);
  height = static_cast<unsigned>(h > 0 ? h : 0);
}

void GlWindow::SetClientSize(unsigned width, unsigned height) {
  SDL_SetWindowSize(m_pHandle->window, static_cast<int>(width), static_cast<int>(height));
}

bool GlWindow::IsMinimised() const { return (SDL_GetWindowFlags(m_pHandle->window) & SDL_WINDOW_MINIMIZED) != 0; }

void GlWindow::SetFullscreen(bool fullscreen) {
  SDL_SetWindowFullscreen(m_pHandle->window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  if (fullscreen) CoverDisplayWithoutWindowManager(m_pHandle->window);
}

bool GlWindow::IsFullscreen() const {
  return (SDL_GetWindowFlags(m_pHandle->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void GlWindow::SetSystemCursorVisible(bool visible) {
  // SDL hides its cursor only while the pointer is over one of its windows.
  SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void GlWindow::PostCloseRequest() {
  SDL_Event event;
  SDL_zero(event);
  event.type = SDL_WINDOWEVENT;
  event.window.event = SDL_WINDOWEVENT_CLOSE;
  event.window.windowID = m_nId;
  SDL_PushEvent(&event);
}

}  // namespace plat::gl
