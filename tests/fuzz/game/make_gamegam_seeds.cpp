// Writes the seed inputs of fuzz_gamegam into the folder given: level lists as the game ships
// them, and a few damaged the ways the reader refuses, one of them nested 100,000 deep.
#include <cstdio>
#include <fstream>
#include <string>

namespace {

std::string Level(const std::string& name, const std::string& fish = "1203") {
  return "  <level name=\"" + name + "\" file=\"" + name + ".xml\" field=\"field_01.dds\" scene=\"scene_01.xml\" "
         "fogcolor=\"FF0B7FF2\" bgfishes=\"" + fish + "\" fgfishes=\"0010000\" />\n";
}

std::string MiniGame(int x, int y, int fish, int level) {
  return "  <minigame x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" fish=\"" +
         std::to_string(fish) + "\" before=\"b\" after=\"a\" level=\"" + std::to_string(level) + "\" />\n";
}

// Elements opened one in the next and never closed: the parser meets the depth first.
std::string Nested(int levels) {
  std::string text;
  for (int i = 0; i < levels; ++i) text += "<a>";
  return text;
}

std::string Game(const std::string& body) { return "<?xml version=\"1.0\" ?>\n<root>\n" + body + "</root>\n"; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_gamegam_seeds <folder>\n");
    return 2;
  }
  const std::string folder = argv[1];
  const std::pair<const char*, std::string> seeds[] = {
      {"three.gam", Game(Level("a") + Level("b") + MiniGame(4, 3, 2, 1) + Level("c"))},
      {"one.gam", Game(Level("only", "1234567"))},
      {"replaced.gam", Game(Level("a") + MiniGame(2, 2, 1, 0) + MiniGame(10, 7, 5, 0))},
      {"long_fish.gam", Game(Level("a", "123456789x"))},
      {"bad_level.gam", Game(Level("a") + MiniGame(2, 2, 1, 3))},
      {"odd_grid.gam", Game(Level("a") + MiniGame(3, 3, 1, 0))},
      {"no_level.gam", Game(MiniGame(2, 2, 1, 0))},
      {"missing.gam", Game("  <level name=\"a\" file=\"f\" />\n")},
      // Nested as deep as overflows a parser that recursed per level; it also raises the
      // fuzzer's input length to its size.
      {"deep.gam", Game(Nested(100000))},
  };
  for (const auto& seed : seeds) {
    std::ofstream out(folder + "/" + seed.first, std::ios::binary);
    out << seed.second;
  }
  return 0;
}
