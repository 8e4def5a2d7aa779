/*
 * Fits the back buffer into the window at the largest scale that keeps its aspect ratio, centres
 * it, cuts the rest of the window into bar rectangles, and maps window pixels back through the
 * same fit. WindowToBackBuffer recomputes the box with FitLetterbox on each call, so any code that
 * fits the box from the same four sizes agrees with the mouse on where the picture lies.
 */
#include "platform/gl/letterbox.h"

#include <algorithm>
#include <cmath>

namespace plat::gl {

Letterbox FitLetterbox(unsigned backBufferWidth, unsigned backBufferHeight, unsigned windowWidth,
                       unsigned windowHeight) {
  Letterbox box;
  box.width = windowWidth;
  box.height = windowHeight;
  if (backBufferWidth == 0 || backBufferHeight == 0 || windowWidth == 0 || windowHeight == 0) return box;
  // The smaller ratio makes both sides fit: a 640x480 back buffer in a 1920x1080 window gives
  // ratios 3 and 2.25, scale 2.25, a 1440x1080 box at x 240, y 0.
  double scale = std::min(static_cast<double>(windowWidth) / backBufferWidth,
                          static_cast<double>(windowHeight) / backBufferHeight);
  // The min keeps rounding from pushing the box past the window, which also keeps the unsigned
  // subtractions below from wrapping.
  box.width = std::min(windowWidth, static_cast<unsigned>(std::lround(backBufferWidth * scale)));
  box.height = std::min(windowHeight, static_cast<unsigned>(std::lround(backBufferHeight * scale)));
  box.x = static_cast<int>((windowWidth - box.width) / 2);
  box.y = static_cast<int>((windowHeight - box.height) / 2);
  return box;
}

std::vector<Letterbox> LetterboxBars(const Letterbox& box, unsigned windowWidth, unsigned windowHeight) {
  std::vector<Letterbox> bars;
  auto add = [&](long x, long y, long width, long height) {
    if (width > 0 && height > 0)
      bars.push_back({static_cast<int>(x), static_cast<int>(y), static_cast<unsigned>(width), static_cast<unsigned>(height)});
  };
  const long w = windowWidth, h = windowHeight;
  // Clamping keeps the bars inside the window for a box that sticks out, and bottom and right
  // never fall below top and left, so no size goes negative.
  const long top = std::clamp<long>(box.y, 0, h), bottom = std::clamp<long>(box.y + static_cast<long>(box.height), top, h);
  const long left = std::clamp<long>(box.x, 0, w), right = std::clamp<long>(box.x + static_cast<long>(box.width), left, w);
  add(0, 0, w, top);
  add(0, bottom, w, h - bottom);
  // Side bars span only the rows between the top and bottom bars, so no two rectangles overlap.
  add(0, top, left, bottom - top);
  add(right, top, w - right, bottom - top);
  return bars;
}

namespace {

uint16_t MapAxis(int position, int boxStart, unsigned boxSize, unsigned backBufferSize) {
  if (backBufferSize == 0) return 0;
  // With the box above, window x 1679 gives floor(1439 * 640 / 1440) = 639, and x 100 gives a
  // negative value that the clamp turns into 0.
  double mapped = boxSize == 0 ? 0.0
                               : std::floor((static_cast<double>(position) - boxStart) * backBufferSize / boxSize);
  double clamped = std::clamp(mapped, 0.0, static_cast<double>(backBufferSize - 1));
  // The output is 16 bits, so sizes past 65536 pixels are capped there.
  return static_cast<uint16_t>(std::min(clamped, 65535.0));
}

}  // namespace

void WindowToBackBuffer(int windowX, int windowY, unsigned backBufferWidth, unsigned backBufferHeight,
                        unsigned windowWidth, unsigned windowHeight, uint16_t& x, uint16_t& y) {
  Letterbox box = FitLetterbox(backBufferWidth, backBufferHeight, windowWidth, windowHeight);
  x = MapAxis(windowX, box.x, box.width, backBufferWidth);
  y = MapAxis(windowY, box.y, box.height, backBufferHeight);
}

}  // namespace plat::gl
