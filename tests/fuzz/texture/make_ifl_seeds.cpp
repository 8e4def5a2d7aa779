// Writes the seeds of fuzz_ifl into the folder given: the demo image lists, and lists of the
// fuzz target's own frames with and without a rate, blanks of every kind, and a missing or an
// undecodable frame.
#include <cstdio>
#include <string>

#include "fuzz_seeds.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_ifl_seeds <folder>\n");
    return 2;
  }
  const std::string out = argv[1];
  fuzzsupport::CopyDemoSeeds(QUENLOR_DEMO_LISTS, ".ifl", out);
  const std::pair<const char*, std::string> seeds[] = {
      {"three.ifl", "#12 a.dds b.dds c.dds"},
      {"blanks.ifl", "#12\r\na.dds\r\n\tb.dds  c.dds\r\n"},
      {"no_rate.ifl", "a.dds\nc.dds\n"},
      {"fraction.ifl", "#7.5\nb.dds\n"},
      {"bad_rate.ifl", "#-3 a.dds"},
      {"missing.ifl", "#12 a.dds nowhere.png"},
      {"undecodable.ifl", "#12 a.dds broken.png"},
      {"empty.ifl", "#30"},
  };
  for (const auto& seed : seeds) fuzzsupport::WriteSeed(out, seed.first, seed.second);
  return 0;
}
