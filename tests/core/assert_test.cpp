#include <gtest/gtest.h>

#include "quenlor_assert.h"

namespace {
void CheckIndex(size_t nIndex, size_t count) { QUENLOR_ASSERT(nIndex < count); }
}  // namespace

TEST(AssertDeathTest, PrintsExpressionFileAndLineEvenWithNDEBUG) {
  CheckIndex(0, 1);
  EXPECT_DEATH(CheckIndex(3, 2),
               "Assertion failed: nIndex < count, file .*assert_test\\.cpp, line 6");
}
