/*
 * Tests the axis-aligned box and plane math: construction by kind or from two corners given in any
 * order, inclusive containment, growing a box by points, box-in-box checks, transforming a box by
 * a matrix, and classifying a box against one plane or a set of planes. Results are compared
 * exactly, except after a rotation, where VectorNear allows for float error.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "math_compare.h"
#include "quenlor_math.h"

using Quenlor::CBox;
using Quenlor::CMatrix;
using Quenlor::CPlane;
using Quenlor::CQuaternion;
using Quenlor::CVector3;
using testsupport::VectorNear;

namespace {

TEST(Box, Kinds) {
  const CVector3 big(FLT_MAX, FLT_MAX, FLT_MAX);
  const CVector3 zero;
  struct Case {
    int kind;
    CVector3 min, max;
  } cases[] = {
      {-1, big, -big}, {-7, big, -big}, {0, zero, zero}, {1, -big, big}, {2, zero, zero},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    CBox box(c.kind);
    EXPECT_EQ(box.min, c.min);
    EXPECT_EQ(box.max, c.max);
  }
  EXPECT_EQ(CBox().min, zero);
  EXPECT_EQ(CBox().max, zero);
}

TEST(Box, FromCorners) {
  CBox box(CVector3(1, 5, -2), CVector3(3, -1, 0));
  // Corners are sorted axis by axis, so min (1, -1, -2) takes components from both arguments.
  EXPECT_EQ(box.min, CVector3(1, -1, -2));
  EXPECT_EQ(box.max, CVector3(3, 5, 0));
  EXPECT_EQ(box.Volume(), 24.0f);  // 2 x 6 x 2
  CBox same;
  same.Set(CVector3(3, -1, 0), CVector3(1, 5, -2));
  EXPECT_EQ(same.min, box.min);
  EXPECT_EQ(same.max, box.max);
}

TEST(Box, ContainsIsInclusive) {
  CBox box(CVector3(1, 5, -2), CVector3(3, -1, 0));
  struct Case {
    CVector3 p;
    bool inside;
  } cases[] = {
      {{2, 2, -1}, true},      {{1, 2, -1}, true},  {{3, 5, 0}, true},       {{1, -1, -2}, true},
      {{2, -1, -1}, true},     {{0.999f, 2, -1}, false}, {{2, 5.001f, -1}, false}, {{2, 2, 0.001f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p.x << ", " << c.p.y << ", " << c.p.z);
    EXPECT_EQ(box.Contains(c.p), c.inside);
  }
}

TEST(Box, ExtendingTheEmptyBoxByOnePointGivesThatPoint) {
  CBox box(-1);
  CVector3 p(4, -5, 6);
  // Extend changes the box in place and also returns the result.
  CBox result = box.Extend(p);
  EXPECT_EQ(box.min, p);
  EXPECT_EQ(box.max, p);
  EXPECT_EQ(result.min, p);
  // Each axis widens only where the new point lies outside: x keeps its max of 4, y's max rises
  // from -5 to 0, and z's max rises from 6 to 10.
  box.Extend(CVector3(0, 0, 10));
  EXPECT_EQ(box.min, CVector3(0, -5, 6));
  EXPECT_EQ(box.max, CVector3(4, 0, 10));
}

TEST(Box, IsInside) {
  CBox outer(CVector3(0, 0, 0), CVector3(10, 10, 10));
  struct Case {
    const char* what;
    CBox box;
    bool inside;
  } cases[] = {
      {"equal", outer, true},
      {"within", CBox(CVector3(1, 1, 1), CVector3(9, 9, 9)), true},
      {"touching a face", CBox(CVector3(0, 5, 5), CVector3(1, 10, 6)), true},
      {"crossing a face", CBox(CVector3(-1, 5, 5), CVector3(1, 6, 6)), false},
      {"around it", CBox(CVector3(-1, -1, -1), CVector3(11, 11, 11)), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The calling box is tested against the argument, and a box that shares faces with the outer
    // one still counts as inside.
    EXPECT_EQ(c.box.IsInside(outer), c.inside);
  }
}

TEST(Box, TransformBoundsTheTurnedCorners) {
  CMatrix m;
  float s = std::sin(3.14159265f / 8);
  Quenlor::MatrixFromQuaternion(m, CQuaternion(0, 0, s, std::cos(3.14159265f / 8)));  // 45 degrees about z
  m.SetRow(3, CVector3(10, 0, 0), 1.0f);
  CBox box = CBox(CVector3(-1, -1, -1), CVector3(1, 1, 1)).Transform(m);
  // A unit cube turned 45 degrees has its corners at distance sqrt(2) along x and y, so the box
  // widens to plus or minus sqrt(2). z stays from -1 to 1, and row 3 shifts x by 10.
  float r = std::sqrt(2.0f);
  EXPECT_TRUE(VectorNear(box.min, CVector3(10 - r, -r, -1), 1e-5f));
  EXPECT_TRUE(VectorNear(box.max, CVector3(10 + r, r, 1), 1e-5f));
}

TEST(Plane, Classify) {
  CBox box(CVector3(0, 0, 0), CVector3(1, 1, 1));
  struct Case {
    const char* what;
    CPlane plane;
    int side;
  } cases[] = {
      {"wholly positive", CPlane(CVector3(1, 0, 0), 1.0f), 1},
      {"wholly negative", CPlane(CVector3(-1, 0, 0), -2.0f), -1},
      {"straddling", CPlane(CVector3(0, 1, 0), CVector3(0, 0.5f, 0)), 0},
      {"touching the far face", CPlane(CVector3(1, 0, 0), CVector3(1, 0, 0)), 0},
      {"touching the near face", CPlane(CVector3(1, 0, 0), CVector3(0, 0, 0)), 0},
      {"touching, normal pointing away", CPlane(CVector3(0, 0, -1), CVector3(0, 0, 1)), 0},
      {"tilted, wholly positive", CPlane(CVector3(1, 1, 1), 0.5f), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.plane.Classify(box), c.side);
  }
  // The normal is not normalised: the plane through (0, 3, 0) with normal (0, 2, 0) has d = -6, so
  // the point (0, 5, 0) gives 2 * 5 - 6 = 4.
  EXPECT_EQ(CPlane(CVector3(0, 2, 0), CVector3(0, 3, 0)).Distance(CVector3(0, 5, 0)), 4.0f);
}

TEST(Box, ClassifyPlanes) {
  CBox box(CVector3(0, 0, 0), CVector3(1, 1, 1));
  const CPlane left(CVector3(1, 0, 0), 1.0f);      // x >= -1: box inside
  const CPlane below(CVector3(0, 1, 0), 1.0f);     // y >= -1: box inside
  const CPlane cut(CVector3(1, 0, 0), -0.5f);      // x >= 0.5: box partly inside
  const CPlane beyond(CVector3(1, 0, 0), -2.0f);   // x >= 2: box outside
  struct Case {
    const char* what;
    std::vector<CPlane> planes;
    int result;
  } cases[] = {
      {"no planes", {}, 1},
      {"inside all", {left, below}, 1},
      {"partly inside one", {left, cut, below}, 0},
      {"outside one", {left, beyond}, -1},
      {"outside after a partial one", {cut, beyond}, -1},
      {"outside before a partial one", {beyond, cut}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(box.ClassifyPlanes(c.planes.data(), static_cast<int>(c.planes.size())), c.result);
  }
}

}  // namespace
