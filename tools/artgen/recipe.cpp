/*
 * Turns recipe text for the art generator into Recipe values and answers questions about them.
 * ReadSourceLines drops blank and '#' lines and tags each kept line with file:line. It then splits
 * the line at its quotes into words and quoted text. ParseRecipes reads five fixed fields and then
 * key=value options from the words, checking each and stopping at the first bad line. CellSize and
 * Outputs derive the frame layout. A name ending in .ifl gives one numbered file per frame; other
 * multi-frame recipes pack their frames into a grid on one picture.
 */
#include "recipe.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace artgen {

std::string Recipe::Option(const std::string& key, const std::string& fallback) const {
  // Missing keys give the fallback; a key given as "key=" returns an empty string.
  auto it = options.find(key);
  return it == options.end() ? fallback : it->second;
}

// Needs at least one character before the suffix; the match is case-sensitive.
bool Recipe::IsImageList() const { return name.size() > 4 && name.compare(name.size() - 4, 4, ".ifl") == 0; }

std::vector<std::string> Recipe::Outputs() const {
  if (!IsImageList()) return {name};
  // Names are stem, "_", the frame number in at least four digits, ".", then ext. Example:
  // walk.ifl with 3 frames and first=5 gives walk_0005.png, walk_0006.png and walk_0007.png.
  const std::string stem = Option("stem", name.substr(0, name.size() - 4));
  const std::string ext = Option("ext", "png");
  const int first = std::atoi(Option("first", "0").c_str());
  std::vector<std::string> out;
  for (int i = 0; i < frames; ++i) {
    char number[16];
    std::snprintf(number, sizeof number, "_%04d.", first + i);
    out.push_back(stem + number + ext);
  }
  return out;
}

void Recipe::CellSize(int& w, int& h, int& columns, int& rows) const {
  // Image lists and single frames use one cell. The grid defaults to frames x 1, as does an
  // unparsable grid or one with a side below 1. Cells are integer divisions, so spare pixels go
  // unused: a width of 100 in 3 columns gives cells 33 wide.
  columns = rows = 1;
  if (!IsImageList() && frames > 1) {
    const std::string grid = Option("grid", std::to_string(frames) + "x1");
    if (std::sscanf(grid.c_str(), "%dx%d", &columns, &rows) != 2 || columns < 1 || rows < 1) columns = frames, rows = 1;
  }
  w = width / columns;
  h = height / rows;
}

namespace {

bool Fail(std::string& error, const std::string& where, const std::string& why) {
  error = where + ": " + why;
  return false;
}

}  // namespace

bool ReadSourceLines(const std::string& text, const std::string& fileName, std::vector<SourceLine>& out,
                     std::string& error) {
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    SourceLine source;
    source.where = fileName + ":" + std::to_string(number);
    const size_t start = line.find_first_not_of(" \t\r");
    // Skipped lines are still counted, so later lines keep their real numbers.
    if (start == std::string::npos || line[start] == '#') continue;
    const size_t quote = line.find('"');
    // Quoted text runs from the first to the last double quote, so inner quotes stay in it;
    // anything after the closing quote is dropped.
    if (quote != std::string::npos) {
      const size_t end = line.rfind('"');
      if (end == quote) return Fail(error, source.where, "unterminated quote");
      source.quoted = line.substr(quote + 1, end - quote - 1);
      line = line.substr(0, quote);
    }
    source.words = line;
    out.push_back(source);
  }
  return true;
}

bool ParseRecipes(const std::string& text, const std::string& fileName, std::vector<Recipe>& out,
                  std::string& error) {
  std::vector<SourceLine> lines;
  if (!ReadSourceLines(text, fileName, lines, error)) return false;
  for (const SourceLine& line : lines) {
    const std::string& where = line.where;
    Recipe r;
    r.source = where;
    const size_t slash = fileName.find_last_of('/');
    // Folder is the recipe file's directory, or "." when the name has no slash.
    r.folder = slash == std::string::npos ? "." : fileName.substr(0, slash);
    // The caption is everything between the first and last double quote.
    r.caption = line.quoted;
    std::istringstream words(line.words);
    std::string size, colours, frames;
    // Fields in order: name, WxH size, kind, comma-separated colours or "-", and frame count.
    if (!(words >> r.name >> size >> r.kind >> colours >> frames)) return Fail(error, where, "needs name, size, kind, colours and frames");
    if (std::sscanf(size.c_str(), "%dx%d", &r.width, &r.height) != 2 || r.width < 1 || r.height < 1 ||
        r.width > 2048 || r.height > 2048)
      return Fail(error, where, "bad size '" + size + "'");
    if (colours != "-") {
      std::istringstream list(colours);
      std::string word;
      while (std::getline(list, word, ',')) {
        char* endPtr = nullptr;
        // Each colour must be exactly eight hex digits, ARGB such as FF336699, and strtoul must
        // consume the whole word.
        unsigned long value = std::strtoul(word.c_str(), &endPtr, 16);
        if (word.size() != 8 || *endPtr != '\0') return Fail(error, where, "bad colour '" + word + "'");
        r.colours.push_back(static_cast<uint32_t>(value));
      }
    }
    r.frames = std::atoi(frames.c_str());
    // Frame counts run from 1 to 64.
    if (r.frames < 1 || r.frames > 64) return Fail(error, where, "bad frame count '" + frames + "'");
    std::string option;
    while (words >> option) {
      size_t eq = option.find('=');
      // Options need a non-empty key; a repeated key keeps its last value.
      if (eq == std::string::npos || eq == 0) return Fail(error, where, "bad option '" + option + "'");
      r.options[option.substr(0, eq)] = option.substr(eq + 1);
    }
    int cw, ch, columns, rows;
    // The grid must hold every frame: 5 frames with grid=2x2 fail because 4 < 5.
    r.CellSize(cw, ch, columns, rows);
    if (!r.IsImageList() && r.frames > 1 && columns * rows < r.frames) return Fail(error, where, "grid smaller than the frames");
    // Only "dxt", the default, and "plain" are accepted.
    const std::string format = r.Option("format", "dxt");
    if (format != "dxt" && format != "plain") return Fail(error, where, "bad format '" + format + "' (dxt or plain)");
    out.push_back(r);
  }
  return true;
}

}  // namespace artgen
