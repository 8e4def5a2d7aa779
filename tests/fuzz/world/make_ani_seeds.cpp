// Writes the seeds of fuzz_ani into the folder given: packs of the fuzz target's models (a path
// with its animation, a plant, a damaged file, missing names, names with folders) and the forms
// the reader refuses.
#include <cstdio>
#include <string>

#include "fuzz_seeds.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_ani_seeds <folder>\n");
    return 2;
  }
  const std::string out = argv[1];
  const std::pair<const char*, std::string> seeds[] = {
      {"path.ani", "<pack><animation value=\"turtle_path01.object\"/></pack>"},
      {"two_sets.ani",
       "<pack><animation value=\"turtle_path01.object\"/><animation value=\"turtle_path01.object\"/>"
       "<animation value=\"plant_004.object\"/></pack>"},
      {"other_nodes.ani",
       "<pack><animation value=\"plant_004.object\"/><animation value=\"turtle_path01.object\"/></pack>"},
      {"damaged.ani",
       "<pack><animation value=\"turtle_path01.object\"/><animation value=\"broken.object\"/>"
       "<animation value=\"absent.object\"/><animation/></pack>"},
      {"first_missing.ani", "<pack><animation value=\"absent.object\"/><animation value=\"plant_004.object\"/></pack>"},
      {"folders.ani", "<pack><animation value=\"../plant_004.object\"/><animation value=\"sub/pack.ani\"/></pack>"},
      {"itself.ani", "<pack><animation value=\"pack.ani\"/></pack>"},
      {"unclosed.ani", "<pack><animation value=\"turtle_path01.object\"></pack>"},
      {"empty.ani", ""},
  };
  for (const auto& seed : seeds) fuzzsupport::WriteSeed(out, seed.first, seed.second);
  return 0;
}
