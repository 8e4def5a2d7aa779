// The program's one Lua state, with the engine's own script functions registered in it.
// Script text and script files run synchronously; any Lua error becomes an exception.
#pragma once
#include <string>

struct lua_State;

namespace Quenlor {

class CScriptingManager {
 public:
  static CScriptingManager& Instance();

  // A state with the base library only and the engine's functions.
  CScriptingManager();
  virtual ~CScriptingManager();
  CScriptingManager(const CScriptingManager&) = delete;
  CScriptingManager& operator=(const CScriptingManager&) = delete;

  // Runs Lua source text; the chunk is named by the text itself, so messages read
  // [string "..."]:line: ... A load or run error throws code 0 with Lua's message.
  void ExecuteCommand(const std::string& text);

  // Runs a script read by bare file name through the resource manager. Every error names the
  // file: Lua's messages read name:line: ..., an error of a called function name: ...
  void RunScriptFile(const std::string& name);

  // For registering further functions (the game's own).
  lua_State* GetState() { return m_pState; }

 private:
  void Execute(const std::string& text, const std::string& chunkName);

  lua_State* m_pState;
};

}  // namespace Quenlor
