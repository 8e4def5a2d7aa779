// The GUI skin as the game loads it, for the fuzz target and its seed maker: the files of
// data/gui, and the two imagesets the build draws from data/gui/guiart.txt, made here from the
// same recipe (the fuzz tree does not run the drawing tool; the pictures themselves are not
// needed to read the skin).
#pragma once
#include <algorithm>
#include <map>
#include <sstream>
#include <string>

#include "fuzz_seeds.h"

namespace fuzzsupport {

// Each page of the recipe as "<page>.imageset", images packed in rows as the drawing tool does.
inline std::map<std::string, std::string> ImagesetsFromRecipe(const std::string& recipe) {
  std::map<std::string, std::string> out;
  std::string page;
  std::ostringstream images;
  int width = 0, height = 0, x = 0, y = 0, rowHeight = 0;
  auto finish = [&] {
    if (page.empty()) return;
    out[page + ".imageset"] = "<?xml version=\"1.0\" ?>\n<Imageset version=\"2\" name=\"" + page + "\" imagefile=\"" +
                              page + ".png\" nativeHorzRes=\"800\" nativeVertRes=\"600\" autoScaled=\"false\">\n" +
                              images.str() + "</Imageset>\n";
    images.str("");
  };
  std::istringstream lines(recipe);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string word, name;
    words >> word;
    if (word == "page") {
      finish();
      words >> page >> width >> height;
      x = y = rowHeight = 0;
    } else if (word == "rect" || word == "plate") {
      int w = 0, h = 0;
      words >> name >> w >> h;
      if (x + w + 2 > width) {
        x = 0;
        y += rowHeight + 1;
        rowHeight = 0;
      }
      images << "  <Image name=\"" << name << "\" xPos=\"" << x + 1 << "\" yPos=\"" << y + 1 << "\" width=\"" << w
             << "\" height=\"" << h << "\"/>\n";
      x += w + 2;
      rowHeight = std::max(rowHeight, h + 2);
    }
  }
  finish();
  return out;
}

// The skin's files by name: scheme, looknfeel, the four fonts' XML and the two imagesets.
inline std::map<std::string, std::string> SkinFiles(const std::string& guiSource) {
  std::map<std::string, std::string> files = ImagesetsFromRecipe(ReadWhole(guiSource + "/guiart.txt"));
  for (const char* name : {"Glimmerlook.scheme", "Glimmerlook.looknfeel", "game_mainmenu.font", "domcasl.font",
                           "stylo.font", "hint.font"})
    files[name] = ReadWhole(guiSource + "/" + name);
  return files;
}

// What an input is: its first byte picks the file it stands for, the rest are the file's bytes.
// A layout is read on top of the whole skin (the game reads none, but the library would).
enum SkinFileKind : unsigned char { KIND_SCHEME, KIND_LOOKNFEEL, KIND_IMAGESET, KIND_FONT, KIND_LAYOUT, KIND_COUNT };

// The skin file an input of `selector` replaces; empty for a layout.
inline std::string SkinFileFor(unsigned char selector) {
  static const char* const imagesets[] = {"Glimmerlook.imageset", "MenuTexts.imageset"};
  static const char* const fonts[] = {"game_mainmenu.font", "domcasl.font", "stylo.font", "hint.font"};
  const unsigned variant = selector / KIND_COUNT;
  switch (selector % KIND_COUNT) {
    case KIND_SCHEME: return "Glimmerlook.scheme";
    case KIND_LOOKNFEEL: return "Glimmerlook.looknfeel";
    case KIND_IMAGESET: return imagesets[variant % 2];
    case KIND_FONT: return fonts[variant % 4];
    default: return std::string();
  }
}

}  // namespace fuzzsupport
