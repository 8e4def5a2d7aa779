/*
 * Writes text to stderr and flushes it at once.
 */
#include "platform/debug_output.h"

#include <cstdio>

namespace plat {

void DebugOutput(const char* text) {
  std::fputs(text, stderr);
  std::fflush(stderr);
}

}  // namespace plat
