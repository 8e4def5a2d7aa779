// vaskpack: packs a data folder into the archive the game reads beside it.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "archive_writer.h"

namespace {
// Exit code 2 is kept for argument errors.
int Usage() {
  std::fprintf(stderr,
               "usage: vaskpack [--store | --deflate] <folder> <out.dat>\n"
               "  every visible file below <folder> is stored or deflated, whichever is smaller;\n"
               "  --store and --deflate force one of them\n");
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  vaskpack::Packing packing = vaskpack::Packing::Auto;
  std::string paths[2];
  int pathCount = 0;
  // Options may appear anywhere, and the last of --store and --deflate wins. Any other dash
  // argument, or a third path, is a usage error.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--store") == 0) {
      packing = vaskpack::Packing::Store;
    } else if (std::strcmp(argv[i], "--deflate") == 0) {
      packing = vaskpack::Packing::Deflate;
    } else if (argv[i][0] == '-' || pathCount == 2) {
      return Usage();
    } else {
      paths[pathCount++] = argv[i];
    }
  }
  if (pathCount != 2) return Usage();

  // PackFolder, Bytes and WriteWholeFile all throw on error, and the output file is written only
  // once the full image has been built. Any failure is reported with exit code 1.
  try {
    vaskpack::ArchiveImage image = vaskpack::PackFolder(paths[0], packing);
    std::string bytes = image.Bytes();
    vaskpack::WriteWholeFile(paths[1], bytes);
    size_t deflated = 0;
    // Counts the entries with filter 1, which are the ones stored deflated.
    for (const vaskpack::TableEntry& entry : image.entries) deflated += entry.filter == 1;
    std::printf("vaskpack: %zu files (%zu deflated), %zu bytes -> %s\n", image.entries.size(),
                deflated, bytes.size(), paths[1].c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vaskpack: %s\n", e.what());
    return 1;
  }
  return 0;
}
