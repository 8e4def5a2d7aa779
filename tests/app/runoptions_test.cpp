// The command line: what each option takes, --help, and how a refused line is named.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "application.h"

using Quenlor::CRunOptions;
using Quenlor::parseRunOptions;

namespace {

// The words after the program's name, split at spaces.
bool Parse(const std::string& line, CRunOptions& options, std::string& error) {
  // The program's name goes first, as argv[0], so parseRunOptions reads the words after it just as
  // it would read a real command line.
  std::vector<std::string> words{"thalvery"};
  std::istringstream in(line);
  // Splitting at spaces can never give an empty word, so the word '' stands for one; "--data ''"
  // therefore hands the parser an empty folder.
  for (std::string word; in >> word;) words.push_back(word == "''" ? "" : word);
  std::vector<char*> argv;
  // argv borrows each string's buffer, so `words` must stay unchanged and alive until the parser
  // returns.
  for (std::string& word : words) argv.push_back(word.data());
  return parseRunOptions(static_cast<int>(argv.size()), argv.data(), options, error);
}

// Each refused line must give false, exactly the named message, and no help request.
TEST(RunOptions, RefusedLinesSayWhy) {
  const struct {
    const char* line;
    const char* error;
  } cases[] = {
      {"game", "unknown option game"},
      {"-v", "unknown option -v"},
      {"--frames=5", "unknown option --frames=5"},
      {"--frames 5 --window", "unknown option --window"},
      {"--frames", "--frames needs a value"},
      {"--seed 1 --shot-on-state", "--shot-on-state needs a value"},
      // An option where the value should be: the value was left out.
      {"--data --frames 5", "--data needs a value"},
      {"--frames -h", "--frames needs a value"},
      {"--data ''", "--data needs a folder"},
      {"--frames 0", "--frames needs a count above 0"},
      {"--frames 2x", "--frames needs a count above 0"},
      {"--fixed-step x", "--fixed-step needs milliseconds from 0.001 to 3600000"},
      {"--fixed-step 0", "--fixed-step needs milliseconds from 0.001 to 3600000"},
      {"--fixed-step -50", "--fixed-step needs milliseconds from 0.001 to 3600000"},
      {"--fixed-step inf", "--fixed-step needs milliseconds from 0.001 to 3600000"},
      {"--fixed-step nan", "--fixed-step needs milliseconds from 0.001 to 3600000"},
      {"--fixed-step 1e999", "--fixed-step needs milliseconds from 0.001 to 3600000"},
      {"--fixed-step 0.0004", "--fixed-step needs milliseconds from 0.001 to 3600000"},
      {"--fixed-step 3600001", "--fixed-step needs milliseconds from 0.001 to 3600000"},
      {"--seed -1", "--seed needs a number from 0 to 4294967295"},
      {"--seed 4294967296", "--seed needs a number from 0 to 4294967295"},
      {"--shot-on-state 4", "--shot-on-state needs STATE:FILE with a state from 0 to 11"},
      {"--shot-on-state 4:", "--shot-on-state needs STATE:FILE with a state from 0 to 11"},
      {"--shot-on-state 12:a.png", "--shot-on-state needs STATE:FILE with a state from 0 to 11"},
  };
  // Fresh options and error for each case, so no case sees what an earlier one set.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    CRunOptions options;
    std::string error;
    EXPECT_FALSE(Parse(c.line, options, error));
    EXPECT_EQ(error, c.error);
    // A refused line never leaves help set, even though the reading stopped partway.
    EXPECT_FALSE(options.help);
  }
}

TEST(RunOptions, TakenLines) {
  CRunOptions options;
  std::string error;
  // Both ends of every range are taken: 0.001 and 3600000 ms, seed 4294967295, states 0 and 11.
  // "11:b:c.png" splits at its first colon only, so the file keeps "b:c.png".
  ASSERT_TRUE(Parse("--data /d --frames 7 --fixed-step 0.001 --seed 4294967295 --shot-on-state 0:a.png "
                    "--shot-on-state 11:b:c.png --fixed-step 3600000",
                    options, error))
      << error;
  EXPECT_EQ(options.dataFolder, "/d");
  EXPECT_EQ(options.frames, 7);
  // --fixed-step is given twice, as 0.001 and then 3600000; only 3600000 is kept.
  EXPECT_EQ(options.fixedStepMs, 3600000.0);  // the last one counts
  EXPECT_TRUE(options.seeded);
  EXPECT_EQ(options.seed, 4294967295u);
  EXPECT_EQ(options.shots, (std::vector<std::pair<int, std::string>>{{0, "a.png"}, {11, "b:c.png"}}));
  EXPECT_FALSE(options.help);

  // Nothing given: the program runs as the player starts it.
  CRunOptions none;
  // An empty line is taken, and it leaves the defaults: no folder, -1 frames, 0 ms and no seed.
  ASSERT_TRUE(Parse("", none, error));
  EXPECT_TRUE(none.dataFolder.empty());
  EXPECT_EQ(none.frames, -1);
  EXPECT_EQ(none.fixedStepMs, 0.0);
  EXPECT_FALSE(none.seeded);
  EXPECT_FALSE(none.help);
}

// --help wins over what follows it, even words that would be refused; not over what comes before.
TEST(RunOptions, HelpStopsTheReading) {
  // "-h game --frames 0" and "--help --frames" pass only because the reading ends at the help
  // word, before the bad words that follow.
  for (const char* line : {"--help", "-h", "--frames 5 --help", "-h game --frames 0", "--help --frames"}) {
    SCOPED_TRACE(line);
    CRunOptions options;
    std::string error;
    EXPECT_TRUE(Parse(line, options, error)) << error;
    EXPECT_TRUE(options.help);
  }
  CRunOptions options;
  std::string error;
  // "game" comes before --help and is refused first, so this line fails with its message.
  EXPECT_FALSE(Parse("game --help", options, error));
  EXPECT_EQ(error, "unknown option game");
}

}  // namespace
