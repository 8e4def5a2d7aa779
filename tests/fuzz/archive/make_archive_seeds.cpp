// Writes the seed archives of fuzz_archive into the folder given: sound archives of several
// shapes and a few that are broken in one field, so the fuzzer starts next to every check.
#include <cstdio>
#include <exception>
#include <string>

#include "archive_writer.h"

using vaskpack::ArchiveBuilder;
using vaskpack::ArchiveImage;
using vaskpack::Packing;

namespace {

// Repeats a 27-byte line and cuts the result to exactly size bytes, so 600 takes 23 copies (621
// bytes) trimmed to 600; size 0 gives an empty string.
std::string Text(size_t size) {
  std::string text;
  while (text.size() < size) text += "<level id=\"3\" time=\"120\"/>\n";
  text.resize(size);
  return text;
}

// Builds a new image on each call, so each broken seed below edits its own copy.
ArchiveImage Mixed() {
  ArchiveBuilder builder;
  builder.Add("init.lua", Text(600), Packing::Deflate);
  builder.Add("fish.png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(40, '\x07'), Packing::Store);
  builder.Add(std::string(51, 'n'), "long name", Packing::Store);
  builder.Add("empty.txt", "", Packing::Store);
  return builder.Image();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_archive_seeds <folder>\n");
    return 2;
  }
  const std::string folder = argv[1];
  try {
    auto write = [&](const char* name, const ArchiveImage& image) {
      vaskpack::WriteWholeFile(folder + "/" + name, image.Bytes());
    };
    write("empty.dat", ArchiveImage());
    write("mixed.dat", Mixed());

    ArchiveBuilder many;
    // Forty entries of 0, 7, 14 and so on up to 273 bytes.
    for (int i = 0; i < 40; ++i)
      many.Add("file" + std::to_string(i) + ".xml", Text(static_cast<size_t>(i) * 7), Packing::Auto);
    write("many.dat", many.Image());

    ArchiveImage badCount = Mixed();
    badCount.count = 0x04000001u;
    write("bad_count.dat", badCount);

    // Breaks three fields the fuzz target checks on each accepted entry: an offset past the
    // input's end, a filter other than 0 or 1, and a stored size under 4 bytes.
    ArchiveImage badEntry = Mixed();
    badEntry.entries[1].offset = 0xFFFFFF00u;
    badEntry.entries[2].filter = 2;
    badEntry.entries[0].storedSize = 3;
    write("bad_entries.dat", badEntry);

    ArchiveImage badLength = Mixed();
    badLength.tableLength = 4;
    write("bad_length.dat", badLength);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_archive_seeds: %s\n", e.what());
    return 1;
  }
  return 0;
}
