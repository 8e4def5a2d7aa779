// Writes one small DDS file per format, with mip chains, into the folder given.
#include <cstdio>
#include <string>

#include "dds_writer.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  // Every texel has alpha 0x80 over colour i*0x030507; at most 63*0x030507 = 0xBE3CB9 fits in 24
  // bits, so alpha never changes.
  std::vector<uint32_t> argb(8 * 8);
  for (size_t i = 0; i < argb.size(); ++i) argb[i] = 0x80000000u | static_cast<uint32_t>(i * 0x030507);
  int n = 0;
  for (plat::PixelFormat f : {plat::FMT_A8R8G8B8, plat::FMT_X8R8G8B8, plat::FMT_R8G8B8, plat::FMT_R5G6B5,
                              plat::FMT_X1R5G5B5, plat::FMT_A1R5G5B5, plat::FMT_A4R4G4B4, plat::FMT_DXT1,
                              plat::FMT_DXT3, plat::FMT_DXT5}) {
    // This asks for four levels of an 8x8 picture.
    std::vector<uint8_t> dds = ddswriter::MakeDds(argb, 8, 8, f, 4);
    std::string path = std::string(argv[1]) + "/seed" + std::to_string(n++) + ".dds";
    FILE* out = std::fopen(path.c_str(), "wb");
    // Seeds already written before a failure stay in the folder.
    if (!out) return 1;
    std::fwrite(dds.data(), 1, dds.size(), out);
    std::fclose(out);
  }
  return 0;
}
