/*
 * Finds where a picture's alpha is nonzero, tile by tile, and how much of its area those tiles
 * cover. ComputeAlphaCoverage fills an AlphaCoverage from one level, reading texels in place or
 * from a converted copy. VisibleShare then adds up the areas of the visible tiles.
 */
#include "platform/alpha_coverage.h"

#include <algorithm>

namespace plat {

double AlphaCoverage::VisibleShare() const {
  if (width == 0 || height == 0) return 0.0;
  double area = 0.0;
  for (uint32_t row = 0; row < rows; ++row)
    for (uint32_t column = 0; column < columns; ++column)
      if (IsVisible(column, row))
        area += static_cast<double>(std::min(TILE, width - column * TILE)) * std::min(TILE, height - row * TILE);
  return area / (static_cast<double>(width) * height);
}

bool ComputeAlphaCoverage(const ImageLevel& level, PixelFormat format, AlphaCoverage& coverage) {
  // A8R8G8B8 texels are read where they lie: a converted copy of a large picture would double
  // its memory while it loads.
  const bool direct = format == FMT_A8R8G8B8 && level.bytes.size() >= static_cast<size_t>(level.width) * level.height * 4;
  std::vector<uint32_t> argb;
  if (!direct && !ConvertToArgb(level, format, argb)) return false;
  // For a format that cannot be converted, the function returns before this reset, so the caller's
  // coverage stays as it was.
  coverage = AlphaCoverage();
  coverage.width = level.width;
  coverage.height = level.height;
  coverage.columns = (level.width + AlphaCoverage::TILE - 1) / AlphaCoverage::TILE;
  coverage.rows = (level.height + AlphaCoverage::TILE - 1) / AlphaCoverage::TILE;
  coverage.visible.assign(static_cast<size_t>(coverage.columns) * coverage.rows, false);
  // Each texel that shows marks every tile whose area, grown by the margin, holds it.
  const uint32_t T = AlphaCoverage::TILE, M = AlphaCoverage::MARGIN;
  coverage.opaque = true;
  for (uint32_t y = 0; y < level.height; ++y) {
    // These are the tile rows a texel reaches once grown by the margin. For y = 33 they run from
    // 31 / 32 = 0 to 35 / 32 = 1, and for y = 40 only row 1 is touched. The min keeps the last row
    // in range.
    const uint32_t rowFirst = (y >= M ? y - M : 0) / T, rowLast = std::min((y + M) / T, coverage.rows - 1);
    const size_t line = static_cast<size_t>(y) * level.width;
    for (uint32_t x = 0; x < level.width; ++x) {
      // Read in place, byte 3 of each four-byte texel is the alpha; a converted texel keeps alpha
      // in its top 8 bits.
      const uint32_t alpha = direct ? level.bytes[(line + x) * 4 + 3] : argb[line + x] >> 24;
      if (alpha != 0xFF) coverage.opaque = false;
      if (alpha == 0) continue;
      const uint32_t columnFirst = (x >= M ? x - M : 0) / T, columnLast = std::min((x + M) / T, coverage.columns - 1);
      for (uint32_t row = rowFirst; row <= rowLast; ++row)
        for (uint32_t column = columnFirst; column <= columnLast; ++column)
          coverage.visible[static_cast<size_t>(row) * coverage.columns + column] = true;
    }
  }
  return true;
}

}  // namespace plat
