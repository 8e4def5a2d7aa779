// The game's script functions and constant classes in the real Lua state: the values scripts
// read, what each function hands to the game, and the start-up script of the demo data.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "Board/animation.h"
#include "Board/type.h"
#include "Services/services.h"
#include "bindings.h"
#include "quenlor_exception.h"
#include "quenlor_log.h"
#include "quenlor_scripting.h"
#include "sprite_kit_fixture.h"

namespace {

class BindingsTest : public testsupport::SpriteKitFixture {
 protected:
  void SetUp() override {
    SpriteKitFixture::SetUp();
    CAnimationManager::clear();
    savedCellSize = CGameServices::getSingleton().cellSize;
    savedFishTimer = fishFullTimer;
    registerGameBindings(scripting().GetState());
  }
  void TearDown() override {
    CAnimationManager::clear();
    CGameServices::getSingleton().cellSize = savedCellSize;
    fishFullTimer = savedFishTimer;
    SpriteKitFixture::TearDown();
  }

  static Quenlor::CScriptingManager& scripting() { return Quenlor::CScriptingManager::Instance(); }

  // The value of a Lua expression; "nil" for nil, the error text when it fails.
  static std::string Eval(const std::string& expression) {
    lua_State* state = scripting().GetState();
    const std::string chunk = "return " + expression;
    std::string result;
    if (luaL_loadstring(state, chunk.c_str()) != LUA_OK || lua_pcall(state, 0, 1, 0) != LUA_OK) {
      result = std::string("error: ") + (lua_tostring(state, -1) ? lua_tostring(state, -1) : "?");
    } else if (lua_isnil(state, -1)) {
      result = "nil";
    } else {
      std::ostringstream text;
      text << lua_tonumber(state, -1);
      result = text.str();
    }
    lua_pop(state, 1);
    return result;
  }

