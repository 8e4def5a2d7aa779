// Near-equality checks for the math value types, for GoogleTest assertions.
#pragma once
#include <gtest/gtest.h>

#include <cmath>

#include "quenlor_math.h"

namespace testsupport {

// Each coordinate is compared on its own, not as a distance: (1, 1, 1) against (1, 1, 1.00002)
// with tolerance 1e-5 fails on z alone.
inline ::testing::AssertionResult VectorNear(const Quenlor::CVector3& actual,
                                             const Quenlor::CVector3& expected, float tolerance = 1e-5f) {
  // A NaN in either vector makes its comparison false, so the check fails.
  if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance &&
      std::fabs(actual.z - expected.z) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z
                                       << ") is not (" << expected.x << ", " << expected.y << ", "
                                       << expected.z << ") within " << tolerance;
}

inline ::testing::AssertionResult MatrixNear(const Quenlor::CMatrix& actual, const Quenlor::CMatrix& expected,
                                             float tolerance = 1e-5f) {
  // Written as !(difference <= tolerance) so a NaN element counts as a mismatch; the first
  // differing element in row order is reported as m<row><col>, e.g. m23.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (!(std::fabs(actual.m[r][c] - expected.m[r][c]) <= tolerance))
        return ::testing::AssertionFailure() << "m" << r << c << " is " << actual.m[r][c] << ", expected "
                                             << expected.m[r][c] << " within " << tolerance;
  return ::testing::AssertionSuccess();
}

// Every element exactly equal (0 and -0 count as equal).
inline ::testing::AssertionResult MatrixEq(const Quenlor::CMatrix& actual, const Quenlor::CMatrix& expected) {
  // !(a == b) makes a NaN unequal even to a NaN, while 0 and -0 compare equal.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (!(actual.m[r][c] == expected.m[r][c]))
        return ::testing::AssertionFailure() << "m" << r << c << " is " << actual.m[r][c] << ", expected "
                                             << expected.m[r][c];
  return ::testing::AssertionSuccess();
}

// False at the first NaN or infinity among the sixteen elements.
inline bool AllFinite(const Quenlor::CMatrix& m) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (!std::isfinite(m.m[r][c])) return false;
  return true;
}

}  // namespace testsupport
