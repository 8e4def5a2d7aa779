// Writes the seeds of fuzz_level into the folder given: the demo levels, and small levels with
// what the reader decodes (closed cells, double and bonus items, codes in either case) and what
// it refuses or passes over (matches, too few kinds, a period of 0, cells of the wrong length).
#include <cstdio>
#include <string>

#include "fuzz_seeds.h"

namespace {

std::string Level(const std::string& game, const std::string& cells) {
  return "<root>\n  <game " + game + "/>\n  <cells value=\"" + cells + "\"/>\n</root>\n";
}

std::string Repeat(const std::string& code, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += code;
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_level_seeds <folder>\n");
    return 2;
  }
  const std::string out = argv[1];
  fuzzsupport::CopyDemoSeeds(QUENLOR_DEMO_LEVELS, ".xml", out);

  const std::string open = Repeat("80", 64);
  const std::string types = "types=\"0102030405\" period=\"120\" powerups=\"1\" bonustime=\"3\"";
  // A closed middle column, doubles, every bonus item, upper and lower case.
  std::string mixed = Repeat("80", 8) + "8100C290D0" + Repeat("80", 3) + "93949580" + Repeat("0a", 1) +
                      Repeat("80", 43);
  mixed.resize(128, '0');
  const std::pair<const char*, std::string> seeds[] = {
      {"open.xml", Level(types, open)},
      {"mixed.xml", Level(types, mixed)},
      {"closed.xml", Level(types, Repeat("00", 32) + Repeat("80", 32))},
      {"matches.xml", Level(types, "818181" + Repeat("80", 61))},
      {"two_kinds.xml", Level("types=\"0102\" period=\"60\"", open)},
      {"period_zero.xml", Level("types=\"010203\" period=\"0\"", open)},
      {"short_cells.xml", Level(types, Repeat("80", 63))},
      {"no_cells.xml", "<root><game types=\"0102030405\"/></root>"},
      {"no_game.xml", "<root><cells value=\"" + open + "\"/></root>"},
      {"numbers.xml", Level("types=\"010203040506\" period=\"99999999999\" powerups=\"-5\" bonustime=\"x\"", open)},
  };
  for (const auto& seed : seeds) fuzzsupport::WriteSeed(out, seed.first, seed.second);
  return 0;
}
