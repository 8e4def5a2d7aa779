// guiart <recipe> <font folder> <output folder>
//
// Draws the GUI skin's imageset pages from a text recipe and writes each page as "<page>.png"
// with its "<page>.imageset". Recipe lines ('#' starts a comment):
//   page <name> <width> <height>            starts a page; images are packed in rows, in order
//   font <file> <pixel height>              the caption font of the following plates
//   rect <image> <w> <h> <fill> <border> <border width>
//   plate <image> <w> <h> <fill> <border> <text> <caption...>
// Colours are ARGB in hex. A plate is a rectangle with a two-pixel border and its caption
// centred on it, shrunk where it would not fit inside the border. Every picture is set with its
// edge pixels repeated one pixel around it, so that filtering a stretched picture never mixes
// in its neighbours. Drawing, text and PNG writing are the art tools' rasteriser (raster.h).
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "raster.h"

namespace {

struct Page {
  std::string name;
  raster::Canvas canvas{0, 0};
  int x = 0, y = 0, rowHeight = 0;  // packing cursor
  std::ostringstream images;
};

// Room for w x h and the one-pixel margin; (x, y) is the picture's own corner.
bool Place(Page& page, int w, int h, int& x, int& y) {
  w += 2;
  h += 2;
  if (page.x + w > page.canvas.width) {
    page.x = 0;
    page.y += page.rowHeight + 1;
    page.rowHeight = 0;
  }
  if (w > page.canvas.width || page.y + h > page.canvas.height) return false;
  x = page.x + 1;
  y = page.y + 1;
  page.x += w;
  page.rowHeight = std::max(page.rowHeight, h);
  return true;
}

// Sets the picture into the page and repeats its outer pixels into the margin around it.
void SetWithMargin(Page& page, const raster::Canvas& picture, int x, int y) {
  raster::Canvas& c = page.canvas;
  const int w = picture.width, h = picture.height;
  for (int j = -1; j <= h; ++j)
    for (int i = -1; i <= w; ++i)
      c.pixels[static_cast<size_t>(y + j) * c.width + x + i] =
          picture.At(std::min(std::max(i, 0), w - 1), std::min(std::max(j, 0), h - 1));
}

bool Finish(const Page& page, const std::string& outDir) {
  const std::string png = outDir + "/" + page.name + ".png";
  if (!raster::WritePng(png, page.canvas)) {
    std::cerr << "guiart: cannot write " << png << "\n";
    return false;
  }
  std::ostringstream xml;
  xml << "<?xml version=\"1.0\" ?>\n<Imageset version=\"2\" name=\"" << page.name << "\" imagefile=\"" << page.name
      << ".png\" nativeHorzRes=\"800\" nativeVertRes=\"600\" autoScaled=\"false\">\n"
      << page.images.str() << "</Imageset>\n";
  return raster::WriteText(outDir + "/" + page.name + ".imageset", xml.str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: guiart <recipe> <font folder> <output folder>\n";
    return 2;
  }
  std::ifstream recipe(argv[1]);
  if (!recipe) {
    std::cerr << "guiart: cannot read " << argv[1] << "\n";
    return 1;
  }
  raster::Font font;
  bool haveFont = false;
  int fontSize = 0;
  Page page;
  bool ok = true;
  std::string line;
  int lineNumber = 0;
  while (ok && std::getline(recipe, line)) {
    ++lineNumber;
    std::istringstream in(line);
    std::string word;
    if (!(in >> word) || word[0] == '#') continue;
    auto fail = [&](const std::string& why) {
      std::cerr << argv[1] << ":" << lineNumber << ": " << why << "\n";
      ok = false;
    };
    if (word == "page") {
      if (!page.name.empty()) ok = Finish(page, argv[3]);
      page = Page();
      int width = 0, height = 0;
      if (!(in >> page.name >> width >> height) || width <= 0 || height <= 0)
        fail("page <name> <width> <height>");
      else
        page.canvas = raster::Canvas(width, height);
    } else if (word == "font") {
      std::string file;
      haveFont = (in >> file >> fontSize) && fontSize > 0 && font.Load(std::string(argv[2]) + "/" + file);
      if (!haveFont) fail("font: cannot load " + file);
    } else if (word == "rect" || word == "plate") {
      std::string name;
      int w = 0, h = 0, x = 0, y = 0, borderWidth = 2;
      uint32_t fill = 0, border = 0, text = 0;
      in >> name >> w >> h >> std::hex >> fill >> border;
      if (word == "rect")
        in >> std::dec >> borderWidth;
      else
        in >> text >> std::ws;
      std::string caption;
      std::getline(in, caption);
      if (!in.eof() && in.fail()) {
        fail("bad " + word + " line");
      } else if (page.name.empty() || w <= 0 || h <= 0 || !Place(page, w, h, x, y)) {
        fail("no room for " + name);
      } else if (word == "plate" && !haveFont) {
        fail("no caption font");
      } else {
        raster::Canvas picture(w, h, fill);
        if (borderWidth > 0) raster::Border(picture, borderWidth, border);
        if (word == "plate")
          font.DrawCentred(picture, caption, w / 2.0f, h / 2.0f, fontSize, w - 2 * borderWidth, text);
        SetWithMargin(page, picture, x, y);
        page.images << "  <Image name=\"" << name << "\" xPos=\"" << x << "\" yPos=\"" << y << "\" width=\"" << w
                    << "\" height=\"" << h << "\"/>\n";
      }
    } else {
      fail("unknown word " + word);
    }
  }
  if (ok && !page.name.empty()) ok = Finish(page, argv[3]);
  return ok ? 0 : 1;
}
