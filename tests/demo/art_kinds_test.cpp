// The art tool's panel pictures that others are seen through or past: a frame and a porthole with
// a clear middle, a halo of light around what it lights, a chain that keeps clear columns at the
// right and whose foot is always drawn, and a scale that is solid.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw.h"
#include "recipe.h"

namespace {

raster::Canvas Draw(const std::string& line) {
  std::vector<artgen::Recipe> recipes;
  std::string error;
  raster::Canvas canvas(1, 1);
  raster::Font font;
  EXPECT_TRUE(artgen::ParseRecipes(line, "r.txt", recipes, error)) << error;
  if (recipes.size() == 1) {
    EXPECT_TRUE(artgen::DrawFrame(recipes[0], 0, font, canvas, error)) << error;
  }
  return canvas;
}

}  // namespace

TEST(ArtKinds, PanelPicturesLeaveClearWhatThePanelShowsThrough) {
  const struct {
    const char* line;
    int x, y;        // a pixel that must be clear (x < 0: none)
    int inkX, inkY;  // one that must not
  } cases[] = {
      {"f.dds 148x48 frame FFE0C070 1 edge=6", 74, 24, 2, 2},
      {"p.dds 120x128 porthole FF807060,FF403020 1 inner=0.78", 60, 64, 60, 4},
      {"h.dds 76x84 halo FFFFE070 1", 38, 42, 38, 76},
      {"c.dds 32x328 chain FFB0B0B0,FF505050 1 anchor=1 right=4", 30, 200, 14, 320},
      {"g.dds 48x300 gauge FF203040,FFE0C070,FF40C060,FFE04030 1 from=109 to=289", -1, -1, 24, 150},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const raster::Canvas canvas = Draw(c.line);
    ASSERT_GT(canvas.width, c.inkX);
    if (c.x >= 0) {
      EXPECT_EQ(canvas.At(c.x, c.y) >> 24, 0u);
    }
    EXPECT_GT(canvas.At(c.inkX, c.inkY) >> 24, 0x80u);
  }
  // The chain's clear columns run its whole height.
  const raster::Canvas chain = Draw("c.dds 32x328 chain FFB0B0B0,FF505050 1 anchor=1 right=4");
  uint32_t right = 0;
  for (int y = 0; y < chain.height; ++y)
    for (int x = 28; x < 32; ++x) right |= chain.At(x, y) >> 24;
  EXPECT_EQ(right, 0u);
}
