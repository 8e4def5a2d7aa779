// The command line of repeatable runs (application.h: CRunOptions).
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "application.h"
#include "quenlor_string.h"

namespace Quenlor {

namespace {

// True only when strtod took the whole text without error: "1.5" passes, while "1.5ms", "" and the
// overflowing "1e999" (errno ERANGE) fail.
bool parseDouble(const char* text, double& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtod(text, &end);
  return errno == 0 && end != text && *end == '\0';
}

// The options that take a value; a word that is one of them is never taken as a value.
const char* const kValueOptions[] = {"--data", "--frames", "--fixed-step", "--seed", "--shot-on-state"};

bool isHelp(const std::string& word) { return word == "--help" || word == "-h"; }

// The comparison is exact, so "--data=DIR" or "--Data" counts as no option.
bool takesValue(const std::string& word) {
  for (const char* option : kValueOptions)
    if (word == option) return true;
  return false;
}

// The fixed clock counts whole microseconds in 64 bits: a shorter step would stand still, a
// longer one would soon run the count over.
const double kMinStepMs = 0.001, kMaxStepMs = 3600000.0;

}  // namespace

// The ranges printed here are the ones parseRunOptions checks; a change to one needs the same
// change in the other.
const char* runOptionsUsage() {
  return "usage: thalvery [OPTION]...\n"
         "Starts the game; the options make a run repeatable.\n"
         "  --data DIR              the game data folder (default: game beside the program)\n"
         "  --frames N              stop after N frames\n"
         "  --fixed-step MS         every frame lasts exactly MS milliseconds (0.001 to 3600000)\n"
         "  --seed N                seed the random source with N (0 to 4294967295)\n"
         "  --shot-on-state S:FILE  write a PNG of the first settled frame in game state S (0 to 11);\n"
         "                          repeatable, the run ends once every shot is written\n"
         "  -h, --help              print this help and exit\n";
}

// Reads option and value pairs from argv[1] on. A repeated option's last value wins, except
// --shot-on-state, which adds a shot each time. Fields no option names keep the caller's values,
// and after a false answer the options read before the refused word are already stored.
bool parseRunOptions(int argc, char** argv, CRunOptions& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (isHelp(name)) {
      options.help = true;
      return true;
    }
    if (!takesValue(name)) {
      error = "unknown option " + name;
      return false;
    }
    // A value that is itself an option word is refused, so "--data --frames 5" reports a missing
    // value rather than taking "--frames" as a folder.
    if (i + 1 >= argc || takesValue(argv[i + 1]) || isHelp(argv[i + 1])) {
      error = name + " needs a value";
      return false;
    }
    const char* value = argv[++i];
    long number = 0;
    if (name == "--data") {
      options.dataFolder = value;
      if (options.dataFolder.empty()) {
        error = "--data needs a folder";
        return false;
      }
    } else if (name == "--frames") {
      if (!Quenlor::ParseWholeLong(value, number) || number <= 0) {
        error = "--frames needs a count above 0";
        return false;
      }
      options.frames = number;
    } else if (name == "--fixed-step") {
      double step = 0;
      // strtod accepts "nan" and "inf". "inf" fails the upper bound, but "nan" fails every
      // comparison and would pass the range test without isfinite.
      if (!parseDouble(value, step) || !std::isfinite(step) || step < kMinStepMs || step > kMaxStepMs) {
        error = "--fixed-step needs milliseconds from 0.001 to 3600000";
        return false;
      }
      options.fixedStepMs = step;
    } else if (name == "--seed") {
      // 0xFFFFFFFFL is 4294967295, the largest seed kept; "4294967296" is refused.
      if (!Quenlor::ParseWholeLong(value, number) || number < 0 || number > 0xFFFFFFFFL) {
        error = "--seed needs a number from 0 to 4294967295";
        return false;
      }
      options.seeded = true;
      options.seed = static_cast<unsigned>(number);
    } else {  // --shot-on-state
      const char* colon = std::strchr(value, ':');
      // The state is the text before the first colon: "3:out/a:b.png" is state 3 with file
      // "out/a:b.png". An empty file, as in "3:", is refused below through colon[1].
      const std::string state(value, colon ? static_cast<size_t>(colon - value) : 0);
      if (!colon || !ParseWholeLong(state.c_str(), number) || number < 0 || number > 11 || colon[1] == '\0') {
        error = "--shot-on-state needs STATE:FILE with a state from 0 to 11";
        return false;
      }
      options.shots.emplace_back(static_cast<int>(number), colon + 1);
    }
  }
  return true;
}

}  // namespace Quenlor
