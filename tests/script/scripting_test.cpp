/*
 * Tests CScriptingManager, with each fixture owning its own Lua state and a RecordingApplication
 * behind the fake engine's root that records ChangeCamera and FadeToNextCamera calls. The tests
 * check that the bound functions exist and check their argument types, and that only the base
 * library is open. They also check that Lua errors, binary chunks and C++ exceptions thrown inside
 * bound functions all come out as Exceptions with ERR_GENERAL. Further tests cover freeing a state
 * and running script files found through the resource manager.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

extern "C" {
#include <lua.h>
}

#include "fake_engine.h"
#include "quenlor_exception.h"
#include "quenlor_resourcemanager.h"
#include "quenlor_scripting.h"
#include "recording_application.h"
#include "temp_dir.h"

using namespace Quenlor;
using testsupport::FakeEngine;
using testsupport::RecordingApplication;

namespace {

// A Lua state of its own, with an application behind the root for the camera hooks.
class Scripting : public ::testing::Test {
 protected:
  Scripting() : app(engine) {}

  // The exception ExecuteCommand throws for the text; fails the test when there is none.
  Exception ErrorOf(const std::string& text) {
    try {
      lua.ExecuteCommand(text);
    } catch (const Exception& e) {
      return e;
    }
    ADD_FAILURE() << "no exception for: " << text;
    // Reached only after ADD_FAILURE has already failed the test; this value just lets the
    // function return.
    return Exception(0xFFFFFFFF, "", "");
  }

  FakeEngine engine;
  RecordingApplication app;
  // Declared last, so it is built after engine and app and destroyed before them, since members
  // are destroyed in reverse order.
  CScriptingManager lua;
};

const char* const kFunctions[] = {"LoadObject",       "EnableNode",   "SetAnimationTime",
                                  "FadeToNextCamera", "ChangeCamera", "ClearEvents",
                                  "AddEvent",         "LoadHierarchy"};

}  // namespace

TEST_F(Scripting, EngineFunctionsAreGlobalsAndTakeTheirArgumentTypes) {
  for (const char* name : kFunctions) {
    SCOPED_TRACE(name);
    // A failed assert raises a Lua error, which ExecuteCommand turns into an exception, so a
    // missing global shows up here as a throw.
    EXPECT_NO_THROW(lua.ExecuteCommand(std::string("assert(type(") + name + ") == 'function')"));
  }
  EXPECT_NO_THROW(lua.ExecuteCommand(
      "LoadObject('fish.object') EnableNode(true, 'node') SetAnimationTime('anim', 1.5) "
      "LoadHierarchy('scene.xml')"));
  // The empty ones reach nothing.
  EXPECT_TRUE(app.cameras.empty());
  EXPECT_EQ(app.fades, 0);
  // A boolean where a string belongs matches no signature.
  EXPECT_EQ(ErrorOf("LoadObject(true)").GetCode(), ERR_GENERAL);
}

TEST_F(Scripting, CameraFunctionsReachTheApplicationThroughTheRoot) {
  // Fades are counted and camera names listed separately, so this gives two fades and the single
  // name c2.
  lua.ExecuteCommand("FadeToNextCamera() ChangeCamera('c2') FadeToNextCamera()");
  EXPECT_EQ(app.cameras, std::vector<std::string>{"c2"});
  EXPECT_EQ(app.fades, 2);
}

TEST_F(Scripting, OnlyTheBaseLibraryIsOpen) {
  // Each of these library tables must be nil for the assert to pass.
  EXPECT_NO_THROW(lua.ExecuteCommand(
      "assert(string == nil and table == nil and io == nil and os == nil and math == nil)"));
  EXPECT_NO_THROW(lua.ExecuteCommand("assert(type(print) == 'function' and type(pcall) == 'function')"));
}

TEST_F(Scripting, LuaErrorsBecomeCodeZeroWithLuaMessage) {
  struct Case {
    const char* what;
    std::string text;
    std::string details;
  };
  const std::vector<Case> cases = {
      {"syntax", "x = = 1", "[string \"x = = 1\"]:1: unexpected symbol near '='"},
      {"run time", "error('boom')", "[string \"error('boom')\"]:1: boom"},
      {"second line", "local a = 1\nnil_call()",
       "[string \"local a = 1...\"]:2: attempt to call global 'nil_call' (a nil value)"},
      {"an error value that is no string", "error({})", "(error object is not a string)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Exception e = ErrorOf(c.text);
    EXPECT_EQ(e.GetCode(), ERR_GENERAL);
    EXPECT_EQ(e.GetDetails(), c.details);
    EXPECT_EQ(e.GetFunction(), "CScriptingManager::ExecuteCommand");
  }
  // Each error was taken off the stack.
  EXPECT_EQ(lua_gettop(lua.GetState()), 0);
}

TEST_F(Scripting, PrecompiledChunksAreRefused) {
  // The explicit length of 6 keeps the embedded zero byte, which a C string would end at.
  Exception e = ErrorOf(std::string("\x1bLua\x52\x00", 6));
  EXPECT_NE(e.GetDetails().find("attempt to load a binary chunk"), std::string::npos) << e.GetDetails();
}

TEST_F(Scripting, ExceptionInABoundFunctionBecomesALuaError) {
  // The hook throws a C++ Exception from inside a bound function; ExecuteCommand is expected to
  // hand it back as an Exception whose details contain the hook's message.
  app.onChangeCamera = [](const std::string& name) {
    QUENLOR_EXCEPT(ERR_GENERAL, "no camera [" + name + "]", "CTestApplication::ChangeCamera");
  };
  Exception e = ErrorOf("ChangeCamera('c9')");
  EXPECT_EQ(e.GetCode(), ERR_GENERAL);
  EXPECT_NE(e.GetDetails().find("no camera [c9]"), std::string::npos) << e.GetDetails();
  // The state stays usable.
  app.onChangeCamera = nullptr;
  lua.ExecuteCommand("ChangeCamera('c1')");
  EXPECT_EQ(app.cameras.back(), "c1");
}

// Run under LeakSanitizer: a state with errors and globals left in it is freed completely.
TEST(ScriptingLifetime, CreatingAndDestroyingLeavesNothingBehind) {
  // Each round leaves a table of 100 tables in a global, plus one Lua error and one argument error
  // from LoadObject called with nothing.
  for (int i = 0; i < 3; ++i) {
    CScriptingManager lua;
    lua.ExecuteCommand("t = {} for i = 1, 100 do t[i] = {i} end");
    EXPECT_THROW(lua.ExecuteCommand("error('x')"), Exception);
    EXPECT_THROW(lua.ExecuteCommand("LoadObject()"), Exception);
  }
}

TEST_F(Scripting, RunScriptFileRunsAFileFoundByBareName) {
  testsupport::TempDir data;
  data.write("scripts/init.lua", "ChangeCamera('from init')\nFadeToNextCamera()\n");
  data.write("bad.lua", "x = = 1");
  data.write("calls.lua", "LoadObject()");
  CResourceManager::Instance().Init(data.path().c_str(), true);

  // The name differs in case and has no folder, yet scripts/init.lua is expected to run.
  lua.RunScriptFile("Init.LUA");
  EXPECT_EQ(app.cameras, std::vector<std::string>{"from init"});
  EXPECT_EQ(app.fades, 1);

  try {
    lua.RunScriptFile("bad.lua");
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.GetCode(), ERR_GENERAL);
    // Errors from a file carry the file name as the chunk name, in place of the [string "..."]
    // form ExecuteCommand gives.
    EXPECT_EQ(e.GetDetails(), "bad.lua:1: unexpected symbol near '='");
  }
  // A function's own error names the file too.
  try {
    lua.RunScriptFile("calls.lua");
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    // Checking that rfind at position 0 returns 0 is a prefix test: the message must start with
    // the file name.
    EXPECT_EQ(e.GetDetails().rfind("calls.lua:", 0), 0u) << e.GetDetails();
  }
}

TEST_F(Scripting, MissingScriptThrowsTheResourceManagersCode) {
  testsupport::TempDir data;
  // The data folder is empty, so the script cannot be found and the resource manager's own error
  // code is expected to pass through unchanged.
  CResourceManager::Instance().Init(data.path().c_str(), true);
  try {
    lua.RunScriptFile("init.lua");
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.GetCode(), ERR_FILE_NOT_FOUND);
    EXPECT_EQ(e.GetDetails(), "Failed to get file [init.lua] from VFS");
  }
}
