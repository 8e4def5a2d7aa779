/*
 * Writes each message to standard error and, when a display can show it, also in an SDL box over
 * the focused window. MessageBoxesShown makes that choice from SDL's running video driver, or from
 * the environment before SDL's video starts. WrapMessageText breaks the box's text into lines.
 */
#include "platform/message_box.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/video_driver.h"

namespace plat {

namespace {

// SDL's boxes on X11 do not wrap: a long line would run off the screen.
constexpr size_t kMessageBoxColumns = 72;

void Print(const std::string& caption, const std::string& text) {
  // Flushed at once, so the line is out before a box blocks or the process ends.
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  std::fflush(stderr);
}

void Show(Uint32 kind, const std::string& caption, const std::string& text) {
  Print(caption, text);
  if (!MessageBoxesShown()) return;
  // Over the focused window (a full-screen one would cover a box without a parent).
  SDL_Window* parent = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetKeyboardFocus() : nullptr;
  // Only the box's copy is wrapped; standard error already got the text unbroken.
  SDL_ShowSimpleMessageBox(kind, caption.c_str(), WrapMessageText(text, kMessageBoxColumns).c_str(), parent);
}

}  // namespace

std::string WrapMessageText(const std::string& text, size_t columns) {
  std::string wrapped;
  size_t lineStart = 0;  // in `wrapped`
  size_t at = 0;
  while (at < text.size()) {
    const size_t space = text.find_first_of(" \n", at);
    const size_t end = space == std::string::npos ? text.size() : space;
    const std::string word = text.substr(at, end - at);
    // Greedy fill: with columns 10, "aaaa bbbb cccc" keeps "aaaa bbbb" (4 + 1 + 4 = 9) and breaks
    // before "cccc", since 9 + 1 + 4 = 14 > 10. A word that starts an empty line is placed whole,
    // however long.
    if (wrapped.size() > lineStart && wrapped.size() - lineStart + 1 + word.size() > columns) {
      wrapped += '\n';
      lineStart = wrapped.size();
    } else if (wrapped.size() > lineStart) {
      wrapped += ' ';
    }
    wrapped += word;
    // A break in the text starts a fresh line, so the next word gets no leading space.
    if (end < text.size() && text[end] == '\n') {
      wrapped += '\n';
      lineStart = wrapped.size();
    }
    at = end + 1;
  }
  return wrapped;
}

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

void PrintErrorMessage(const std::string& caption, const std::string& text) { Print(caption, text); }

}  // namespace plat
