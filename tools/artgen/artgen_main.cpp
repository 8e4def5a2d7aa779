// artgen --font <ttf> --out <folder> <recipes.txt>...: draws every recipe of the files into the
// folder. Two names that differ only in letter case are refused: the game looks names up
// ignoring case.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "draw.h"
#include "recipe.h"

int main(int argc, char** argv) {
  std::string fontPath, folder;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    // A trailing --font or --out with no value after it falls through and is taken as a recipe
    // file name, like any other argument.
    if (std::strcmp(argv[i], "--font") == 0 && i + 1 < argc) fontPath = argv[++i];
    else if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) folder = argv[++i];
    else files.push_back(argv[i]);
  }
  // Exit code 2 means wrong usage. Exit code 1 means a later failure.
  if (fontPath.empty() || folder.empty() || files.empty()) {
    std::fprintf(stderr, "usage: artgen --font <ttf> --out <folder> <recipes.txt>...\n");
    return 2;
  }
  raster::Font font;
  if (!font.Load(fontPath)) {
    std::fprintf(stderr, "artgen: cannot load the font %s\n", fontPath.c_str());
    return 1;
  }
  std::vector<artgen::Recipe> recipes;
  for (const std::string& file : files) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "artgen: cannot read %s\n", file.c_str());
      return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    // Recipes from all files build up in one vector, and the first parse error stops the run.
    if (!artgen::ParseRecipes(text.str(), file, recipes, error)) {
      std::fprintf(stderr, "artgen: %s\n", error.c_str());
      return 1;
    }
  }
  std::map<std::string, std::string> seen;  // folded name -> recipe
  for (const artgen::Recipe& r : recipes) {
    for (const std::string& name : r.Outputs()) {
      std::string folded = name;
      // The cast to unsigned char keeps std::tolower defined for bytes above 127.
      std::transform(folded.begin(), folded.end(), folded.begin(), [](unsigned char c) { return std::tolower(c); });
      // emplace fails for a name already present, and it.first then points at the earlier recipe's
      // source. Two identical names are caught as well.
      auto it = seen.emplace(folded, r.source);
      if (!it.second) {
        std::fprintf(stderr, "artgen: %s: %s is drawn already by %s\n", r.source.c_str(), name.c_str(),
                     it.first->second.c_str());
        return 1;
      }
    }
  }
  // Every name clash is checked before any drawing, so a clash writes no files. A drawing error
  // stops the run, but pictures from earlier recipes stay in the folder.
  size_t written = 0;
  for (const artgen::Recipe& r : recipes) {
    std::string error;
    if (!artgen::DrawRecipe(r, font, folder, error)) {
      std::fprintf(stderr, "artgen: %s\n", error.c_str());
      return 1;
    }
    written += r.Outputs().size();
  }
  std::printf("artgen: %zu pictures from %zu recipes -> %s\n", written, recipes.size(), folder.c_str());
  return 0;
}
