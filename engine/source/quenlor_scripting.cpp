// Every luabind use of the engine is in this file: each file that includes luabind costs
// seconds to compile.
#include "quenlor_scripting.h"

#include <cstring>
#include <vector>

#include <luabind/luabind.hpp>

extern "C" {
#include <lualib.h>
}

#include "quenlor_events.h"
#include "quenlor_exception.h"
#include "quenlor_resource.h"
#include "quenlor_root.h"

namespace Quenlor {

namespace {

// Script functions kept for the scripts that call them; they have nothing to do.
void LoadObject(const char*) {}
void EnableNode(bool, const char*) {}
void SetAnimationTime(const char*, float) {}
void LoadHierarchy(const char*) {}

void FadeToNextCamera() { CRoot::Instance().FadeToNextCamera(); }
void ChangeCamera(const char* name) { CRoot::Instance().ChangeCamera(name); }
void ClearEvents() { CEventManager::Instance().Clear(); }
void AddEvent(bool absolute, float time, const char* command) {
  CEventManager::Instance().Add(absolute ? EVENT_ABSOLUTE : EVENT_RELATIVE, time, command);
}

}  // namespace

CScriptingManager& CScriptingManager::Instance() {
  static CScriptingManager manager;
  return manager;
}

CScriptingManager::CScriptingManager() {
  m_pState = luaL_newstate();
  if (!m_pState)
    QUENLOR_EXCEPT(ERR_GENERAL, "Failed to create Lua state", "CScriptingManager::CScriptingManager");
  luaL_requiref(m_pState, "_G", luaopen_base, 1);
  lua_pop(m_pState, 1);
  luabind::open(m_pState);
  luabind::module(m_pState)[
    luabind::def("LoadObject", &LoadObject),
    luabind::def("EnableNode", &EnableNode),
    luabind::def("SetAnimationTime", &SetAnimationTime),
    luabind::def("FadeToNextCamera", &FadeToNextCamera),
    luabind::def("ChangeCamera", &ChangeCamera),
    luabind::def("ClearEvents", &ClearEvents),
    luabind::def("AddEvent", &AddEvent),
    luabind::def("LoadHierarchy", &LoadHierarchy)
  ];
}

CScriptingManager::~CScriptingManager() { lua_close(m_pState); }

void CScriptingManager::ExecuteCommand(const std::string& text) { Execute(text, text); }

void CScriptingManager::Execute(const std::string& text, const std::string& chunkName) {
  // Text chunks only: Lua does not verify precompiled ones.
  int status = luaL_loadbufferx(m_pState, text.data(), text.size(), chunkName.c_str(), "t");
  if (status == LUA_OK) status = lua_pcall(m_pState, 0, 0, 0);
  if (status == LUA_OK) return;

  // An error value that is no string (error({}) for one) has no text to take.
  const char* message = lua_tostring(m_pState, -1);
  std::string details = message ? message : "(error object is not a string)";
  lua_pop(m_pState, 1);
  QUENLOR_EXCEPT(ERR_GENERAL, details, "CScriptingManager::ExecuteCommand");
}

void CScriptingManager::RunScriptFile(const std::string& name) {
  CResource script(name);
  script.Acquire();
  // The view is not NUL-terminated; the text needs a copy that is.
  std::vector<char> text(static_cast<size_t>(script.GetSize()) + 1, '\0');
  if (script.GetSize()) std::memcpy(text.data(), script.GetData(), script.GetSize());
  try {
    // A chunk name beginning with '@' is a file name: Lua's messages begin with it.
    Execute(text.data(), "@" + name);
  } catch (const Exception& e) {
    if (e.GetDetails().compare(0, name.size() + 1, name + ":") == 0) throw;
    QUENLOR_EXCEPT(e.GetCode(), name + ": " + e.GetDetails(), "CScriptingManager::RunScriptFile");
  }
}

}  // namespace Quenlor
