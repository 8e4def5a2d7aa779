// contactsheet [--columns N] [--scale F] [--window WxH] [--title TEXT] [--font TTF] --out PAGE.png
//              PICTURE...
// Puts the pictures on one page in the order given, each named under it by its file name.
// --window shows each as a window of that size shows the 800 x 600 screen (letterboxed).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sheet.h"

// Reads options and picture paths from the command line, loads the font and every picture, then
// has MakeSheet lay the pictures out and writes the page as a PNG. Any argument that is not a
// known option followed by a value is taken as a picture path. The exit code is 2 for bad usage, 1
// when the font, a picture or the page cannot be read or written, and 0 on success.
int main(int argc, char** argv) {
  contactsheet::Options options;
  std::string out, fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const bool more = i + 1 < argc;
    if (std::strcmp(argv[i], "--columns") == 0 && more) options.columns = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--scale") == 0 && more) options.scale = static_cast<float>(std::atof(argv[++i]));
    else if (std::strcmp(argv[i], "--window") == 0 && more) {
      // A size sscanf cannot read as two numbers, such as "800", sets windowWidth to 0, so the
      // pictures are shown at their own size.
      if (std::sscanf(argv[++i], "%dx%d", &options.windowWidth, &options.windowHeight) != 2) options.windowWidth = 0;
    } else if (std::strcmp(argv[i], "--title") == 0 && more) options.title = argv[++i];
    else if (std::strcmp(argv[i], "--font") == 0 && more) fontPath = argv[++i];
    else if (std::strcmp(argv[i], "--out") == 0 && more) out = argv[++i];
    else files.push_back(argv[i]);
  }
  // The test "!(scale > 0)" also refuses a NaN scale. A window needs both sides positive, and a
  // windowWidth of 0 means no window.
  if (out.empty() || files.empty() || options.columns < 1 || !(options.scale > 0.0f) || options.windowWidth < 0 ||
      (options.windowWidth > 0 && options.windowHeight <= 0)) {
    std::fprintf(stderr, "usage: contactsheet [--columns N] [--scale F] [--window WxH] [--title TEXT] [--font TTF] "
                         "--out PAGE.png PICTURE...\n");
    return 2;
  }
  raster::Font font;
  if (!font.Load(fontPath)) {
    std::fprintf(stderr, "contactsheet: cannot load the font %s\n", fontPath.c_str());
    return 1;
  }
  std::vector<contactsheet::Picture> pictures;
  for (const std::string& file : files) {
    contactsheet::Picture picture;
    if (!contactsheet::LoadPicture(file, picture.canvas)) {
      std::fprintf(stderr, "contactsheet: cannot read %s\n", file.c_str());
      return 1;
    }
    const size_t slash = file.find_last_of('/');
    // Keeps only what follows the last slash, so "shots/menu.png" becomes "menu.png".
    picture.name = file.substr(slash == std::string::npos ? 0 : slash + 1);
    // Drops the last four characters, taken as the extension, so "menu.png" becomes "menu". A name
    // of four characters or fewer is kept whole.
    if (picture.name.size() > 4) picture.name.resize(picture.name.size() - 4);
    pictures.push_back(std::move(picture));
  }
  if (!raster::WritePng(out, contactsheet::MakeSheet(pictures, options, font))) {
    std::fprintf(stderr, "contactsheet: cannot write %s\n", out.c_str());
    return 1;
  }
  std::printf("contactsheet: %zu pictures -> %s\n", pictures.size(), out.c_str());
  return 0;
}
