// Picture recipes: one line per picture, image list or sprite-sheet texture.
//
//   name  WxH  kind  colours  frames  [key=value ...]  ["caption"]
//
// colours are ARGB hex words joined by commas ("-" for none). A name ending in ".ifl" draws
// `frames` frame files named <stem>_NNNN.<ext> (the list itself is a committed text file); any
// other name with several frames is a sheet of `grid` cells. '#' starts a comment line. A DDS
// picture is block-compressed ("format=dxt", the default) or plain ("format=plain").
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace artgen {

struct Recipe {
  std::string name;
  int width = 0;
  int height = 0;
  std::string kind;
  std::vector<uint32_t> colours;
  int frames = 1;
  std::map<std::string, std::string> options;
  std::string caption;
  std::string source;  // "file:line", for messages
  std::string folder;  // of the recipe file, where its layout files are read

  uint32_t Colour(size_t i, uint32_t fallback) const { return i < colours.size() ? colours[i] : fallback; }
  std::string Option(const std::string& key, const std::string& fallback) const;
  bool IsImageList() const;
  // The files this recipe writes: the picture, or every frame of an image list.
  std::vector<std::string> Outputs() const;
  // Frame size: the whole picture for lists and single pictures, one grid cell for sheets.
  void CellSize(int& w, int& h, int& columns, int& rows) const;
};

// One line of a data source that is not blank nor a comment ('#' first): its place
// ("file:line"), the words before its first double quote, and what stands between that quote
// and the line's last one.
struct SourceLine {
  std::string where;
  std::string words;
  std::string quoted;
};
// The source's lines; false with `error` ("file:line: reason") for a quote never closed.
bool ReadSourceLines(const std::string& text, const std::string& fileName, std::vector<SourceLine>& out,
                     std::string& error);

// Parses the text of one recipe file; false with `error` ("file:line: reason") on a bad line.
bool ParseRecipes(const std::string& text, const std::string& fileName, std::vector<Recipe>& out,
                  std::string& error);

}  // namespace artgen
