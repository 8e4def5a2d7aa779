// guiart <recipe> <font folder> <output folder>
//
// Draws the GUI skin's imageset pages from a text recipe and writes each page as "<page>.png"
// with its "<page>.imageset". Recipe lines ('#' starts a comment):
//   page <name> <width> <height>            starts a page; images are packed in rows, in order
//   font <file> <pixel height>              the caption font of the following plates
//   rect <image> <w> <h> <fill> <border> <border width>
//   plate <image> <w> <h> <fill> <border> <text> <caption...>
// Colours are ARGB in hex. A plate is a rectangle with a two-pixel border and its caption
// centred on it. Every picture is drawn with its edge pixels repeated one pixel around it, so
// that filtering a stretched picture never mixes in its neighbours.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <stb_image_write.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Page {
  std::string name;
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  int x = 0, y = 0, rowHeight = 0;  // packing cursor
  std::ostringstream images;
};

uint32_t Blend(uint32_t under, uint32_t colour, unsigned coverage) {
  const unsigned a = ((colour >> 24) * coverage) / 255;
  auto mix = [&](int shift) {
    const unsigned d = (under >> shift) & 0xFF, s = (colour >> shift) & 0xFF;
    return ((s * a + d * (255 - a)) / 255) << shift;
  };
  const unsigned outA = std::min(255u, a + ((under >> 24) * (255 - a)) / 255);
  return (outA << 24) | mix(16) | mix(8) | mix(0);
}

// Room for w x h and the one-pixel margin; (x, y) is the picture's own corner.
bool Place(Page& page, int w, int h, int& x, int& y) {
  w += 2;
  h += 2;
  if (page.x + w > page.width) {
    page.x = 0;
    page.y += page.rowHeight + 1;
    page.rowHeight = 0;
  }
  if (w > page.width || page.y + h > page.height) return false;
  x = page.x + 1;
  y = page.y + 1;
  page.x += w;
  page.rowHeight = std::max(page.rowHeight, h);
  return true;
}

void Rect(Page& page, int x, int y, int w, int h, uint32_t fill, uint32_t border, int borderWidth) {
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const bool edge = i < borderWidth || j < borderWidth || i >= w - borderWidth || j >= h - borderWidth;
      page.pixels[static_cast<size_t>(y + j) * page.width + x + i] = edge ? border : fill;
    }
}

// Repeats the picture's outer pixels into its margin.
void Bleed(Page& page, int x, int y, int w, int h) {
  auto at = [&](int px, int py) -> uint32_t& { return page.pixels[static_cast<size_t>(py) * page.width + px]; };
  for (int j = -1; j <= h; ++j)
    for (int i = -1; i <= w; ++i)
      if (i < 0 || j < 0 || i >= w || j >= h)
        at(x + i, y + j) = at(x + std::min(std::max(i, 0), w - 1), y + std::min(std::max(j, 0), h - 1));
}

bool Caption(Page& page, FT_Face face, int x, int y, int w, int h, uint32_t colour, const std::string& text) {
  int width = 0;
  for (unsigned char c : text) {
    if (FT_Load_Char(face, c, FT_LOAD_DEFAULT)) return false;
    width += static_cast<int>(face->glyph->advance.x >> 6);
  }
  const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
  const int descender = static_cast<int>(face->size->metrics.descender >> 6);
  int penX = x + (w - width) / 2;
  const int baseline = y + (h - (ascender - descender)) / 2 + ascender;
  for (unsigned char c : text) {
    if (FT_Load_Char(face, c, FT_LOAD_RENDER)) return false;
    const FT_GlyphSlot g = face->glyph;
    for (unsigned row = 0; row < g->bitmap.rows; ++row)
      for (unsigned col = 0; col < g->bitmap.width; ++col) {
        const int px = penX + g->bitmap_left + static_cast<int>(col);
        const int py = baseline - g->bitmap_top + static_cast<int>(row);
        if (px < x || py < y || px >= x + w || py >= y + h) continue;
        uint32_t& p = page.pixels[static_cast<size_t>(py) * page.width + px];
        p = Blend(p, colour, g->bitmap.buffer[row * g->bitmap.pitch + col]);
      }
    penX += static_cast<int>(g->advance.x >> 6);
  }
  return true;
}

bool Finish(const Page& page, const std::string& outDir) {
  std::vector<uint8_t> rgba(page.pixels.size() * 4);
  for (size_t i = 0; i < page.pixels.size(); ++i) {
    rgba[i * 4 + 0] = static_cast<uint8_t>(page.pixels[i] >> 16);
    rgba[i * 4 + 1] = static_cast<uint8_t>(page.pixels[i] >> 8);
    rgba[i * 4 + 2] = static_cast<uint8_t>(page.pixels[i]);
    rgba[i * 4 + 3] = static_cast<uint8_t>(page.pixels[i] >> 24);
  }
  const std::string png = outDir + "/" + page.name + ".png";
  if (!stbi_write_png(png.c_str(), page.width, page.height, 4, rgba.data(), page.width * 4)) {
    std::cerr << "guiart: cannot write " << png << "\n";
    return false;
  }
  std::ofstream xml(outDir + "/" + page.name + ".imageset");
  xml << "<?xml version=\"1.0\" ?>\n<Imageset version=\"2\" name=\"" << page.name << "\" imagefile=\"" << page.name
      << ".png\" nativeHorzRes=\"800\" nativeVertRes=\"600\" autoScaled=\"false\">\n"
      << page.images.str() << "</Imageset>\n";
  return static_cast<bool>(xml);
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
  FT_Library library;
  if (FT_Init_FreeType(&library)) return 1;
  FT_Face face = nullptr;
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
      if (!(in >> page.name >> page.width >> page.height) || page.width <= 0 || page.height <= 0)
        fail("page <name> <width> <height>");
      else
        page.pixels.assign(static_cast<size_t>(page.width) * page.height, 0);
    } else if (word == "font") {
      std::string file;
      int size = 0;
      if (face) FT_Done_Face(face);
      face = nullptr;
      if (!(in >> file >> size) || FT_New_Face(library, (std::string(argv[2]) + "/" + file).c_str(), 0, &face) ||
          FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)))
        fail("font: cannot load " + file);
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
      } else {
        Rect(page, x, y, w, h, fill, border, borderWidth);
        if (word == "plate" && !(face && Caption(page, face, x, y, w, h, text, caption))) fail("no caption font");
        Bleed(page, x, y, w, h);
        page.images << "  <Image name=\"" << name << "\" xPos=\"" << x << "\" yPos=\"" << y << "\" width=\"" << w
                    << "\" height=\"" << h << "\"/>\n";
      }
    } else {
      fail("unknown word " + word);
    }
  }
  if (ok && !page.name.empty()) ok = Finish(page, argv[3]);
  if (face) FT_Done_Face(face);
  FT_Done_FreeType(library);
  return ok ? 0 : 1;
}
