// Writes the seed inputs of fuzz_locale into the folder given: text tables as the data has
// them, with the cases the reader treats apart (no id, no value, repeated ids, other elements).
#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_locale_seeds <folder>\n");
    return 2;
  }
  const std::string folder = argv[1];
  const std::pair<const char*, std::string> seeds[] = {
      {"plain.xml",
       "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<root>\n"
       "  <item id=\"10\" value=\"\xC8\xE3\xF0\xE0\xF2\xFC\" />\n"
       "  <item id=\"60\" value=\"Thalvery \" />\n"
       "  <item id=\"26\" value=\"Delete &quot;profile&quot;\" />\n</root>\n"},
      {"odd_items.xml",
       "<root><item id=\"1\" value=\"a\"/><item id=\"1\" value=\"b\"/><item value=\"no id\"/>"
       "<item id=\"x\" value=\"not a number\"/><item id=\"7\"/><other id=\"3\" value=\"c\"/>"
       "<group><item id=\"4\" value=\"nested\"/></group><!-- note --></root>"},
      {"empty_root.xml", "<root/>"},
      {"no_root.xml", "<texts><item id=\"1\" value=\"a\"/></texts>"},
  };
  for (const auto& seed : seeds) {
    std::ofstream out(folder + "/" + seed.first, std::ios::binary);
    out << seed.second;
    if (!out) {
      std::fprintf(stderr, "make_locale_seeds: cannot write %s\n", seed.first);
      return 1;
    }
  }
  return 0;
}
