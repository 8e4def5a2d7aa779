// ddswrite <image> <out.dds> [--format A8R8G8B8|X8R8G8B8|R8G8B8|R5G6B5|X1R5G5B5|A1R5G5B5|A4R4G4B4|DXT1|DXT3|DXT5]
//          [--mips N]
// Turns a PNG, JPG, BMP or TGA image into a DDS texture.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "dds_writer.h"
#include "platform/image.h"

// Decodes an image file with plat::DecodeImage, takes its first level as ARGB words and has
// MakeDds encode it in the chosen format and mip count, then writes the result. Options are read
// in name and value pairs after the two paths, and unknown option names are skipped together with
// their value. The exit code is 2 for usage or an unknown format, and 1 when the input cannot be
// decoded or is already DDS, or the output cannot be written.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: ddswrite <image> <out.dds> [--format NAME] [--mips N]\n");
    return 2;
  }
  plat::PixelFormat format = plat::FMT_A8R8G8B8;
  unsigned mips = 1;
  // A last option with no value after it is ignored.
  for (int i = 3; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--mips") == 0) {
      // A value atoi cannot read gives 0, which MakeDds treats as one level.
      mips = static_cast<unsigned>(std::atoi(argv[i + 1]));
    } else if (std::strcmp(argv[i], "--format") == 0) {
      bool found = false;
      for (plat::PixelFormat f : {plat::FMT_A8R8G8B8, plat::FMT_X8R8G8B8, plat::FMT_R8G8B8, plat::FMT_R5G6B5,
                                  plat::FMT_X1R5G5B5, plat::FMT_A1R5G5B5, plat::FMT_A4R4G4B4, plat::FMT_DXT1,
                                  plat::FMT_DXT3, plat::FMT_DXT5})
        if (std::strcmp(argv[i + 1], plat::FormatName(f)) == 0) {
          format = f;
          found = true;
        }
      if (!found) {
        std::fprintf(stderr, "ddswrite: unknown format %s\n", argv[i + 1]);
        return 2;
      }
    }
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  plat::Image image;
  std::string error;
  // An unreadable file leaves `bytes` empty, so DecodeImage's own error is what gets reported.
  if (!plat::DecodeImage(bytes.data(), bytes.size(), image, error) || image.info.dds) {
    std::fprintf(stderr, "ddswrite: cannot read %s: %s\n", argv[1], image.info.dds ? "already DDS" : error.c_str());
    return 1;
  }
  std::vector<uint32_t> argb;
  // Only the top level is used; MakeDds builds any smaller levels again by halving.
  plat::ConvertToArgb(image.levels[0], plat::FMT_A8R8G8B8, argb);
  std::vector<uint8_t> dds = ddswriter::MakeDds(argb, image.info.width, image.info.height, format, mips);
  std::ofstream out(argv[2], std::ios::binary);
  out.write(reinterpret_cast<const char*>(dds.data()), static_cast<std::streamsize>(dds.size()));
  if (!out) {
    std::fprintf(stderr, "ddswrite: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