  int savedCellSize = 0;
  float savedFishTimer = 0.0f;
};

TEST_F(BindingsTest, ConstantClassesCarryEveryValue) {
  const struct {
    const char* expression;
    const char* value;
  } cases[] = {
      {"it.e01", "1"},          {"it.e05", "5"},           {"it.e10", "10"},
      {"it.eHorz", "11"},       {"it.eVert", "12"},        {"it.eVertHorz", "13"},
      {"it.eTrunk", "14"},      {"it.eHeart", "15"},       {"it.eTimeFreeze", "16"},
      {"at.eCursor", "0"},      {"at.eNormal", "1"},       {"at.eMoving", "2"},
      {"at.eAppearing", "3"},   {"at.eClick1", "4"},       {"at.eClick2", "5"},
      {"at.eClick3", "6"},      {"at.eMatching", "7"},     {"at.eDeleting", "8"},
      {"at.eDeleting2", "9"},   {"at.ePickUp", "10"},      {"at.eGameOver", "12"},
      {"at.eFalling", "13"},    {"at.eTrunkFall", "14"},   {"at.eTrunkOpen", "15"},
      {"ct.eUseWhiteColor", "0"}, {"ct.eUseColor1", "1"},  {"ct.eUseColor2", "2"},
      {"ct.eUseColor3", "3"},
      // The shaking state has no script name; the classes hold only their own names.
      {"at.eShaking", "error: no static 'eShaking' in class 'at'"},
      {"at.eHeart", "error: no static 'eHeart' in class 'at'"},
      {"it.eFalling", "error: no static 'eFalling' in class 'it'"},
      {"ct.e01", "error: no static 'e01' in class 'ct'"},
  };
  for (const auto& c : cases) EXPECT_EQ(Eval(c.expression), c.value) << c.expression;
  // No name of at stands for 11.
  EXPECT_EQ(Eval("(function() local n = 0 for _, v in ipairs({at.eCursor, at.eNormal, at.eMoving, "
                 "at.eAppearing, at.eClick1, at.eClick2, at.eClick3, at.eMatching, at.eDeleting, "
                 "at.eDeleting2, at.ePickUp, at.eGameOver, at.eFalling, at.eTrunkFall, at.eTrunkOpen}) do "
                 "if v == 11 then n = n + 1 end end return n end)()"),
            "0");
}

// The start-up may run again on the program's one state: registering twice changes nothing.
TEST_F(BindingsTest, RegisteringAgainKeepsTheBindings) {
  registerGameBindings(scripting().GetState());
  EXPECT_EQ(Eval("it.eHeart"), "15");
  scripting().ExecuteCommand("setParam(\"cellsize\", \"33\")");
  EXPECT_EQ(CGameServices::getSingleton().cellSize, 33);
}

TEST_F(BindingsTest, SetTypeColorInfoReachesTheRegistry) {
  CItemTypeRegistry& registry = CItemTypeRegistry::getSingleton();
  ASSERT_FALSE(registry.hasTypeColorInfo(3)) << "type 3 got its colours elsewhere in this process";
  scripting().ExecuteCommand("setTypeColorInfo(3, \"FF00FF00\", \"80112233\", \"ffabcdef\")");
  ASSERT_TRUE(registry.hasTypeColorInfo(3));
  const COLOR_INFO& info = registry.getTypeColorInfo(3);
  EXPECT_EQ(info.colour[0], 0xFF00FF00u);
  EXPECT_EQ(info.colour[1], 0x80112233u);
  EXPECT_EQ(info.colour[2], 0xFFABCDEFu);
  // A second record for the type is logged and ignored.
  scripting().ExecuteCommand("setTypeColorInfo(3, \"FF000000\", \"FF000000\", \"FF000000\")");
  EXPECT_EQ(registry.getTypeColorInfo(3).colour[0], 0xFF00FF00u);
  EXPECT_TRUE(log.Has(Quenlor::LOG_ERROR, "Duplicate adding COLOR_INFO for item type [3]"));
}

TEST_F(BindingsTest, AddAniDataHandsEveryArgumentToTheStore) {
  scripting().ExecuteCommand(
      "addAniData(it.eHeart, at.ePickUp, \"delete_pickup\", \"pickup.map\", ct.eUseColor3, 300, false, true, true)\n"
      "addAniData(it.eHeart, at.ePickUp, \"second\", \"burst.ifl\", ct.eUseColor1, 2, true, false, false)");
  const std::vector<ANIDATA>* list = CAnimationManager::getAniData(eHeart, ePickUp);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->size(), 2u);
  const ANIDATA& first = (*list)[0];
  EXPECT_EQ(first.name, "delete_pickup");
  EXPECT_EQ(first.file, "pickup.map");
  EXPECT_EQ(first.colorType, eUseColor3);
  EXPECT_EQ(first.repeatCount, 300);
  EXPECT_FALSE(first.endsAfterRepeats);
  EXPECT_TRUE(first.blocking);
  EXPECT_TRUE(first.fitDuration);
  const ANIDATA& second = (*list)[1];
  EXPECT_EQ(second.name, "second");
  EXPECT_EQ(second.file, "burst.ifl");
  EXPECT_EQ(second.colorType, eUseColor1);
  EXPECT_EQ(second.repeatCount, 2);
  EXPECT_TRUE(second.endsAfterRepeats);
  EXPECT_FALSE(second.blocking);
  EXPECT_FALSE(second.fitDuration);
  EXPECT_TRUE(log.Has(Quenlor::LOG_INFO, "add ANIDATA [15][10][delete_pickup][pickup.map][3][300][0][1]"));
}

