// Which of SDL's video drivers put a window on a screen, and why none does: the program opens
// its window only where a player can see it, unless a driver without a screen is asked for by
// name (the tests and the headless runs ask for "offscreen").
#pragma once
#include <string>
#include <vector>

namespace plat {

// False for SDL's drivers that show nothing: "offscreen", "dummy" and "evdev" (the dummy one
// with keyboard input). Letter case is ignored, as SDL ignores it.
bool VideoDriverShowsWindows(const std::string& driver);

// The names in SDL_VIDEODRIVER's comma-separated list; none for null or empty.
std::vector<std::string> RequestedVideoDrivers(const char* requested);

// Whether `driver` is named in `requested`, SDL_VIDEODRIVER's comma-separated list (null or
// empty: nothing was asked for).
bool VideoDriverRequested(const std::string& driver, const char* requested);

// Whether a window on `driver` is acceptable: it shows one, or it was asked for by name.
bool VideoDriverUsable(const std::string& driver, const char* requested);

// The player's explanation when SDL found only `driver` (empty: none at all), from what
// DISPLAY and WAYLAND_DISPLAY hold (null or empty when unset).
std::string NoDisplayReason(const std::string& driver, const char* x11Display, const char* waylandDisplay);

}  // namespace plat
