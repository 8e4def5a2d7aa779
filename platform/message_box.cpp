#include "platform/message_box.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/video_driver.h"

namespace plat {

namespace {

void Show(Uint32 kind, const std::string& caption, const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  std::fflush(stderr);
  if (!MessageBoxesShown()) return;
  // Over the focused window (a full-screen one would cover a box without a parent).
  SDL_Window* parent = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetKeyboardFocus() : nullptr;
  SDL_ShowSimpleMessageBox(kind, caption.c_str(), text.c_str(), parent);
}

}  // namespace

bool MessageBoxesShown() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && VideoDriverShowsWindows(driver);
  }
  // A list of drivers that show nothing makes SDL show nothing.
  const std::vector<std::string> requested = RequestedVideoDrivers(std::getenv("SDL_VIDEODRIVER"));
  if (!requested.empty() && std::none_of(requested.begin(), requested.end(), VideoDriverShowsWindows)) return false;
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

void ShowErrorMessage(const std::string& caption, const std::string& text) {
  Show(SDL_MESSAGEBOX_ERROR, caption, text);
}

void ShowWarningMessage(const std::string& caption, const std::string& text) {
  Show(SDL_MESSAGEBOX_WARNING, caption, text);
}

}  // namespace plat
