// fontsubset <in.ttf> <out.ttf>
// Writes the font with a character map of the program's code page only (font_subset.h).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "font_subset.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fontsubset <in.ttf> <out.ttf>\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<uint8_t> font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A stream that failed to open has failbit set and eofbit clear, which this test reports; an
  // empty file gives an empty vector, and SubsetFont decides what to make of it.
  if (!in && !in.eof()) {
    std::fprintf(stderr, "fontsubset: cannot read %s\n", argv[1]);
    return 1;
  }
  std::vector<uint8_t> subset;
  std::string error;
  if (!fontsubset::SubsetFont(font, fontsubset::CodePageCharacters(), subset, error)) {
    std::fprintf(stderr, "fontsubset: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary);
  out.write(reinterpret_cast<const char*>(subset.data()), static_cast<std::streamsize>(subset.size()));
  // This one check covers both an output file that could not be created and a write that failed.
  if (!out) {
    std::fprintf(stderr, "fontsubset: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
