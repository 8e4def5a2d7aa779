// The command line of repeatable runs (application.h: CRunOptions).
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "application.h"
#include "quenlor_string.h"

namespace Quenlor {

namespace {

bool parseDouble(const char* text, double& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtod(text, &end);
  return errno == 0 && end != text && *end == '\0';
}

}  // namespace

bool parseRunOptions(int argc, char** argv, CRunOptions& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (i + 1 >= argc) {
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
      if (!parseDouble(value, options.fixedStepMs) || !(options.fixedStepMs > 0.0)) {
        error = "--fixed-step needs milliseconds above 0";
        return false;
      }
    } else if (name == "--seed") {
      if (!Quenlor::ParseWholeLong(value, number) || number < 0 || number > 0xFFFFFFFFL) {
        error = "--seed needs a number from 0 to 4294967295";
        return false;
      }
      options.seeded = true;
      options.seed = static_cast<unsigned>(number);
    } else if (name == "--shot-on-state") {
      const char* colon = std::strchr(value, ':');
      const std::string state(value, colon ? static_cast<size_t>(colon - value) : 0);
      if (!colon || !ParseWholeLong(state.c_str(), number) || number < 0 || number > 11 || colon[1] == '\0') {
        error = "--shot-on-state needs STATE:FILE with a state from 0 to 11";
        return false;
      }
      options.shots.emplace_back(static_cast<int>(number), colon + 1);
    } else {
      error = "unknown option " + name;
      return false;
    }
  }
  return true;
}

}  // namespace Quenlor
