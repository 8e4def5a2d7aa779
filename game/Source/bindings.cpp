#include "bindings.h"

void registerGameBindings(lua_State*) {}
