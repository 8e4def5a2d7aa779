// Where a picture shows anything: square tiles of its texels, each marked visible when a texel of
// the tile, or within a couple of texels of it (where filtering reaches), has an alpha above 0.
// A quad drawn over the picture by source alpha can leave out its invisible tiles and draw the
// same pixels.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/image.h"

namespace plat {

struct AlphaCoverage {
  static constexpr uint32_t TILE = 32;    // texels a side
  static constexpr uint32_t MARGIN = 2;   // texels around a tile that count towards it
  uint32_t width = 0, height = 0;         // of the picture
  uint32_t columns = 0, rows = 0;         // of tiles; the last ones may be cut short
  std::vector<bool> visible;              // by rows of tiles, top first
  bool opaque = false;                    // every texel has alpha 1

  bool IsVisible(uint32_t column, uint32_t row) const { return visible[row * columns + column]; }
  // The share of the picture's area in visible tiles, 0 to 1.
  double VisibleShare() const;
};

// The coverage of a level in `format`; false for a format whose alpha cannot be read.
bool ComputeAlphaCoverage(const ImageLevel& level, PixelFormat format, AlphaCoverage& coverage);

}  // namespace plat