// A number no script means (a cell of more than 100 pixels, fish full for more than an hour)
// keeps the value with a WARN line naming the script's line.
TEST_F(BindingsTest, SetParamKeys) {
  const struct {
    const char* call;
    int cellSize;
    float fishTimer;
    const char* warning;
  } cases[] = {
      {"setParam(\"cellsize\", \"55.7\")", 55, 5.0f, nullptr},  // decimal reading stops at the point
      {"setParam(\"cellsize\", \"100\")", 100, 5.0f, nullptr},
      {"setParam(\"cellsize\", \"-3\")", 7, 5.0f, "setParam \"cellsize\" [-3] outside 1 to 100, 7 taken"},
      {"setParam(\"cellsize\", \"2147483647\")", 7, 5.0f,
       "setParam \"cellsize\" [2147483647] outside 1 to 100, 7 taken"},
      {"setParam(\"fishfulltimer\", \"12\")", 7, 12.0f, nullptr},
      {"setParam(\"fishfulltimer\", \"x\")", 7, 0.0f, nullptr},  // no number reads as 0
      {"setParam(\"fishfulltimer\", \"3601\")", 7, 5.0f,
       "setParam \"fishfulltimer\" [3601] outside 0 to 3600, 5 taken"},
      {"setParam(\"CellSize\", \"9\")", 7, 5.0f, nullptr},  // keys are case-sensitive
      {"setParam(\"FishFullTimer\", \"9\")", 7, 5.0f, nullptr},
      {"setParam(\"minangle\", \"9\")", 7, 5.0f, nullptr},  // read and dropped
      {"setParam(\"maxangle\", \"9\")", 7, 5.0f, nullptr},
      {"setParam(\"bonusspeed\", \"9\")", 7, 5.0f, nullptr},
      {"setParam(\"unknown\", \"2147483647\")", 7, 5.0f, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    CGameServices::getSingleton().cellSize = 7;
    fishFullTimer = 5.0f;
    dir.write("game/params.lua", std::string("\n") + c.call);
    Rescan();
    log.Mark();
    scripting().RunScriptFile("params.lua");
    EXPECT_EQ(CGameServices::getSingleton().cellSize, c.cellSize);
    EXPECT_EQ(fishFullTimer, c.fishTimer);
    if (c.warning) {
      EXPECT_EQ(log.Count(Quenlor::LOG_WARN, std::string("params.lua:2: ") + c.warning), 1) << log.Text();
    } else {
      EXPECT_EQ(log.CountContaining(Quenlor::LOG_WARN, ""), 0) << log.Text();
    }
  }
}

TEST_F(BindingsTest, StoreFailuresLeaveTheScriptAsCodeZeroWithTheStoresMessage) {
  const struct {
    const char* script;
    const char* message;
  } cases[] = {
      {"addAniData(it.e02, at.eNormal, \"normal\", \"n.map\", 0, 1, true, false, false)\n"
       "checkAniData()",
       "type e02 does't contains eFalling animation"},
      {"addAniData(it.eTrunk, at.eFalling, \"fall\", \"f.map\", 0, 1, true, false, false)\n"
       "checkAniData()",
       "type eTrunk does't contains animation named \"falling\""},
      {"addAniData(it.e04, at.eFalling, \"falling\", \"f.map\", 0, 1, true, false, false)\n"
       "addAniData(it.e04, at.eFalling, \"falling\", \"f.map\", 0, 1, true, false, false)",
       "type e04 already contains animation named \"falling\""},
  };
  for (const auto& c : cases) {
    CAnimationManager::clear();
    try {
      scripting().ExecuteCommand(c.script);
      ADD_FAILURE() << "no exception for " << c.script;
    } catch (const Quenlor::Exception& error) {
      EXPECT_EQ(error.GetCode(), 0u) << c.script;
      EXPECT_EQ(error.GetDetails(), c.message) << c.script;
      EXPECT_EQ(error.GetFunction(), "CScriptingManager::ExecuteCommand");
    }
  }
  // The Lua state stays usable after an error.
  scripting().ExecuteCommand("setParam(\"cellsize\", \"41\")");
  EXPECT_EQ(CGameServices::getSingleton().cellSize, 41);
}

TEST_F(BindingsTest, WrongArgumentsAreALuaErrorNotACrash) {
  for (const char* call : {"addAniData(1, 2, \"n\")", "setTypeColorInfo(\"x\")", "setParam(1)", "checkAniData(1, 2)"}) {
    EXPECT_THROW(scripting().ExecuteCommand(call), Quenlor::Exception) << call;
  }
}

// The demo data's start-up script, as the program runs it: from the data folder by name.
TEST_F(BindingsTest, DemoStartupScriptRuns) {
  std::ifstream file(QUENLOR_DEMO_INIT_LUA, std::ios::binary);
  ASSERT_TRUE(file) << QUENLOR_DEMO_INIT_LUA;
  std::ostringstream text;
  text << file.rdbuf();
  WriteData("init.lua", text.str());
  Rescan();
  CGameServices::getSingleton().cellSize = 0;
  fishFullTimer = 0.0f;

  ASSERT_NO_THROW(scripting().RunScriptFile("init.lua")) << log.Text();

  EXPECT_EQ(CGameServices::getSingleton().cellSize, 55);
  EXPECT_EQ(fishFullTimer, 5.0f);
  for (int type = 1; type <= 16; ++type) {
    EXPECT_TRUE(CItemTypeRegistry::getSingleton().hasTypeColorInfo(type)) << type;
    for (int state : {eCursor, eNormal, eMoving, eFalling, eDeleting, eDeleting2, ePickUp, eGameOver})
      EXPECT_NE(CAnimationManager::getAniData(type, state), nullptr) << type << " " << state;
  }
  EXPECT_NE(CAnimationManager::getAniData(eTrunk, eTrunkFall), nullptr);
  EXPECT_NE(CAnimationManager::getAniData(eTrunk, eTrunkOpen), nullptr);
  // The sheets are named by two-digit type numbers.
  EXPECT_EQ((*CAnimationManager::getAniData(7, eNormal))[0].file, "item07.map");
  EXPECT_EQ((*CAnimationManager::getAniData(eTimeFreeze, eDeleting2))[0].file, "item16_delete.map");
  // A state shows only its own entries: the selected look draws the item itself, the ring over it.
  const auto* cursor = CAnimationManager::getAniData(7, eCursor);
  ASSERT_NE(cursor, nullptr);
  ASSERT_EQ(cursor->size(), 2u);
  EXPECT_EQ((*cursor)[0].file, "item07.map");
  EXPECT_EQ((*cursor)[1].file, "select_ring.ifl");
  // Only a type coloured before (by another case of this program) may be refused.
  EXPECT_EQ(log.CountContaining(Quenlor::LOG_ERROR, "") -
                log.CountContaining(Quenlor::LOG_ERROR, "Duplicate adding COLOR_INFO"),
            0)
      << log.Text();
}

// What the board cannot play without, checked after the start-up script: the demo script whole
// passes; cut short, or missing one entry or one file, it is refused with the script's name and
// the gap.
TEST_F(BindingsTest, KindCheckNamesTheScriptAndWhatIsMissing) {
  std::ifstream file(QUENLOR_DEMO_INIT_LUA, std::ios::binary);
  ASSERT_TRUE(file) << QUENLOR_DEMO_INIT_LUA;
  std::ostringstream read;
  read << file.rdbuf();
  const std::string demo = read.str();
  auto without = [&demo](const std::string& piece) {
    std::string text = demo;
    const size_t at = text.find(piece);
    EXPECT_NE(at, std::string::npos) << piece;
    if (at != std::string::npos) text.erase(at, piece.size());
    return text;
  };
  // Still valid Lua: the colours are set, no animation is added.
  const std::string cutInHalf = demo.substr(0, demo.find("-- addAniData(type"));
  const std::string sheet = "# 2 # item03.dds # 10 # 64 64\n0 0 0.5 1\n0.5 0 1 1\n";
  const struct {
    const char* name;
    std::string script;
    std::map<std::string, std::string> files;  // changed data files; "" removes one, "\x01" empties it
    std::string error;                        // empty: no error
  } cases[] = {
      {"whole", demo, {}, ""},
      {"cut in half", cutInHalf, {}, "init.lua: item kind e01 has no animation in state eNormal"},
      {"no delete2",
       without("  addAniData(t, at.eDeleting2, \"delete2\", vanish, ct.eUseWhiteColor, 1, true, true, false)\n"),
       {},
       "init.lua: item kind e01 has no animation named \"delete2\" in state eDeleting2"},
      {"no trunk_open",
       without("addAniData(it.eTrunk, at.eTrunkOpen, \"trunk_open\", \"item14_delete.map\", ct.eUseWhiteColor, 1, "
               "true, true, false)\n"),
       {},
       "init.lua: item kind eTrunk has no animation named \"trunk_open\" in state eTrunkOpen"},
      {"sheet missing", demo, {{"item03.map", ""}}, "init.lua: item kind e03 in state eCursor names [item03.map], "
                                                      "which is missing or empty"},
      {"sheet damaged", demo, {{"item03.map", "# 8 # item03.dds"}}, "names [item03.map], which is no sprite sheet"},
      {"sheet's picture missing", demo, {{"item03.dds", ""}}, "names the picture [item03.dds], which is missing"},
      {"sheet's picture empty", demo, {{"item03.dds", "\x01"}}, "names the picture [item03.dds], which is missing or empty"},
      // A picture cut short is refused as a missing one is: the kind would not be seen.
      {"sheet's picture cut", demo, {{"item03.dds", "\x89PNG\r\n\x1a\n"}},
       "names the picture [item03.dds], which does not decode: "},
      {"ring missing", demo, {{"select_ring.ifl", ""}}, "names [select_ring.ifl], which is missing or empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CAnimationManager::clear();
    std::filesystem::remove_all(dir.file("game"));
    dir.write("game/init.lua", c.script);
    for (int kind = 1; kind <= 16; ++kind) {
      char name[32];
      for (const char* pattern : {"item%02d.map", "item%02d_delete.map"}) {
        std::snprintf(name, sizeof name, pattern, kind);
        std::string text = sheet;
        text.replace(text.find("item03"), 6, std::string(name).substr(0, 6));
        dir.write(std::string("game/") + name, text);
      }
      std::snprintf(name, sizeof name, "item%02d.dds", kind);
      WritePng(name, 4, 4, std::vector<uint32_t>(16, 0xFF204060u));
    }
    dir.write("game/select_ring.ifl", "ring.png");
    dir.write("game/burst.ifl", "burst.png");
    for (const auto& changed : c.files) {
      if (changed.second.empty())
        std::filesystem::remove(dir.file("game/" + changed.first));
      else
        dir.write("game/" + changed.first, changed.second == "\x01" ? std::string() : changed.second);
    }
    Rescan();
    ASSERT_NO_THROW(scripting().RunScriptFile("init.lua")) << log.Text();
    // The demo levels' five kinds, and the four the board makes itself.
    const std::vector<int32_t> kinds = {1, 2, 3, 4, 5, eHorz, eVertHorz, eTrunk, eTimeFreeze};
    if (c.error.empty()) {
      EXPECT_NO_THROW(CAnimationManager::checkKinds(kinds, "init.lua"));
      continue;
    }
    try {
      CAnimationManager::checkKinds(kinds, "init.lua");
      ADD_FAILURE() << "no error";
    } catch (const Quenlor::Exception& e) {
      EXPECT_NE(e.GetDetails().find(c.error), std::string::npos) << e.GetDetails();
      EXPECT_EQ(e.GetDetails().rfind("init.lua: ", 0), 0u) << e.GetDetails();
    }
  }
}

}  // namespace
