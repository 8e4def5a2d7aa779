/*
 * Lays pictures out on a grid page, each scaled and optionally letterboxed into a window size
 * first, with its name written under it. Resize averages several bilinear reads from Sample for
 * each output pixel when shrinking. Letterbox uses Resize to fit the screen inside a black window.
 * MakeSheet makes every cell as large as the largest scaled picture, so the grid stays regular.
 * LoadPicture repacks stb_image's RGBA bytes into the canvas's ARGB words.
 */
#include "sheet.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>

namespace contactsheet {

namespace {

// The page background, followed by the colour of the title and name text.
const uint32_t kPage = 0xFF303438;
const uint32_t kInk = 0xFFF0F0F0;
const int kMargin = 16;
// Height of the strip under each cell that holds the picture's name.
const int kNameHeight = 22;

uint32_t Sample(const raster::Canvas& c, float x, float y) {
  x = std::clamp(x, 0.0f, static_cast<float>(c.width - 1));
  y = std::clamp(y, 0.0f, static_cast<float>(c.height - 1));
  const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
  const int x1 = std::min(x0 + 1, c.width - 1), y1 = std::min(y0 + 1, c.height - 1);
  const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
  const uint32_t top = raster::Lerp(c.At(x0, y0), c.At(x1, y0), fx);
  const uint32_t bottom = raster::Lerp(c.At(x0, y1), c.At(x1, y1), fx);
  return raster::Lerp(top, bottom, fy);
}

}  // namespace

raster::Canvas Resize(const raster::Canvas& source, int width, int height) {
  raster::Canvas out(std::max(1, width), std::max(1, height), 0xFF000000);
  // An empty source would make Sample's clamp bounds negative, so a black canvas of at least 1 x 1
  // is returned instead.
  if (source.width == 0 || source.height == 0) return out;
  // Source pixels per output pixel on each axis.
  const float sx = static_cast<float>(source.width) / out.width, sy = static_cast<float>(source.height) / out.height;
  // Shrinking averages a square of samples; growing reads one.
  const int taps = std::max(1, static_cast<int>(std::ceil(std::max(sx, sy))));
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      unsigned sums[4] = {0, 0, 0, 0};
      for (int j = 0; j < taps; ++j)
        for (int i = 0; i < taps; ++i) {
          // Sub-sample i of output pixel x lands at (x + (i + 0.5) / taps) * sx - 0.5 in source
          // pixel centres. With taps = 1 and sx = 2, pixel 0 reads 0.5, halfway between source
          // pixels 0 and 1.
          const uint32_t p = Sample(source, (x + (i + 0.5f) / taps) * sx - 0.5f, (y + (j + 0.5f) / taps) * sy - 0.5f);
          for (int k = 0; k < 4; ++k) sums[k] += (p >> (8 * k)) & 0xFF;
        }
      uint32_t pixel = 0;
      // Each byte, alpha included, is averaged on its own without premultiplying.
      for (int k = 0; k < 4; ++k) pixel |= (sums[k] / (taps * taps)) << (8 * k);
      out.pixels[static_cast<size_t>(y) * out.width + x] = pixel;
    }
  return out;
}

// Uses the smaller of the two ratios, so the whole screen fits. For example, 800 x 600 in a 1280 x
// 720 window gives fit = min(1.6, 1.2) = 1.2, a 960 x 720 image, pasted at x = 160, y = 0.
raster::Canvas Letterbox(const raster::Canvas& screen, int windowWidth, int windowHeight) {
  raster::Canvas window(windowWidth, windowHeight, 0xFF000000);
  const float fit = std::min(static_cast<float>(windowWidth) / screen.width, static_cast<float>(windowHeight) / screen.height);
  const int w = static_cast<int>(std::lround(screen.width * fit)), h = static_cast<int>(std::lround(screen.height * fit));
  window.Paste(Resize(screen, w, h), (windowWidth - w) / 2, (windowHeight - h) / 2);
  return window;
}

raster::Canvas MakeSheet(const std::vector<Picture>& pictures, const Options& options, const raster::Font& font) {
  int cellW = 0, cellH = 0;
  std::vector<raster::Canvas> cells;
  for (const Picture& picture : pictures) {
    const raster::Canvas shown = options.windowWidth > 0
                                     ? Letterbox(picture.canvas, options.windowWidth, options.windowHeight)
                                     : picture.canvas;
    cells.push_back(Resize(shown, static_cast<int>(std::lround(shown.width * options.scale)),
                           static_cast<int>(std::lround(shown.height * options.scale))));
    // Smaller pictures sit at the top left of their larger cell.
    cellW = std::max(cellW, cells.back().width);
    cellH = std::max(cellH, cells.back().height);
  }
  // Caps the columns at the picture count, so three pictures with columns = 4 give a page three
  // cells wide. The value stays at least 1 even with no pictures.
  const int columns = std::max(1, std::min(options.columns, static_cast<int>(pictures.size())));
  // Rounds up, so 5 pictures in 4 columns give 2 rows.
  const int rows = (static_cast<int>(pictures.size()) + columns - 1) / columns;
  const int titleHeight = options.title.empty() ? 0 : 40;
  // Each cell adds its width plus a margin after a leading margin. For example, two columns of 400
  // give 16 + 2 * 416 = 848.
  raster::Canvas page(kMargin + columns * (cellW + kMargin), titleHeight + kMargin + rows * (cellH + kNameHeight + kMargin),
                      kPage);
  if (titleHeight) font.DrawCentred(page, options.title, page.width / 2.0f, 26.0f, 22, page.width - 2 * kMargin, kInk);
  for (size_t i = 0; i < cells.size(); ++i) {
    const int column = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
    const int x = kMargin + column * (cellW + kMargin);
    const int y = titleHeight + kMargin + row * (cellH + kNameHeight + kMargin);
    page.Paste(cells[i], x, y);
    // Centres the name under its cell, in the middle of the name strip, no wider than the cell.
    font.DrawCentred(page, pictures[i].name, x + cellW / 2.0f, y + cellH + kNameHeight / 2.0f + 2, 14, cellW, kInk);
  }
  return page;
}

// Asking stb_image for 4 channels always yields RGBA bytes, whatever the file holds. They are
// repacked as 0xAARRGGBB.
bool LoadPicture(const std::string& path, raster::Canvas& out) {
  int w = 0, h = 0, channels = 0;
  unsigned char* rgba = stbi_load(path.c_str(), &w, &h, &channels, 4);
  if (!rgba) return false;
  out = raster::Canvas(w, h);
  for (size_t i = 0; i < out.pixels.size(); ++i) {
    const unsigned char* p = rgba + i * 4;
    out.pixels[i] = static_cast<uint32_t>(p[3]) << 24 | static_cast<uint32_t>(p[0]) << 16 |
                    static_cast<uint32_t>(p[1]) << 8 | p[2];
  }
  stbi_image_free(rgba);
  return true;
}

}  // namespace contactsheet
