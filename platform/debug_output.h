// The developer trace that stands where the debugger-output channel stood: lines for whoever
// watches the process, not for the log.
#pragma once

namespace plat {

// Writes the text as it is to standard error.
void DebugOutput(const char* text);

}  // namespace plat
