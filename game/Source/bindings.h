// The game's own script functions and constant classes in the engine's Lua state.
#pragma once

struct lua_State;

// Registers what "init.lua" calls; run once before the script.
void registerGameBindings(lua_State* state);
