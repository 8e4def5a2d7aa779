// Float value types for 3-D work: vectors, matrices, boxes, planes and quaternions.
//
// Points and directions are row vectors multiplied on the left of a matrix (p' = p x M), so
// a transform applied first stands first in a product: world = local x parent's world.
// A matrix is 16 floats row by row, translation in row 3, laid out as the graphics layer
// loads it. Angles are radians unless an operation says degrees. None of these types owns
// anything; copy them freely.
#pragma once

#include <cstddef>
#include <type_traits>

namespace Quenlor {

// Approximate 1/sqrt(x) for a positive x: a bit-level first guess and one tuned Newton step
// (constants 1.47 and 0.47). Exact for 1 and 4, within about 0.4 % elsewhere.
float InvSqrt(float x);

class CVector2 {
 public:
  CVector2() : x(0.0f), y(0.0f) {}
  CVector2(float fx, float fy) : x(fx), y(fy) {}

  CVector2 operator+(const CVector2& v) const { return CVector2(x + v.x, y + v.y); }
  CVector2 operator-(const CVector2& v) const { return CVector2(x - v.x, y - v.y); }
  CVector2& operator+=(const CVector2& v) { x += v.x; y += v.y; return *this; }
  CVector2& operator-=(const CVector2& v) { x -= v.x; y -= v.y; return *this; }

  CVector2 operator+(float s) const { return CVector2(x + s, y + s); }
  CVector2 operator-(float s) const { return CVector2(x - s, y - s); }
  CVector2& operator+=(float s) { x += s; y += s; return *this; }
  CVector2& operator-=(float s) { x -= s; y -= s; return *this; }

  CVector2 operator*(float s) const { return CVector2(x * s, y * s); }
  CVector2 operator/(float s) const { return CVector2(x / s, y / s); }
  CVector2& operator*=(float s) { x *= s; y *= s; return *this; }
  CVector2& operator/=(float s) { x /= s; y /= s; return *this; }

  CVector2 operator-() const { return CVector2(-x, -y); }

  float Dot(const CVector2& v) const { return x * v.x + y * v.y; }

  bool operator==(const CVector2& v) const { return x == v.x && y == v.y; }
  bool operator!=(const CVector2& v) const { return !(*this == v); }

  float LengthSquared() const { return x * x + y * y; }
  float Length() const;

  // Divides by the exact length and returns it. A zero vector stays zero (returns 0).
  float Normalize();
  CVector2 Normalized() const;

  float x, y;
};

inline CVector2 operator*(float s, const CVector2& v) { return v * s; }

class CVector3 {
 public:
  CVector3() : x(0.0f), y(0.0f), z(0.0f) {}
  CVector3(float fx, float fy, float fz) : x(fx), y(fy), z(fz) {}

  CVector3 operator+(const CVector3& v) const { return CVector3(x + v.x, y + v.y, z + v.z); }
  CVector3 operator-(const CVector3& v) const { return CVector3(x - v.x, y - v.y, z - v.z); }
  CVector3& operator+=(const CVector3& v) { x += v.x; y += v.y; z += v.z; return *this; }
  CVector3& operator-=(const CVector3& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }

  CVector3 operator+(float s) const { return CVector3(x + s, y + s, z + s); }
  CVector3 operator-(float s) const { return CVector3(x - s, y - s, z - s); }
  CVector3& operator+=(float s) { x += s; y += s; z += s; return *this; }
  CVector3& operator-=(float s) { x -= s; y -= s; z -= s; return *this; }

  CVector3 operator*(float s) const { return CVector3(x * s, y * s, z * s); }
  CVector3 operator/(float s) const { return CVector3(x / s, y / s, z / s); }
  CVector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  CVector3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }

  CVector3 operator-() const { return CVector3(-x, -y, -z); }

  bool operator==(const CVector3& v) const { return x == v.x && y == v.y && z == v.z; }
  bool operator!=(const CVector3& v) const { return !(*this == v); }

  float Dot(const CVector3& v) const { return x * v.x + y * v.y + z * v.z; }
  CVector3 Cross(const CVector3& v) const {
    return CVector3(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x);
  }

  float LengthSquared() const { return x * x + y * y + z * z; }
  float Length() const;

  // Scale by InvSqrt of the squared length: nearly, not exactly, unit length.
  CVector3& Normalize();
  CVector3 Normalized() const;

  CVector3 SetZero() {
    x = y = z = 0.0f;
    return *this;
  }

  // This vector when shorter than fMax, else the same direction at length fMax.
  CVector3 TruncateLength(float fMax) const;

  // Components along and across a unit basis vector.
  CVector3 ParallelComponent(const CVector3& basis) const { return basis * Dot(basis); }
  CVector3 PerpendicularComponent(const CVector3& basis) const {
    return *this - ParallelComponent(basis);
  }

  // Right-handed rotation about an axis of any non-zero length: in place, and as a new vector.
  CVector3& RotateAroundAxis(const CVector3& axis, float fAngle);
  static CVector3 RotateAroundAxis(const CVector3& v, const CVector3& axis, float fAngle);

  static CVector3 Lerp(const CVector3& a, const CVector3& b, float t) { return a + (b - a) * t; }

  float x, y, z;
};

inline CVector3 operator*(float s, const CVector3& v) { return v * s; }

