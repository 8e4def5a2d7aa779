// Where the back buffer lies in a window of another size: scaled to fit with its own aspect
// ratio, centred, black bars on the two other sides. The present and the mouse share it.
#pragma once
#include <cstdint>
#include <vector>

namespace plat::gl {

struct Letterbox {
  int x = 0;  // window pixels from the top-left corner
  int y = 0;
  unsigned width = 0;
  unsigned height = 0;
};

// A back buffer or window of no size gives the whole window.
Letterbox FitLetterbox(unsigned backBufferWidth, unsigned backBufferHeight, unsigned windowWidth,
                       unsigned windowHeight);

// The window's pixels outside the box, as at most four rectangles (window pixels from the
// top-left corner, none empty, none overlapping): the bars above and below across the whole
// width, those left and right beside the box.
std::vector<Letterbox> LetterboxBars(const Letterbox& box, unsigned windowWidth, unsigned windowHeight);

// A window pixel as a back-buffer pixel, clamped to 0..size - 1 on each axis, so points on the
// bars land on the nearest edge.
void WindowToBackBuffer(int windowX, int windowY, unsigned backBufferWidth, unsigned backBufferHeight,
                        unsigned windowWidth, unsigned windowHeight, uint16_t& x, uint16_t& y);

}  // namespace plat::gl
