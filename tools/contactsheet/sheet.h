// One page of pictures: each shown as a player's window shows the 800 x 600 screen (scaled to
// fit a window size, centred between black bars), made smaller for the page, with its name
// under it, in rows.
#pragma once
#include <string>
#include <vector>

#include "raster.h"

namespace contactsheet {

struct Options {
  int columns = 4;
  float scale = 0.5f;     // of the window picture on the page
  int windowWidth = 0;    // the window the screen is shown in; 0: the picture's own size
  int windowHeight = 0;
  std::string title;
};

struct Picture {
  std::string name;  // written under it
  raster::Canvas canvas{0, 0};
};

// The screen as a window of that size shows it: scaled to fit with its shape kept, bilinear,
// centred, the rest black.
raster::Canvas Letterbox(const raster::Canvas& screen, int windowWidth, int windowHeight);
// Bilinear resampling to the given size.
raster::Canvas Resize(const raster::Canvas& source, int width, int height);
// The page; `font` writes the title and the names.
raster::Canvas MakeSheet(const std::vector<Picture>& pictures, const Options& options, const raster::Font& font);

// A PNG or JPEG file as a canvas; false when it cannot be read.
bool LoadPicture(const std::string& path, raster::Canvas& out);

}  // namespace contactsheet
