// SDL events as the window events the engine expects: mouse in back-buffer pixels with the
// down-up-double-click-up order of a double click, keys as Windows virtual keys with set-1 scan
// codes and the character of the text event that follows the press, focus, moves and closing.
// A pure function, so tests feed it synthetic events.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/graphics.h"

namespace plat::gl {

// What the translation needs to know of each window; events for other windows are dropped.
struct SdlWindowGeometry {
  uint32_t windowId = 0;
  unsigned clientWidth = 0;  // in the units of SDL's mouse coordinates
  unsigned clientHeight = 0;
  unsigned backBufferWidth = 0;
  unsigned backBufferHeight = 0;
};

struct KeyCode {
  uint32_t virtualKey = 0;
  uint8_t scanCode = 0;  // set 1
  bool extended = false;
};

// False for keys without a virtual key.
bool TranslateKey(const SDL_Keysym& keysym, KeyCode& code);

// Translates one batch (one pump's events, in order). Moves and resizes of one window give
// one MovedOrResized, where the first of them stood.
std::vector<WindowEvent> TranslateSdlEvents(const std::vector<SDL_Event>& events,
                                            const std::vector<SdlWindowGeometry>& windows);

}  // namespace plat::gl
