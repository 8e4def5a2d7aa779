// Asks the leak sanitizer, in the middle of a test, whether memory has become unreachable: for
// the paths that end a run with an error, whose leaks would otherwise show only at the end of
// the whole test program. Without the sanitizer there is nothing to ask.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define QUENLOR_TEST_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUENLOR_TEST_LEAK_CHECK 1
#endif
#endif

#ifdef QUENLOR_TEST_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace testsupport {

// True when the sanitizer is built in: LeakFree then means something.
constexpr bool LeakCheckAvailable() {
#ifdef QUENLOR_TEST_LEAK_CHECK
  return true;
#else
  return false;
#endif
}

// False when unreachable memory was found (the sanitizer prints where it was allocated); the
// check can be run again later in the same process.
inline bool LeakFree() {
#ifdef QUENLOR_TEST_LEAK_CHECK
  return __lsan_do_recoverable_leak_check() == 0;
#else
  return true;
#endif
}

}  // namespace testsupport
