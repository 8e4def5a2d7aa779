// The art tool's panel pictures that others are seen through or past: a frame and a porthole with
// a clear middle, a halo of light around what it lights, a chain that keeps clear columns at the
// right and whose foot is always drawn, a scale that is solid, and a plate that keeps its right
// columns and bottom rows clear. The layout drawings that the map and the comics are made of ink
// where they say, and a picture drawn from a section of a layout holds that section only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw.h"
#include "layout.h"
#include "recipe.h"
#include "temp_dir.h"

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
      {"h.png 64x40 plate F0F8F0D0,FF806030 1 bottom=8", 32, 33, 32, 31},
      {"h.png 64x40 plate F0F8F0D0,FF806030 1 right=23", 42, 20, 40, 20},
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

namespace {

uint32_t Alpha(const raster::Canvas& c, int x, int y) { return c.At(x, y) >> 24; }

}  // namespace

TEST(ArtKinds, LayoutDrawingsInkWhereTheySay) {
  raster::Font font;
  const struct {
    const char* line;
    int inkX, inkY;      // must be solid
    int clearX, clearY;  // must be clear
    uint32_t colour;     // of the solid pixel, 0: any
  } cases[] = {
      // A polygon's edge band inside its outline, its fill within.
      {"poly FF0000FF FFFF0000 3 10 10 30 10 30 30 10 30", 20, 20, 5, 5, 0xFF0000FFu},
      {"poly FF0000FF FFFF0000 3 10 10 30 10 30 30 10 30", 11, 20, 33, 20, 0xFFFF0000u},
      // Rounded through its points: it bulges past the straight sides, never far.
      {"blob FF00FF00 00000000 0 20 10 30 20 20 30 10 20", 20, 20, 2, 2, 0xFF00FF00u},
      {"line 4 FFFFFFFF 5 40 35 40", 20, 41, 20, 45, 0xFFFFFFFFu},
      {"curve 4 FFFFFFFF 5 40 20 30 35 40", 20, 30, 20, 45, 0},
      {"grad 0 0 50 50 FF000000 FFFFFFFF", 25, 0, 60, 60, 0xFF000000u},
      {"grad 0 0 50 50 FF000000 FFFFFFFF", 25, 49, 60, 60, 0xFFFFFFFFu},
      // A fish looks left, its eye a hole in its head; mirrored it looks right.
      {"shape fish 50 50 40 40 FFF08020 FFF08020", 62, 46, 30, 46, 0},
      {"shape fish 50 50 -40 40 FFF08020 FFF08020", 38, 46, 70, 46, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<artgen::LayoutCommand> commands;
    std::string error;
    ASSERT_TRUE(artgen::ParseLayout(c.line, "l.layout", commands, error)) << error;
    raster::Canvas canvas(100, 100, 0);
    ASSERT_TRUE(artgen::DrawLayout(commands, font, canvas, error)) << error;
    EXPECT_EQ(Alpha(canvas, c.inkX, c.inkY), 0xFFu);
    if (c.colour) {
      EXPECT_EQ(canvas.At(c.inkX, c.inkY), c.colour);
    }
    EXPECT_EQ(Alpha(canvas, c.clearX, c.clearY), 0u);
  }
  // Wave marks land inside their rectangle, the same every time.
  std::vector<artgen::LayoutCommand> waves;
  std::string error;
  ASSERT_TRUE(artgen::ParseLayout("waves 20 20 80 60 12 10 FFFFFFFF", "l.layout", waves, error)) << error;
  raster::Canvas first(100, 100, 0), second(100, 100, 0);
  ASSERT_TRUE(artgen::DrawLayout(waves, font, first, error));
  ASSERT_TRUE(artgen::DrawLayout(waves, font, second, error));
  EXPECT_EQ(first.pixels, second.pixels);
  int inside = 0, outside = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) (x >= 12 && x < 88 && y >= 14 && y < 66 ? inside : outside) += Alpha(first, x, y) > 0;
  EXPECT_GT(inside, 60);
  EXPECT_EQ(outside, 0);
}

TEST(ArtKinds, APictureFromASectionHoldsThatSectionOnly) {
  testsupport::TempDir dir;
  dir.write("layouts/panels.layout",
            "# two panels\n"
            "section left\nbox 0 0 10 20 FFFF0000\n"
            "section right\nbox 10 0 20 20 FF0000FF\n");
  dir.write("r.txt",
            "l.png 20x20 clear - 1 layout=layouts/panels.layout section=left\n"
            "r.png 20x20 clear - 1 layout=layouts/panels.layout section=right\n"
            "x.png 20x20 clear - 1 layout=layouts/panels.layout section=middle\n");
  std::vector<artgen::Recipe> recipes;
  std::string error;
  ASSERT_TRUE(artgen::ParseRecipes(testsupport::ReadFile(dir.file("r.txt")), dir.file("r.txt"), recipes, error)) << error;
  ASSERT_EQ(recipes.size(), 3u);
  raster::Font font;
  raster::Canvas left(1, 1), right(1, 1), none(1, 1);
  ASSERT_TRUE(artgen::DrawFrame(recipes[0], 0, font, left, error)) << error;
  ASSERT_TRUE(artgen::DrawFrame(recipes[1], 0, font, right, error)) << error;
  EXPECT_EQ(left.At(5, 10), 0xFFFF0000u);
  EXPECT_EQ(Alpha(left, 15, 10), 0u);
  EXPECT_EQ(Alpha(right, 5, 10), 0u);
  EXPECT_EQ(right.At(15, 10), 0xFF0000FFu);
  // A section the layout lacks is a mistake in the recipe, not an empty picture.
  EXPECT_FALSE(artgen::DrawFrame(recipes[2], 0, font, none, error));
  EXPECT_NE(error.find("no section 'middle'"), std::string::npos) << error;
}
