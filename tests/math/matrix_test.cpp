/*
 * Tests the 4x4 float matrix: constructors, products, point transforms, the full and orthonormal
 * inverses, quaternion conversion, the perspective and look-at builders, and rotation about a
 * centre. Elements are stored row by row and points are row vectors multiplied on the left, so a
 * translation sits in row 3 and a product a * b applies a first. Two helpers build a translation
 * and a rotation from a unit axis and an angle through a quaternion. The invertible cases are kept
 * in one table.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "math_compare.h"
#include "quenlor_math.h"

using Quenlor::CMatrix;
using Quenlor::CQuaternion;
using Quenlor::CVector3;
using testsupport::MatrixEq;
using testsupport::MatrixNear;
using testsupport::VectorNear;

namespace {

const float kPi = 3.14159265f;

CMatrix Translation(float x, float y, float z) {
  CMatrix m = CMatrix::Identity();
  // Writes the offset into row 3, with 1 in the last column.
  m.SetRow(3, CVector3(x, y, z), 1.0f);
  return m;
}

CMatrix RotationAbout(const CVector3& unitAxis, float angle) {
  // Uses half the angle for the quaternion; the axis must be unit length for the result to be a
  // pure rotation.
  float s = std::sin(angle / 2);
  CMatrix m;
  Quenlor::MatrixFromQuaternion(m, CQuaternion(unitAxis.x * s, unitAxis.y * s, unitAxis.z * s, std::cos(angle / 2)));
  return m;
}

TEST(Matrix, ConstructorsFillRowByRow) {
  EXPECT_TRUE(MatrixEq(CMatrix(), CMatrix(false)));  // default: all sixteen zero
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(CMatrix().m[r][c], 0.0f);

  float values[16];
  for (int i = 0; i < 16; ++i) values[i] = static_cast<float>(i + 1);
  CMatrix fromArray(values);
  CMatrix fromFloats(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  EXPECT_TRUE(MatrixEq(fromArray, fromFloats));
  EXPECT_EQ(fromArray.m[1][0], 5.0f);
  // Rows lie one after another in memory, so element [1][0] is the fifth float.
  EXPECT_EQ(&fromArray.m[1][0], reinterpret_cast<float*>(&fromArray) + 4);

  CMatrix fromTwelve(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
  // The twelve-float form fills the first three columns of each row and sets the last column to 0,
  // 0, 0, 1.
  EXPECT_TRUE(MatrixEq(fromTwelve, CMatrix(1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 1)));
  EXPECT_TRUE(MatrixEq(CMatrix(true), CMatrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)));
  EXPECT_TRUE(MatrixEq(CMatrix::Identity(), CMatrix(true)));
}

TEST(Matrix, ProductAppliesTheLeftFactorFirst) {
  CMatrix a(1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  CMatrix b(1, 0, 0, 0, 3, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  // Worked example: row 0 of a is (1, 2, 0, 0). Against b's columns this gives 1 * 1 + 2 * 3 = 7
  // and 1 * 0 + 2 * 1 = 2, so [0][0] is 7 and [0][1] is 2.
  EXPECT_TRUE(MatrixEq(a * b, CMatrix(7, 2, 0, 0, 3, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)));
  CMatrix c = a;
  c *= b;
  EXPECT_TRUE(MatrixEq(c, a * b));

  // Translate by (1, 0, 0), then scale by 2: the origin lands on (2, 0, 0).
  CMatrix scale = CMatrix::Identity();
  scale.Scale(2, 2, 2);
  CMatrix m = Translation(1, 0, 0) * scale;
  EXPECT_EQ(m.TransformPoint(CVector3(0, 0, 0)), CVector3(2, 0, 0));
  // A vector multiplied on the left gives the same transform: (1, 1, 1) moves to (2, 1, 1), then
  // doubles to (4, 2, 2).
  EXPECT_EQ(CVector3(1, 1, 1) * m, CVector3(4, 2, 2));
}

TEST(Matrix, TransformPointDoesNotDivideByW) {
  CMatrix m = Translation(1, 2, 3);
  m.m[3][3] = 5.0f;
  m.m[0][3] = 7.0f;
  // Only the 3x3 part and row 3 are applied: (1, 1, 1) plus (1, 2, 3) gives (2, 3, 4), and the
  // changed [0][3] and [3][3] are ignored.
  EXPECT_EQ(m.TransformPoint(CVector3(1, 1, 1)), CVector3(2, 3, 4));
}

struct InverseCase {
  const char* what;
  CMatrix m;
};

// Includes a scaled, rotated and translated matrix, a perspective projection whose last column is
// not 0, 0, 0, 1, and a dense general matrix, so the full inverse is exercised beyond the affine
// case.
std::vector<InverseCase> InvertibleMatrices() {
  CMatrix affine = CMatrix::Identity();
  affine.Scale(2, 3, 0.5f);
  affine = affine * RotationAbout(CVector3(0.6f, 0, 0.8f), 0.7f) * Translation(5, -4, 12);
  return {
      {"affine", affine},
      {"projective", CMatrix::Perspective(45, 4.0f / 3.0f, 0.1f, 5000)},
      {"general", CMatrix(2, 1, 0, 1, 0, 3, 1, 0, 1, 0, 4, 2, 3, 1, 0, 5)},
  };
}

TEST(Matrix, InverseTimesMatrixIsIdentity) {
  for (const InverseCase& c : InvertibleMatrices()) {
    SCOPED_TRACE(c.what);
    CMatrix inv = CMatrix::Inverse(c.m);
    EXPECT_TRUE(MatrixNear(inv * c.m, CMatrix::Identity(), 1e-4f));
    EXPECT_TRUE(MatrixNear(c.m * inv, CMatrix::Identity(), 1e-4f));
    CMatrix inPlace = c.m;
    inPlace.Inverse();
    // The in-place form must match the returned inverse bit for bit.
    EXPECT_TRUE(MatrixEq(inPlace, inv));
  }
}

TEST(Matrix, SingularMatrixInvertsToIdentity) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const InverseCase cases[] = {
      {"all zero", CMatrix()},
      {"two equal rows", CMatrix(1, 2, 3, 0, 1, 2, 3, 0, 0, 0, 1, 0, 4, 5, 6, 1)},
      {"flat scale", CMatrix(1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)},
      {"NaN element", CMatrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, nan, 0, 0, 0, 0, 1)},
      {"infinite element", CMatrix(inf, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)},
      {"inverse beyond float", CMatrix(1e-39f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)},
  };
  for (const InverseCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A matrix without a usable inverse, including NaN or infinite elements and one whose inverse
    // overflows float, yields the identity from both the static and in-place forms.
    EXPECT_TRUE(MatrixEq(CMatrix::Inverse(c.m), CMatrix::Identity()));
    CMatrix inPlace = c.m;
    inPlace.Inverse();
    EXPECT_TRUE(MatrixEq(inPlace, CMatrix::Identity()));
  }
}

TEST(Matrix, InverseOrthonormalEqualsInverseForRotationAndTranslation) {
  CMatrix m = RotationAbout(CVector3(0, 0.6f, 0.8f), 1.1f) * Translation(3, -7, 2);
  CMatrix fast = CMatrix::InverseOrthonormal(m);
  // For a rotation followed by a translation, the shortcut matches the full inverse within 1e-5
  // and writes exact 0 and 1 into the last column.
  EXPECT_TRUE(MatrixNear(fast, CMatrix::Inverse(m), 1e-5f));
  EXPECT_EQ(fast.m[0][3], 0.0f);
  EXPECT_EQ(fast.m[3][3], 1.0f);
  CMatrix inPlace = m;
  inPlace.InverseOrthonormal();
  EXPECT_TRUE(MatrixEq(inPlace, fast));
}

TEST(Matrix, QuaternionToMatrix) {
  CMatrix m(true);
  m.m[0][3] = 9.0f;  // every element is written
  Quenlor::MatrixFromQuaternion(m, CQuaternion(0, 0, 0, 1));
  EXPECT_TRUE(MatrixEq(m, CMatrix::Identity()));
  // A quarter turn about z takes x to y.
  EXPECT_TRUE(VectorNear(CVector3(1, 0, 0) * RotationAbout(CVector3(0, 0, 1), kPi / 2), CVector3(0, 1, 0), 1e-6f));
}

TEST(Matrix, Perspective) {
  CMatrix p = CMatrix::Perspective(45, 1, 0.1f, 5000);
  // Worked example: a 45 degree field gives [0][0] = 1 / tan(22.5 degrees), about 2.41421. With
  // near 0.1 and far 5000, [2][2] = far / (far - near), about 1.00002, and [3][2] = -near times
  // that, about -0.100002.
  EXPECT_NEAR(p.m[0][0], 2.41421f, 1e-4f);
  EXPECT_EQ(p.m[0][0], p.m[1][1]);
  EXPECT_NEAR(p.m[2][2], 1.00002f, 1e-6f);
  EXPECT_EQ(p.m[2][3], 1.0f);
  EXPECT_NEAR(p.m[3][2], -0.100002f, 1e-7f);
  EXPECT_EQ(p.m[3][3], 0.0f);
  EXPECT_EQ(p.m[0][1], 0.0f);
  // The vertical angle is the horizontal one divided by the aspect ratio.
  CMatrix wide = CMatrix::Perspective(90, 2, 1, 10);
  // A 90 degree field gives 1 / tan(45 degrees) = 1 for x. Divided by aspect 2, the vertical angle
  // is 45 degrees, so y gets 1 / tan(22.5 degrees).
  EXPECT_NEAR(wide.m[0][0], 1.0f, 1e-5f);
  EXPECT_NEAR(wide.m[1][1], 1.0f / std::tan(3.141592f / 8), 1e-5f);
}

TEST(Matrix, LookAtMapsTheEyeToTheOrigin) {
  CMatrix v = CMatrix::LookAt(CVector3(0, 1, 0), CVector3(0, 0, -10), CVector3(0, 0, 1));
  // The second argument's point maps to the origin and the origin maps 10 ahead on z. (1, 2, -10)
  // keeps its x and y, so no axis is flipped or turned.
  EXPECT_TRUE(VectorNear(v.TransformPoint(CVector3(0, 0, 0)), CVector3(0, 0, 10), 1e-6f));
  EXPECT_TRUE(VectorNear(v.TransformPoint(CVector3(0, 0, -10)), CVector3(0, 0, 0), 1e-6f));
  EXPECT_TRUE(VectorNear(v.TransformPoint(CVector3(1, 2, -10)), CVector3(1, 2, 0), 1e-6f));
  EXPECT_EQ(v.m[0][3], 0.0f);
  EXPECT_EQ(v.m[3][3], 1.0f);
}

TEST(Matrix, RotateByZeroOnlyResetsColumnThree) {
  CMatrix m(0.5f, 0.25f, 2, 7, -1, 3, 0.75f, 8, 4, -2, 1.5f, 9, 10, 20, 30, 11);
  CMatrix rotated = m;
  // With angle 0 the upper part is kept, but the last column is reset to 0, 0, 0, 1, discarding
  // the 7, 8, 9 and 11.
  rotated.Rotate(CVector3(1, 2, 3), CVector3(0, 0, 1), 0.0f);
  CMatrix expected = m;
  expected.m[0][3] = expected.m[1][3] = expected.m[2][3] = 0.0f;
  expected.m[3][3] = 1.0f;
  EXPECT_TRUE(MatrixNear(rotated, expected, 1e-6f));
  EXPECT_EQ(rotated.m[0][3], 0.0f);
  EXPECT_EQ(rotated.m[3][3], 1.0f);
}

TEST(Matrix, RotateTurnsAboutTheCentre) {
  CVector3 centre(1, 0, 0);
  CMatrix m = RotationAbout(CVector3(1, 0, 0), 0.3f) * Translation(2, 0, 0);
  CMatrix rotated = m;
  // The turn is applied after the existing matrix: move to the centre, turn, move back. The
  // translation (2, 0, 0) is (1, 0, 0) from the centre; a quarter turn about z makes that (0, 1,
  // 0), so the result is (1, 1, 0). The axis (0, 0, 2) need not be unit length.
  rotated.Rotate(centre, CVector3(0, 0, 2), kPi / 2);
  EXPECT_TRUE(VectorNear(rotated.GetRow(3), CVector3(1, 1, 0), 1e-6f));
  CMatrix expected = m * Translation(-1, 0, 0) * RotationAbout(CVector3(0, 0, 1), kPi / 2) * Translation(1, 0, 0);
  EXPECT_TRUE(MatrixNear(rotated, expected, 1e-5f));
}

}  // namespace
