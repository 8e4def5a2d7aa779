/*
 * Tests the vector and quaternion types: the approximate inverse square root, normalisation,
 * default zeroing, length truncation, axis rotation, cross products and projections, per-component
 * scalar operators, 2D normalisation, and quaternion slerp. Expected values for the approximate
 * functions are that approximation's own results rather than exact maths, so those values are
 * compared within set tolerances.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "math_compare.h"
#include "quenlor_math.h"

using Quenlor::CQuaternion;
using Quenlor::CVector2;
using Quenlor::CVector3;
using testsupport::VectorNear;

namespace {

struct InvSqrtCase {
  float x;
  float expected;
  float tolerance;  // 0: bit-exact
};

const InvSqrtCase kInvSqrtCases[] = {
    {1.0f, 1.0f, 0.0f},
    {4.0f, 0.5f, 0.0f},
    {25.0f, 0.19930f, 1e-5f},  // not 0.2: one tuned step, not an exact root
    {3.0f, 0.57451f, 1e-5f},
};

TEST(InvSqrt, MatchesTheTunedApproximation) {
  for (const InvSqrtCase& c : kInvSqrtCases) {
    SCOPED_TRACE(c.x);
    if (c.tolerance == 0.0f)
      EXPECT_EQ(Quenlor::InvSqrt(c.x), c.expected);
    else
      EXPECT_NEAR(Quenlor::InvSqrt(c.x), c.expected, c.tolerance);
  }
}

TEST(Vector, DefaultsAreZero) {
  CVector2 v2;
  EXPECT_EQ(v2.x, 0.0f);
  EXPECT_EQ(v2.y, 0.0f);
  CVector3 v3;
  EXPECT_EQ(v3, CVector3(0, 0, 0));
  CQuaternion q;
  EXPECT_EQ(q.x, 0.0f);
  EXPECT_EQ(q.y, 0.0f);
  EXPECT_EQ(q.z, 0.0f);
  EXPECT_EQ(q.w, 0.0f);
}

TEST(Vector, NormalizedIsOnlyNearlyUnitLength) {
  CVector3 v = CVector3(3, 0, 4).Normalized();
  // The length of about 0.9965 equals 5 times the InvSqrt(25) value above. Normalize in place
  // gives the bit-identical vector.
  EXPECT_NEAR(v.Length(), 0.9965f, 1e-4f);
  EXPECT_NE(v.Length(), 1.0f);
  CVector3 w(3, 0, 4);
  w.Normalize();
  EXPECT_EQ(w, v);
}

TEST(Vector, TruncateLength) {
  struct Case {
    CVector3 v;
    float max;
    CVector3 expected;
  } cases[] = {
      {{0, 3, 4}, 1.0f, {0, 0.6f, 0.8f}},
      {{0.1f, 0, 0}, 1.0f, {0.1f, 0, 0}},
      {{0, 0, 2}, 2.0f, {0, 0, 2}},  // exactly at the limit: scaled by 2 / 2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.max);
    EXPECT_TRUE(VectorNear(c.v.TruncateLength(c.max), c.expected, 1e-6f));
  }
}

TEST(Vector, RotateAroundAxisIsRightHanded) {
  CVector3 v = CVector3::RotateAroundAxis(CVector3(1, 0, 0), CVector3(0, 0, 1), 3.14159265f / 2);
  EXPECT_TRUE(VectorNear(v, CVector3(0, 1, 0), 1e-6f));
  // The axis need not be of unit length; the in-place form gives the same.
  CVector3 w(1, 0, 0);
  w.RotateAroundAxis(CVector3(0, 0, 5), 3.14159265f / 2);
  EXPECT_TRUE(VectorNear(w, v, 1e-6f));
  // The component along the axis is kept.
  EXPECT_TRUE(VectorNear(CVector3::RotateAroundAxis(CVector3(1, 0, 7), CVector3(0, 0, 1), 3.14159265f),
                         CVector3(-1, 0, 7), 1e-6f));
}

TEST(Vector, CrossAndComponents) {
  EXPECT_EQ(CVector3(1, 0, 0).Cross(CVector3(0, 1, 0)), CVector3(0, 0, 1));
  CVector3 v(2, 3, 4);
  EXPECT_EQ(v.ParallelComponent(CVector3(0, 1, 0)), CVector3(0, 3, 0));
  EXPECT_EQ(v.PerpendicularComponent(CVector3(0, 1, 0)), CVector3(2, 0, 4));
  // Worked example: a quarter of the way from the origin to (10, 20, 30) is (2.5, 5, 7.5).
  EXPECT_EQ(CVector3::Lerp(CVector3(0, 0, 0), CVector3(10, 20, 30), 0.25f), CVector3(2.5f, 5, 7.5f));
  // SetZero both zeroes the vector and returns it.
  EXPECT_EQ(v.SetZero(), CVector3());
  EXPECT_EQ(v, CVector3());
}

TEST(Vector, ScalarOperatorsActOnEveryComponent) {
  CVector3 v(1, 2, 3);
  // A scalar is added to or subtracted from each component.
  EXPECT_EQ(v + 1.0f, CVector3(2, 3, 4));
  EXPECT_EQ(v - 1.0f, CVector3(0, 1, 2));
  EXPECT_EQ(2.0f * v, CVector3(2, 4, 6));
  EXPECT_EQ(v / 2.0f, CVector3(0.5f, 1, 1.5f));
  EXPECT_TRUE(CVector3(1, 2, 3) != CVector3(1, 2, 4));
  CVector2 u(1, 2);
  EXPECT_EQ(u + 1.0f, CVector2(2, 3));
  EXPECT_EQ(2.0f * u, CVector2(2, 4));
  EXPECT_EQ(-u, CVector2(-1, -2));
  EXPECT_EQ(u.Dot(CVector2(3, 4)), 11.0f);
}

TEST(Vector2, NormalizeReturnsTheLength) {
  CVector2 v(3, 4);
  // Returns the length before scaling, which is 5 for (3, 4).
  EXPECT_EQ(v.Normalize(), 5.0f);
  EXPECT_FLOAT_EQ(v.x, 0.6f);
  EXPECT_FLOAT_EQ(v.y, 0.8f);
  EXPECT_EQ(CVector2(0, -2).Normalized(), CVector2(0, -1));
  // A zero vector stays zero instead of turning into NaN.
  CVector2 zero;
  EXPECT_EQ(zero.Normalize(), 0.0f);
  EXPECT_EQ(zero, CVector2(0, 0));
}

// Quaternions for a rotation about z.
CQuaternion AboutZ(float angle) { return CQuaternion(0, 0, std::sin(angle / 2), std::cos(angle / 2)); }

struct SlerpCase {
  const char* what;
  CQuaternion q1, q2;
  float t;
  CQuaternion expected;
};

const float kHalfPi = 3.14159265f / 2;

// q1 = (0, 0, 0, -1) is the same rotation as the identity, so slerp negates it and takes the short
// way. The last case gives the plain average (0, 0, 0.05, 0.9975), whose squared length is about
// 0.9975, so that blend is not renormalised.
const SlerpCase kSlerpCases[] = {
    {"t = 0 gives q1", AboutZ(0), AboutZ(kHalfPi), 0.0f, AboutZ(0)},
    {"t = 1 gives q2", AboutZ(0), AboutZ(kHalfPi), 1.0f, AboutZ(kHalfPi)},
    {"halfway is half the angle", AboutZ(0), AboutZ(kHalfPi), 0.5f, AboutZ(kHalfPi / 2)},
    {"negative dot takes -q1 at t = 0", CQuaternion(0, 0, 0, -1), AboutZ(kHalfPi), 0.0f,
     CQuaternion(0, 0, 0, 1)},
    {"negative dot takes the short arc", CQuaternion(0, 0, 0, -1), AboutZ(kHalfPi), 0.5f,
     AboutZ(kHalfPi / 2)},
    {"nearly equal blend linearly", CQuaternion(0, 0, 0, 1), CQuaternion(0, 0, 0.1f, 0.995f), 0.5f,
     CQuaternion(0, 0, 0.05f, 0.9975f)},
};

TEST(Quaternion, Slerp) {
  for (const SlerpCase& c : kSlerpCases) {
    SCOPED_TRACE(c.what);
    CQuaternion out;
    Quenlor::Slerp(out, c.q1, c.q2, c.t);
    EXPECT_NEAR(out.x, c.expected.x, 1e-6f);
    EXPECT_NEAR(out.y, c.expected.y, 1e-6f);
    EXPECT_NEAR(out.z, c.expected.z, 1e-6f);
    EXPECT_NEAR(out.w, c.expected.w, 1e-6f);
  }
}

}  // namespace
