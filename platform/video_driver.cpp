/*
 * Sorts SDL video driver names into those that put a window on a screen and those that do not, and
 * splits the SDL_VIDEODRIVER value into names. VideoDriverUsable combines the two: a driver passes
 * when it shows windows or when it was named in the list. NoDisplayReason builds the player's
 * message from whichever display variables are set.
 */
#include "platform/video_driver.h"

#include <strings.h>

namespace plat {

namespace {
bool SameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }
// A null pointer and an empty string both count as unset.
bool Set(const char* value) { return value && *value; }
}  // namespace

bool VideoDriverShowsWindows(const std::string& driver) {
  for (const char* headless : {"offscreen", "dummy", "evdev"})
    if (SameName(driver, headless)) return false;
  // An empty name means no driver was found, which shows no window.
  return !driver.empty();
}

std::vector<std::string> RequestedVideoDrivers(const char* requested) {
  std::vector<std::string> names;
  if (!Set(requested)) return names;
  const std::string list = requested;
  // Testing start <= size keeps an empty last name after a trailing comma. "x11," gives "x11" and
  // "", and ",," gives three empty names.
  for (size_t start = 0; start <= list.size();) {
    size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    names.push_back(list.substr(start, comma - start));
    start = comma + 1;
  }
  return names;
}

bool VideoDriverRequested(const std::string& driver, const char* requested) {
  for (const std::string& name : RequestedVideoDrivers(requested))
    if (!driver.empty() && SameName(name, driver)) return true;
  return false;
}

bool VideoDriverUsable(const std::string& driver, const char* requested) {
  return VideoDriverShowsWindows(driver) || VideoDriverRequested(driver, requested);
}

std::string NoDisplayReason(const std::string& driver, const char* x11Display, const char* waylandDisplay) {
  std::string reason = "No display to show the game on: ";
  if (Set(x11Display) || Set(waylandDisplay)) {
    reason += "the display";
    if (Set(x11Display)) reason += std::string(" \"") + x11Display + "\" (DISPLAY)";
    if (Set(x11Display) && Set(waylandDisplay)) reason += " and";
    if (Set(waylandDisplay)) reason += std::string(" \"") + waylandDisplay + "\" (WAYLAND_DISPLAY)";
    reason += " could not be opened";
  } else {
    reason += "neither DISPLAY nor WAYLAND_DISPLAY is set";
  }
  if (!driver.empty()) reason += "; SDL offers only its \"" + driver + "\" video driver, which shows nothing";
  reason += ". SDL_VIDEODRIVER=offscreen runs the game without a display.";
  return reason;
}

}  // namespace plat
