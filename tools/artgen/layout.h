// Layers drawn over a recipe's picture from a layout file (recipe option layout=<file>, read
// beside the recipe file): the texts, labels and panels a screen's picture carries where the
// game lays its widgets over it. One command a line, in the picture's pixels, top row 0:
//
//   box    x0 y0 x1 y1 FILL [EDGE [width]]          a filled rectangle, optionally framed
//   text   x y height left|centre|right ARGB "text"  one line; y is the line's middle
//   para   x y width height lineheight left|centre ARGB "text"   words wrapped into lines
//   shape  kind cx cy rx ry FILL EDGE [turn]         one of the recipe shapes
//
// '#' starts a comment line. A text that does not fit its width is an error, not a shrunk line:
// the layout is changed instead.
#pragma once
#include <string>
#include <vector>

#include "raster.h"

namespace artgen {

struct LayoutCommand {
  std::string verb;
  std::vector<float> numbers;
  std::vector<uint32_t> colours;
  std::string word;  // the alignment or the shape's kind
  std::string text;
  std::string source;  // "file:line"
};

// Parses a layout's text; false with `error` ("file:line: reason") on a bad line.
bool ParseLayout(const std::string& text, const std::string& fileName, std::vector<LayoutCommand>& out,
                 std::string& error);

// Draws the commands in order; false with `error` for a text too wide for its place.
bool DrawLayout(const std::vector<LayoutCommand>& commands, const raster::Font& font, raster::Canvas& c,
                std::string& error);

// Splits `text` at spaces into lines no wider than `width` at `pixelHeight`; a word wider than
// the width alone is an error.
bool WrapWords(const std::string& text, const raster::Font& font, int pixelHeight, int width,
               std::vector<std::string>& lines);

}  // namespace artgen
