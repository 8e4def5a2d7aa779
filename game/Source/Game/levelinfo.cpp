/*
 * Reads "game.gam" XML into CLevelInfo records. Every <level> element is read first, each needing
 * seven attributes, and then every <minigame> element is attached to a level by its index. Records
 * are held in unique_ptrs until all checks pass, so any failure throws through fail() with the
 * caller's vector untouched. Only at the end does ownership pass to the caller as raw pointers.
 */
#include "levelinfo.h"

#include <tinyxml.h>

#include <cstdio>
#include <memory>

#include "quenlor_exception.h"
#include "quenlor_log.h"
#include "quenlor_xml.h"

// The record owns its mini-game description and frees it with itself.
CLevelInfo::~CLevelInfo() { delete miniGame; }

namespace {

// Logs the reason with a "game.gam: " prefix, then throws the single load error. Because it never
// returns, callers need no value after calling it.
[[noreturn]] void fail(const std::string& why) {
  Quenlor::LogWrite(Quenlor::LOG_ERROR, "game.gam: " + why);
  QUENLOR_EXCEPT_AT(0, "Failed to load game file", "CGame::loadGame()", "Source/Game/game", 285);
}

// The returned pointer belongs to the parsed document, so callers copy it into a std::string at
// once.
const char* required(const TiXmlElement* element, const char* name) {
  const char* value = element->Attribute(name);
  if (!value) fail(std::string("<") + element->Value() + "> without \"" + name + "\"");
  return value;
}

int requiredInt(const TiXmlElement* element, const char* name) {
  int value = 0;
  int result = element->QueryIntAttribute(name, &value);
  // A missing attribute and a non-numeric one give different messages; x="abc" reports "\"x\" is
  // not a number".
  if (result == TIXML_NO_ATTRIBUTE) fail(std::string("<") + element->Value() + "> without \"" + name + "\"");
  if (result != TIXML_SUCCESS) fail(std::string("\"") + name + "\" is not a number");
  return value;
}

// One count per character, a non-digit counting 0; only the seven species are kept.
std::vector<int> fishCounts(const char* text, const char* attribute) {
  std::string digits(text);
  // Example: "123456789" logs "[89] ignored" and keeps counts 1 to 7. A shorter string yields
  // fewer than seven counts.
  if (digits.size() > LEVEL_FISH_SPECIES) {
    Quenlor::LogWrite(Quenlor::LOG_WARN, std::string("game.gam: \"") + attribute + "\" counts more than 7 species, [" +
                                             digits.substr(LEVEL_FISH_SPECIES) + "] ignored");
    digits.resize(LEVEL_FISH_SPECIES);
  }
  std::vector<int> counts;
  // A non-digit counts 0, so "1a2" gives {1, 0, 2}.
  for (char c : digits) counts.push_back(c >= '0' && c <= '9' ? c - '0' : 0);
  return counts;
}

}  // namespace

void parseGameDefinition(std::string_view bytes, std::vector<CLevelInfo*>& levels) {
  std::string text(bytes);  // the parser wants a terminating zero
  TiXmlDocument document;
  std::string problem;
  if (Quenlor::ParseXml(text.c_str(), document, problem) != Quenlor::XmlParse::Parsed) fail(problem);

  const TiXmlElement* root = document.FirstChildElement("root");
  if (!root) fail("no <root>");

  std::vector<std::unique_ptr<CLevelInfo>> parsed;
  for (const TiXmlElement* element = root->FirstChildElement("level"); element;
       element = element->NextSiblingElement("level")) {
    auto level = std::make_unique<CLevelInfo>();
    level->name = required(element, "name");
    level->file = required(element, "file");
    level->field = required(element, "field");
    level->scene = required(element, "scene");
    unsigned fog = 0;
    // The colour is read as hex. An unparsable value falls back to 0 rather than failing.
    if (std::sscanf(required(element, "fogcolor"), "%x", &fog) != 1) fog = 0;
    level->fogColor = fog;
    level->bgFishes = fishCounts(required(element, "bgfishes"), "bgfishes");
    level->fgFishes = fishCounts(required(element, "fgfishes"), "fgfishes");
    parsed.push_back(std::move(level));
  }
  // A file with no levels is rejected, since play needs at least one.
  if (parsed.empty()) fail("no level");

  for (const TiXmlElement* element = root->FirstChildElement("minigame"); element;
       element = element->NextSiblingElement("minigame")) {
    auto record = std::make_unique<CMiniGameInfo>();
    record->x = requiredInt(element, "x");
    record->y = requiredInt(element, "y");
    record->fish = requiredInt(element, "fish");
    record->before = required(element, "before");
    record->after = required(element, "after");
    // When the "level" attribute is absent, the mini-game goes to level 0.
    int index = 0;
    if (element->Attribute("level")) index = requiredInt(element, "level");
    if (index < 0 || static_cast<size_t>(index) >= parsed.size())
      fail("minigame for level " + std::to_string(index) + ", which does not exist");
    // The cells are matched in pairs, so the grid needs an even count within 10 x 7. For example,
    // 3 x 5 = 15 fails and 3 x 4 = 12 passes.
    if (record->x < 1 || record->y < 1 || record->x > MINIGAME_MAX_COLUMNS || record->y > MINIGAME_MAX_ROWS ||
        (record->x * record->y) % 2 != 0)
      fail("minigame grid " + std::to_string(record->x) + " x " + std::to_string(record->y) + " cannot be laid out");
    // The species must be 1 to 5; the mini-game later uses it to index species names and kinds.
    if (record->fish < 1 || record->fish > 5) fail("minigame fish " + std::to_string(record->fish) + " is not a species");
    CLevelInfo& level = *parsed[static_cast<size_t>(index)];
    // A second <minigame> for the same level replaces the first, and the earlier record is freed.
    delete level.miniGame;
    level.miniGame = record.release();
  }

  // Ownership passes to the caller here, and only after every element has been checked.
  for (auto& level : parsed) levels.push_back(level.release());
}
