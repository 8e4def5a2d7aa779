// The game's own script functions and constant classes in the engine's Lua state.
//
// "init.lua" gives every item type its colours (setTypeColorInfo) and its animation entries
// (addAniData), checks them (checkAniData) and sets a few values (setParam). The classes it, at
// and ct carry the item types, animation states and colour choices as it.eHeart and so on.
#pragma once

struct lua_State;

// Registers what "init.lua" calls; run once before the script. A Quenlor::Exception thrown by a
// function leaves the script as a Lua error carrying the exception's details, which the
// scripting manager rethrows as its own code 0 exception.
void registerGameBindings(lua_State* state);

// Seconds a fish stays full; only setParam("fishfulltimer", ...) writes it.
extern float fishFullTimer;
