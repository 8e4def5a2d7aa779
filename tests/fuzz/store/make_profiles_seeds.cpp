// Writes the seed inputs of fuzz_profiles into the folder given: store files as the game writes
// them, and a few damaged the ways the readers know (a missing part, a missing attribute).
#include <cstdio>
#include <fstream>
#include <string>

namespace {

// Lives, level, difficulty and flags are fixed. The name goes in unescaped, so callers pass text
// that is already XML-escaped.
std::string Profile(const std::string& name, int score, const std::string& tips = "0101") {
  return "        <profile name=\"" + name + "\" lives=\"3\" level=\"4\" score=\"" +
         std::to_string(score) + "\" difficulty=\"1\" tooltips=\"1\" tooltipsdata=\"" + tips +
         "\" powerupshowed=\"0\" />\n";
}

// An empty settings string leaves the settings element out entirely, as no_settings.xml uses.
std::string Store(const std::string& profiles, const std::string& scores,
                  const std::string& settings = "    <settings volume=\"50\" music=\"25\" fullscreen=\"1\" />\n") {
  return "<root>\n    <profiles>\n" + profiles + "    </profiles>\n" + scores + settings + "</root>\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_profiles_seeds <folder>\n");
    return 2;
  }
  const std::string folder = argv[1];
  // This names a profile listed in players.xml, no_last.xml and the others, but in bad_values.xml
  // it names none.
  const std::string last = "        <lastProfile name=\"anna\" />\n";
  // The two scores are in falling order, 300 then 120, matching the order the fuzz target checks
  // records for.
  const std::string scores =
      "    <topScores>\n        <score name=\"old\" score=\"300\" />\n"
      "        <score name=\"\xC1\xEE\xF0\xE8\xF1 &amp; co\" score=\"120\" />\n    </topScores>\n";
  // Each damaged seed breaks one thing: fresh.xml has an empty name, last_unnamed.xml has no name
  // attribute, missing_score.xml has a profile with only name and lives, and crlf.xml has no
  // topScores or settings.
  const std::pair<const char*, std::string> seeds[] = {
      {"fresh.xml", Store("        <lastProfile name=\"\" />\n", "    <topScores />\n")},
      {"players.xml", Store(Profile("anna", 1200) + Profile("\xC8\xE2\xE0\xED &lt;1&gt;", 80) + last, scores)},
      {"no_last.xml", Store(Profile("anna", 1), "    <topScores />\n")},
      {"last_unnamed.xml", Store(Profile("a", 1) + Profile("b", 2) + "        <lastProfile />\n", scores)},
      {"missing_score.xml",
       Store(Profile("a", 1) + "        <profile name=\"b\" lives=\"3\" />\n" + last, scores)},
      {"no_settings.xml", Store(Profile("anna", 5) + last, scores, "")},
      {"bad_values.xml",
       Store(last, scores, "    <settings volume=\"51\" music=\"-1\" fullscreen=\"x\" />\n")},
      {"declared.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + Store(Profile("anna", 9) + last, scores)},
      {"crlf.xml", "<root>\r\n<profiles>\r\n<lastProfile name=\"a\" />\r\n</profiles>\r\n</root>\r\n"},
  };
  for (const auto& seed : seeds) {
    std::ofstream out(folder + "/" + seed.first, std::ios::binary);
    out << seed.second;
    // A folder that cannot be opened also sets the fail state, so it reaches this branch too.
    if (!out) {
      std::fprintf(stderr, "make_profiles_seeds: cannot write %s\n", seed.first);
      return 1;
    }
  }
  return 0;
}
