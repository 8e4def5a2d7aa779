/*
 * Reports a failed check on stderr, flushing it before aborting so the message survives.
 */
#include "quenlor_assert.h"

#include <cstdio>
#include <cstdlib>

namespace Quenlor {

void AssertionFailed(const char* expression, const char* file, int line) {
  std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", expression, file, line);
  std::fflush(stderr);
  std::abort();
}

}  // namespace Quenlor