class CMatrix {
 public:
  // All sixteen elements zero.
  CMatrix();
  explicit CMatrix(const float* pValues);  // 16 floats, row by row
  explicit CMatrix(bool bIdentity);         // identity when true, all zero when false
  CMatrix(float m00, float m01, float m02, float m03,
          float m10, float m11, float m12, float m13,
          float m20, float m21, float m22, float m23,
          float m30, float m31, float m32, float m33);
  // Rows 0 to 3, three floats each; column 3 becomes 0, 0, 0, 1.
  CMatrix(float m00, float m01, float m02,
          float m10, float m11, float m12,
          float m20, float m21, float m22,
          float m30, float m31, float m32);

  static CMatrix Identity();

  CMatrix operator*(const CMatrix& b) const;
  CMatrix& operator*=(const CMatrix& b);

  // Row r: its first three floats as a vector; SetRow writes all four.
  CVector3 GetRow(int r) const { return CVector3(m[r][0], m[r][1], m[r][2]); }
  void SetRow(int r, const CVector3& v, float w) {
    m[r][0] = v.x; m[r][1] = v.y; m[r][2] = v.z; m[r][3] = w;
  }

  // p x M with the translation and no division by w.
  CVector3 TransformPoint(const CVector3& p) const;
  // The w that p (with w 1) gets through the matrix: with TransformPoint, its clip coordinates.
  float TransformW(const CVector3& p) const { return p.x * m[0][3] + p.y * m[1][3] + p.z * m[2][3] + m[3][3]; }

  // General 4x4 inverse. A singular matrix (determinant 0 or not finite, or an inverse that
  // would not be finite) gives the identity matrix, never NaN. In place, and as a new matrix.
  CMatrix& Inverse();
  static CMatrix Inverse(const CMatrix& src);

  // Inverse of a rotation-plus-translation matrix: the 3x3 part transposed, translation
  // -t x R^T, column 3 = 0, 0, 0, 1. In place, and as a new matrix.
  CMatrix& InverseOrthonormal();
  static CMatrix InverseOrthonormal(const CMatrix& src);

  // Multiplies m00, m11 and m22, in place.
  void Scale(float sx, float sy, float sz);

  // M = M x T(-centre) x R(axis, angle) x T(centre); column 3 becomes 0, 0, 0, 1.
  void Rotate(const CVector3& centre, const CVector3& axis, float fAngle);

  // Left-handed view matrix looking along direction from eye.
  static CMatrix LookAt(const CVector3& up, const CVector3& eye, const CVector3& direction);

  // Projection with a horizontal field of view in degrees; the vertical angle is the
  // horizontal one divided by the aspect ratio.
  static CMatrix Perspective(float fFovDegrees, float fAspect, float fNear, float fFar);

  float m[4][4];
};

// The graphics layer loads a matrix as 16 contiguous floats, row by row.
static_assert(sizeof(CMatrix) == 16 * sizeof(float), "CMatrix must be 16 packed floats");
static_assert(std::is_standard_layout<CMatrix>::value, "CMatrix must be standard layout");
static_assert(offsetof(CMatrix, m) == 0, "CMatrix elements must start the object");

inline CVector3 operator*(const CVector3& p, const CMatrix& mat) { return mat.TransformPoint(p); }

class CPlane;

class CBox {
 public:
  CBox() {}
  // kind < 0: empty (min +FLT_MAX, max -FLT_MAX, ready for Extend); 1: infinite; else zero.
  explicit CBox(int nKind);
  CBox(const CVector3& a, const CVector3& b) { Set(a, b); }

  void Set(const CVector3& a, const CVector3& b);
  CBox Extend(const CVector3& p);
  // The box around the eight transformed corners.
  CBox Transform(const CMatrix& mat) const;

  bool Contains(const CVector3& p) const;   // bounds inclusive
  bool IsInside(const CBox& other) const;   // this box lies within other, bounds inclusive
  float Volume() const;

  // 1 on the positive side of every plane, -1 wholly on the negative side of one, else 0.
  int ClassifyPlanes(const CPlane* pPlanes, int nCount) const;

  CVector3 min;
  CVector3 max;
};

// The points p with normal . p + d = 0; the normal need not be of unit length.
class CPlane {
 public:
  CPlane(const CVector3& n, float fD) : normal(n), d(fD) {}
  CPlane(const CVector3& n, const CVector3& point) : normal(n), d(-n.Dot(point)) {}

  // Signed distance in units of the normal's length.
  float Distance(const CVector3& p) const { return normal.Dot(p) + d; }
  // 1 box wholly on the positive side, -1 wholly on the negative side, 0 touching or straddling.
  int Classify(const CBox& box) const;

  CVector3 normal;
  float d;
};

class CQuaternion {
 public:
  CQuaternion() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
  CQuaternion(float fx, float fy, float fz, float fw) : x(fx), y(fy), z(fz), w(fw) {}

  float x, y, z, w;
};

// Spherical blend along the shorter arc; nearly equal rotations (dot > 0.95) blend linearly.
void Slerp(CQuaternion& out, const CQuaternion& q1, const CQuaternion& q2, float t);

// Rotation matrix of a unit quaternion, row 3 = (0, 0, 0, 1).
void MatrixFromQuaternion(CMatrix& out, const CQuaternion& q);

}  // namespace Quenlor
