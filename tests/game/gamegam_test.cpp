// "game.gam": the level list, the mini-game records and every refusal; hostile bytes never
// crash, leak or give a half list.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Game/levelinfo.h"
#include "log_capture.h"
#include "quenlor_exception.h"

namespace {

// Every attribute a level row needs is always written; extra is added inside the same tag, so rows
// that drop an attribute are spelled out by hand instead. bgfishes "1203" is read one digit per
// species as {1, 2, 0, 3}.
std::string Level(const std::string& name, const std::string& extra = "") {
  return "  <level name=\"" + name + "\" file=\"" + name + ".xml\" field=\"field.dds\" scene=\"reef.scene\" "
         "fogcolor=\"FF0B7FF2\" bgfishes=\"1203\" fgfishes=\"01\"" + extra + " />\n";
}

// Game("") is a root with no level, which is one of the refusals.
std::string Game(const std::string& body) { return "<root>\n" + body + "</root>\n"; }

// The minigame's level="1" attaches it to the second level, not to the level just before or after
// it. This text also seeds the prefix and mutation runs.
const std::string kValid =
    Game(Level("one") + Level("two") + "  <minigame x=\"4\" y=\"3\" fish=\"2\" before=\"b\" after=\"a\" level=\"1\" />\n" +
         Level("three"));

// The levels are owned here, so every level the parser handed back is freed when a test ends.
struct Parsed {
  std::vector<std::unique_ptr<CLevelInfo>> levels;
  bool threw = false;
  std::string details;
};

// A refusal must carry code 0 and the function name "CGame::loadGame()"; its details explain the
// failure when a test prints them.
Parsed Parse(const std::string& bytes) {
  Parsed result;
  std::vector<CLevelInfo*> raw;
  try {
    parseGameDefinition(bytes, raw);
  } catch (const Quenlor::Exception& e) {
    result.threw = true;
    result.details = e.GetDetails();
    EXPECT_EQ(e.GetCode(), 0u);
    EXPECT_EQ(e.GetFunction(), "CGame::loadGame()");
  }
  // Adoption happens after the catch, so any levels left in raw by a throw still show up in levels
  // and are freed there.
  for (CLevelInfo* level : raw) result.levels.emplace_back(level);
  return result;
}

TEST(GameFile, ReadsTheLevelsInOrderWithTheirFields) {
  Parsed parsed = Parse(kValid);
  ASSERT_FALSE(parsed.threw) << parsed.details;
  ASSERT_EQ(parsed.levels.size(), 3u);
  const CLevelInfo& two = *parsed.levels[1];
  EXPECT_EQ(two.name, "two");
  EXPECT_EQ(two.file, "two.xml");
  EXPECT_EQ(two.field, "field.dds");
  EXPECT_EQ(two.scene, "reef.scene");
  EXPECT_EQ(two.fogColor, 0xFF0B7FF2u);
  EXPECT_EQ(two.bgFishes, (std::vector<int>{1, 2, 0, 3}));
  EXPECT_EQ(two.fgFishes, (std::vector<int>{0, 1}));
  ASSERT_NE(two.miniGame, nullptr);
  EXPECT_EQ(two.miniGame->x, 4);
  EXPECT_EQ(two.miniGame->y, 3);
  EXPECT_EQ(two.miniGame->fish, 2);
  EXPECT_EQ(two.miniGame->before, "b");
  EXPECT_EQ(two.miniGame->after, "a");
  EXPECT_EQ(parsed.levels[0]->miniGame, nullptr);
  EXPECT_EQ(parsed.levels[2]->miniGame, nullptr);
}

TEST(GameFile, NoMinigameGivesNullRecords) {
  Parsed parsed = Parse(Game(Level("a") + Level("b")));
  ASSERT_EQ(parsed.levels.size(), 2u);
  for (auto& level : parsed.levels) EXPECT_EQ(level->miniGame, nullptr);
}

// The first minigame has no level attribute and lands on level 0. The second names level 0 and
// takes its place, which is why x 6 and fish 5 remain.
TEST(GameFile, MinigameLevelDefaultsToTheFirstAndALaterOneReplaces) {
  Parsed parsed = Parse(Game(Level("a") + "<minigame x=\"2\" y=\"2\" fish=\"1\" before=\"\" after=\"\" />" +
                             "<minigame x=\"6\" y=\"5\" fish=\"5\" before=\"\" after=\"\" level=\"0\" />"));
  ASSERT_EQ(parsed.levels.size(), 1u);
  ASSERT_NE(parsed.levels[0]->miniGame, nullptr);
  EXPECT_EQ(parsed.levels[0]->miniGame->x, 6);
  EXPECT_EQ(parsed.levels[0]->miniGame->fish, 5);
}

// fogcolor "zz" reads as 0. Of the ten bgfishes digits only seven are kept, and the rest, "899",
// is named in a warning. In "x9-" each non-digit counts as 0.
TEST(GameFile, FishCountsKeepSevenSpeciesAndCountNonDigitsAsZero) {
  testsupport::LogCapture log;
  Parsed parsed = Parse(Game("<level name=\"a\" file=\"f\" field=\"d\" scene=\"s\" fogcolor=\"zz\" "
                             "bgfishes=\"1234567899\" fgfishes=\"x9-\" />"));
  ASSERT_EQ(parsed.levels.size(), 1u);
  EXPECT_EQ(parsed.levels[0]->bgFishes, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(parsed.levels[0]->fgFishes, (std::vector<int>{0, 9, 0}));
  EXPECT_EQ(parsed.levels[0]->fogColor, 0u);
  EXPECT_TRUE(log.Has(Quenlor::LOG_WARN, "899"));
}

TEST(GameFile, Refusals) {
  std::string deep;
  // 100,000 opened level tags, far past the 64-level nesting limit the logged error names.
  for (int i = 0; i < 100000; ++i) deep += "<level>";
  // The tag is left open; each row finishes it with its own level attribute.
  const std::string mg = "<minigame x=\"4\" y=\"2\" fish=\"1\" before=\"\" after=\"\" ";
  struct Row {
    const char* what;
    std::string bytes;
  } rows[] = {
      {"parse error", "<root><level name=\"a\"</root>"},
      {"nested 100,000 deep", Game(deep)},
      {"empty", ""},
      {"no root", "<game>" + Level("a") + "</game>"},
      {"no level", Game("")},
      {"level without name", Game("<level file=\"f\" field=\"d\" scene=\"s\" fogcolor=\"0\" bgfishes=\"\" fgfishes=\"\" />")},
      {"level without fgfishes", Game("<level name=\"a\" file=\"f\" field=\"d\" scene=\"s\" fogcolor=\"0\" bgfishes=\"\" />")},
      {"minigame without x", Game(Level("a") + "<minigame y=\"2\" fish=\"1\" before=\"\" after=\"\" />")},
      {"minigame without after", Game(Level("a") + "<minigame x=\"2\" y=\"2\" fish=\"1\" before=\"\" />")},
      {"minigame x not a number", Game(Level("a") + "<minigame x=\"two\" y=\"2\" fish=\"1\" before=\"\" after=\"\" />")},
      {"minigame past the last level", Game(Level("a") + Level("b") + mg + "level=\"2\" />")},
      {"minigame negative level", Game(Level("a") + mg + "level=\"-1\" />")},
      {"grid x 0", Game(Level("a") + "<minigame x=\"0\" y=\"2\" fish=\"1\" before=\"\" after=\"\" />")},
      {"grid y negative", Game(Level("a") + "<minigame x=\"2\" y=\"-2\" fish=\"1\" before=\"\" after=\"\" />")},
      {"grid x 11", Game(Level("a") + "<minigame x=\"11\" y=\"2\" fish=\"1\" before=\"\" after=\"\" />")},
      {"grid y 8", Game(Level("a") + "<minigame x=\"2\" y=\"8\" fish=\"1\" before=\"\" after=\"\" />")},
      {"grid odd", Game(Level("a") + "<minigame x=\"3\" y=\"5\" fish=\"1\" before=\"\" after=\"\" />")},
      {"fish 0", Game(Level("a") + "<minigame x=\"2\" y=\"2\" fish=\"0\" before=\"\" after=\"\" />")},
      {"fish 6", Game(Level("a") + "<minigame x=\"2\" y=\"2\" fish=\"6\" before=\"\" after=\"\" />")},
  };
  // Every row must throw and leave nothing in the list.
  for (const Row& row : rows) {
    Parsed parsed = Parse(row.bytes);
    EXPECT_TRUE(parsed.threw) << row.what;
    EXPECT_TRUE(parsed.levels.empty()) << row.what;
  }
  // The reason goes to the log with the file's name.
  testsupport::LogCapture log;
  // The deep input is parsed again under a fresh capture, so exactly one error line is counted for
  // one refusal.
  Parse(Game(deep));
  EXPECT_EQ(log.Count(Quenlor::LOG_ERROR, "game.gam: nests too deep (more than 64 levels of elements)"), 1) << log.Text();
  // The largest grid that fits is accepted.
  EXPECT_FALSE(Parse(Game(Level("a") + "<minigame x=\"10\" y=\"7\" fish=\"3\" before=\"\" after=\"\" />")).threw);
}

// This test calls the parser directly, so it frees its levels itself. The failing second parse
// must neither append "a" and "b" nor clear "kept".
TEST(GameFile, RefusalLeavesTheCallersListAlone) {
  std::vector<CLevelInfo*> levels;
  parseGameDefinition(Game(Level("kept")), levels);
  EXPECT_THROW(parseGameDefinition(Game(Level("a") + Level("b") + "<minigame />"), levels), Quenlor::Exception);
  ASSERT_EQ(levels.size(), 1u);
  EXPECT_EQ(levels[0]->name, "kept");
  for (CLevelInfo* level : levels) delete level;
}

// Each result is a whole list or the exception; the sanitizers catch the rest.
void ExpectListOrRefusal(const std::string& bytes) {
  // A refusal must leave no levels. A success must give a non-empty list within the species limit
  // and an even minigame grid.
  Parsed parsed = Parse(bytes);
  if (parsed.threw) {
    EXPECT_TRUE(parsed.levels.empty());
  } else {
    EXPECT_FALSE(parsed.levels.empty());
    for (auto& level : parsed.levels) {
      EXPECT_LE(level->bgFishes.size(), LEVEL_FISH_SPECIES);
      EXPECT_LE(level->fgFishes.size(), LEVEL_FISH_SPECIES);
      if (level->miniGame) {
        EXPECT_EQ(level->miniGame->x * level->miniGame->y % 2, 0);
      }
    }
  }
}

// Cuts run from the empty string through the whole file, so each half-written tag and attribute is
// tried.
TEST(GameFileHostile, EveryPrefix) {
  for (size_t n = 0; n <= kValid.size(); ++n) ExpectListOrRefusal(kValid.substr(0, n));
}

TEST(GameFileHostile, SeededMutations) {
  // The fixed seed makes every run produce the same 5000 inputs, so a failure can be repeated.
  std::mt19937 random(19);
  const char alphabet[] = "<>/=\" x019-aAlevminroot\xFF\x00";
  for (int i = 0; i < 5000; ++i) {
    std::string bytes = kValid;
    int edits = 1 + static_cast<int>(random() % 6);
    for (int e = 0; e < edits; ++e) {
      // at may equal the size, so a character can be inserted at the very end. Erase and overwrite
      // check at first.
      size_t at = random() % (bytes.size() + 1);
      switch (random() % 3) {
        case 0:
          // std::string::erase stops at the end, so a count past the end only shortens the string.
          if (at < bytes.size()) bytes.erase(at, 1 + random() % 8);
          break;
        case 1:
          bytes.insert(at, 1, alphabet[random() % (sizeof alphabet - 1)]);
          break;
        default:
          // Any byte value can be written here, not only those from the alphabet.
          if (at < bytes.size()) bytes[at] = static_cast<char>(random());
      }
    }
    ExpectListOrRefusal(bytes);
  }
}

}  // namespace
