#include <gtest/gtest.h>

#include <string>

#include "quenlor_assert.h"

namespace {
// The line of the assertion below, which the message must name.
constexpr int kAssertLine = __LINE__ + 1;
void CheckIndex(size_t nIndex, size_t count) { QUENLOR_ASSERT(nIndex < count); }
}  // namespace

TEST(AssertDeathTest, PrintsExpressionFileAndLineEvenWithNDEBUG) {
  CheckIndex(0, 1);
  EXPECT_DEATH(CheckIndex(3, 2), "Assertion failed: nIndex < count, file .*assert_test\\.cpp, line " +
                                     std::to_string(kAssertLine) + "\n");
}
