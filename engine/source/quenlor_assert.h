// Invariant checks that stay active in every build, NDEBUG or not.
#pragma once

namespace Quenlor {
[[noreturn]] void AssertionFailed(const char* expression, const char* file, int line);
}

// Prints "Assertion failed: <expression>, file <file>, line <line>" to stderr and aborts.
#define QUENLOR_ASSERT(expr) \
  ((expr) ? static_cast<void>(0) : ::Quenlor::AssertionFailed(#expr, __FILE__, __LINE__))
