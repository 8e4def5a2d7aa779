/*
 * Implements the vector, matrix, box, plane and quaternion operations declared with these types.
 * Matrices multiply row vectors from the left, so every product and transform keeps that order.
 * Boxes are built empty and grown with Extend, and Transform relies on this. Planes classify boxes
 * through their nearest and furthest corners, and CBox::ClassifyPlanes combines those answers over
 * a set of planes. Slerp and MatrixFromQuaternion turn blended rotations into matrices.
 */
#include "quenlor_math.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace Quenlor {

float InvSqrt(float x) {
  uint32_t i;
  // memcpy reads the float's bits as an integer, and back again below, without breaking the
  // aliasing rules.
  std::memcpy(&i, &x, sizeof(i));
  uint32_t bits = (0xBE800000u - i) >> 1;
  float y;
  std::memcpy(&y, &bits, sizeof(y));
  return y * (1.47f - 0.47f * x * y * y);
}

// ---------------------------------------------------------------------------------------------
// CVector2

float CVector2::Length() const { return std::sqrt(LengthSquared()); }

float CVector2::Normalize() {
  float fLength = Length();
  // A zero vector has no direction; dividing would fill it with NaN.
  if (fLength > 0.0f) {
    x /= fLength;
    y /= fLength;
  }
  return fLength;
}

CVector2 CVector2::Normalized() const {
  CVector2 v(*this);
  v.Normalize();
  return v;
}

// ---------------------------------------------------------------------------------------------
// CVector3

float CVector3::Length() const { return std::sqrt(LengthSquared()); }

CVector3& CVector3::Normalize() {
  *this *= InvSqrt(LengthSquared());
  return *this;
}

CVector3 CVector3::Normalized() const {
  CVector3 v(*this);
  v.Normalize();
  return v;
}

CVector3 CVector3::TruncateLength(float fMax) const {
  float fLengthSquared = LengthSquared();
  // Comparing squares avoids a sqrt on the common path. A length exactly equal to fMax is still
  // scaled, and the result has the same length.
  if (fLengthSquared < fMax * fMax) return *this;
  return *this * (fMax / std::sqrt(fLengthSquared));
}

CVector3 CVector3::RotateAroundAxis(const CVector3& v, const CVector3& axis, float fAngle) {
  // Example: v (1,0,0), axis (0,0,2), angle pi/2. n is (0,0,1), par is zero and perp is (1,0,0). n
  // x perp is (0,1,0), so the result is about (0,1,0).
  CVector3 n = axis / axis.Length();
  CVector3 par = n * v.Dot(n);
  CVector3 perp = v - par;
  return par + perp * std::cos(fAngle) + n.Cross(perp) * std::sin(fAngle);
}

CVector3& CVector3::RotateAroundAxis(const CVector3& axis, float fAngle) {
  *this = RotateAroundAxis(*this, axis, fAngle);
  return *this;
}

// ---------------------------------------------------------------------------------------------
// CMatrix

CMatrix::CMatrix() { std::memset(m, 0, sizeof(m)); }

CMatrix::CMatrix(const float* pValues) { std::memcpy(m, pValues, sizeof(m)); }

CMatrix::CMatrix(bool bIdentity) {
  std::memset(m, 0, sizeof(m));
  if (bIdentity) m[0][0] = m[1][1] = m[2][2] = m[3][3] = 1.0f;
}

CMatrix::CMatrix(float m00, float m01, float m02, float m03,
                 float m10, float m11, float m12, float m13,
                 float m20, float m21, float m22, float m23,
                 float m30, float m31, float m32, float m33) {
  m[0][0] = m00; m[0][1] = m01; m[0][2] = m02; m[0][3] = m03;
  m[1][0] = m10; m[1][1] = m11; m[1][2] = m12; m[1][3] = m13;
  m[2][0] = m20; m[2][1] = m21; m[2][2] = m22; m[2][3] = m23;
  m[3][0] = m30; m[3][1] = m31; m[3][2] = m32; m[3][3] = m33;
}

CMatrix::CMatrix(float m00, float m01, float m02,
                 float m10, float m11, float m12,
                 float m20, float m21, float m22,
                 float m30, float m31, float m32)
    : CMatrix(m00, m01, m02, 0.0f, m10, m11, m12, 0.0f, m20, m21, m22, 0.0f, m30, m31, m32, 1.0f) {}

CMatrix CMatrix::Identity() {
  static const CMatrix identity(true);
  return identity;
}

CMatrix CMatrix::operator*(const CMatrix& b) const {
  CMatrix r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] = m[i][0] * b.m[0][j] + m[i][1] * b.m[1][j] + m[i][2] * b.m[2][j] + m[i][3] * b.m[3][j];
  return r;
}

CMatrix& CMatrix::operator*=(const CMatrix& b) {
  *this = *this * b;
  return *this;
}

CVector3 CMatrix::TransformPoint(const CVector3& p) const {
  // Example: identity with row 3 (10,0,0) takes (1,2,3) to (11,2,3). Column 3 is ignored here;
  // TransformW gives it.
  return CVector3(p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0],
                  p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1],
                  p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2]);
}

CMatrix CMatrix::Inverse(const CMatrix& src) {
  // Cofactor expansion through 2x2 sub-determinants of the top and bottom row pairs, in double.
  double a[16];
  for (int i = 0; i < 16; ++i) a[i] = src.m[i / 4][i % 4];

  double s0 = a[0] * a[5] - a[4] * a[1];
  double s1 = a[0] * a[6] - a[4] * a[2];
  double s2 = a[0] * a[7] - a[4] * a[3];
  double s3 = a[1] * a[6] - a[5] * a[2];
  double s4 = a[1] * a[7] - a[5] * a[3];
  double s5 = a[2] * a[7] - a[6] * a[3];

  double c5 = a[10] * a[15] - a[14] * a[11];
  double c4 = a[9] * a[15] - a[13] * a[11];
  double c3 = a[9] * a[14] - a[13] * a[10];
  double c2 = a[8] * a[15] - a[12] * a[11];
  double c1 = a[8] * a[14] - a[12] * a[10];
  double c0 = a[8] * a[13] - a[12] * a[9];

  // Example: diag(2,2,2,1) gives s0 4, c5 2 and every other term 0. det is 8, so r[0] is 2*2/8 =
  // 0.5 and r[15] is 2*4/8 = 1.
  double det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
  // The product is in double, so it can be finite where the float matrix would overflow. The check
  // still rejects infinity and NaN.
  if (det == 0.0 || !std::isfinite(det)) return Identity();
  double inv = 1.0 / det;

  double r[16];
  r[0] = (a[5] * c5 - a[6] * c4 + a[7] * c3) * inv;
  r[1] = (-a[1] * c5 + a[2] * c4 - a[3] * c3) * inv;
  r[2] = (a[13] * s5 - a[14] * s4 + a[15] * s3) * inv;
  r[3] = (-a[9] * s5 + a[10] * s4 - a[11] * s3) * inv;

  r[4] = (-a[4] * c5 + a[6] * c2 - a[7] * c1) * inv;
  r[5] = (a[0] * c5 - a[2] * c2 + a[3] * c1) * inv;
  r[6] = (-a[12] * s5 + a[14] * s2 - a[15] * s1) * inv;
  r[7] = (a[8] * s5 - a[10] * s2 + a[11] * s1) * inv;

  r[8] = (a[4] * c4 - a[5] * c2 + a[7] * c0) * inv;
  r[9] = (-a[0] * c4 + a[1] * c2 - a[3] * c0) * inv;
  r[10] = (a[12] * s4 - a[13] * s2 + a[15] * s0) * inv;
  r[11] = (-a[8] * s4 + a[9] * s2 - a[11] * s0) * inv;

  r[12] = (-a[4] * c3 + a[5] * c1 - a[6] * c0) * inv;
  r[13] = (a[0] * c3 - a[1] * c1 + a[2] * c0) * inv;
  r[14] = (-a[12] * s3 + a[13] * s1 - a[14] * s0) * inv;
  r[15] = (a[8] * s3 - a[9] * s1 + a[10] * s0) * inv;

  CMatrix out;
  for (int i = 0; i < 16; ++i) {
    float f = static_cast<float>(r[i]);
    // A nearly singular matrix can overflow float; treat it as singular.
    if (!std::isfinite(f)) return Identity();
    out.m[i / 4][i % 4] = f;
  }
  return out;
}

CMatrix& CMatrix::Inverse() {
  *this = Inverse(*this);
  return *this;
}

CMatrix CMatrix::InverseOrthonormal(const CMatrix& src) {
  // The matrix starts at zero; the lines below set every element. Example: R identity and t
  // (1,2,3) give row 3 (-1,-2,-3).
  CMatrix out;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out.m[i][j] = src.m[j][i];
  // Row 3 = -t x R^T, where row j of R^T is column j of R.
  for (int j = 0; j < 3; ++j)
    out.m[3][j] = -(src.m[3][0] * src.m[j][0] + src.m[3][1] * src.m[j][1] + src.m[3][2] * src.m[j][2]);
  out.m[0][3] = out.m[1][3] = out.m[2][3] = 0.0f;
  out.m[3][3] = 1.0f;
  return out;
}

CMatrix& CMatrix::InverseOrthonormal() {
  *this = InverseOrthonormal(*this);
  return *this;
}

void CMatrix::Scale(float sx, float sy, float sz) {
  m[0][0] *= sx;
  m[1][1] *= sy;
  m[2][2] *= sz;
}

void CMatrix::Rotate(const CVector3& centre, const CVector3& axis, float fAngle) {
  // Rows 0 to 2 are the basis vectors; rotating each one rotates the whole transform about the
  // axis.
  for (int r = 0; r < 3; ++r) SetRow(r, CVector3::RotateAroundAxis(GetRow(r), axis, fAngle), 0.0f);
  // The translation is rotated about centre and not about the origin, so a point at centre stays
  // where it is.
  SetRow(3, centre + CVector3::RotateAroundAxis(GetRow(3) - centre, axis, fAngle), 1.0f);
}

CMatrix CMatrix::LookAt(const CVector3& up, const CVector3& eye, const CVector3& direction) {
  // The columns are the camera axes, so p x M projects p onto x, y and z. Row 3 subtracts the
  // eye's projection on each axis.
  CVector3 z = direction.Normalized();
  CVector3 x = up.Cross(z).Normalized();
  CVector3 y = z.Cross(x);
  return CMatrix(x.x, y.x, z.x, 0.0f,
                 x.y, y.y, z.y, 0.0f,
                 x.z, y.z, z.z, 0.0f,
                 -x.Dot(eye), -y.Dot(eye), -z.Dot(eye), 1.0f);
}

// Example: near 1 and far 101 give q 1.01. z 1 maps to 0 with w 1; z 101 maps to 101 with w 101,
// depth 1.
CMatrix CMatrix::Perspective(float fFovDegrees, float fAspect, float fNear, float fFar) {
  // A fov of 90 gives a of about pi/2, so xs = 1/tan(pi/4) = 1.
  float a = fFovDegrees / 180.0f * 3.141592f;
  float xs = 1.0f / std::tan(a / 2.0f);
  float ys = 1.0f / std::tan((a / fAspect) / 2.0f);
  float q = fFar / (fFar - fNear);
  CMatrix out;
  out.m[0][0] = xs;
  out.m[1][1] = ys;
  out.m[2][2] = q;
  // This copies view-space z into w for the later division.
  out.m[2][3] = 1.0f;
  out.m[3][2] = -q * fNear;
  return out;
}

// ---------------------------------------------------------------------------------------------
// CBox

CBox::CBox(int nKind) {
  // Kind 0 and any other kind above 1 keep the zero vectors from the default constructor.
  if (nKind < 0) {
    min = CVector3(FLT_MAX, FLT_MAX, FLT_MAX);
    max = CVector3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
  } else if (nKind == 1) {
    min = CVector3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    max = CVector3(FLT_MAX, FLT_MAX, FLT_MAX);
  }
}

void CBox::Set(const CVector3& a, const CVector3& b) {
  // fmin and fmax accept the corners in any order: (1,5,0) and (3,2,4) give min (1,2,0) and max
  // (3,5,4).
  min = CVector3(std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z));
  max = CVector3(std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z));
}

// This box changes in place; the return value is only a copy of it.
CBox CBox::Extend(const CVector3& p) {
  if (p.x < min.x) min.x = p.x;
  if (p.y < min.y) min.y = p.y;
  if (p.z < min.z) min.z = p.z;
  if (p.x > max.x) max.x = p.x;
  if (p.y > max.y) max.y = p.y;
  if (p.z > max.z) max.z = p.z;
  return *this;
}

CBox CBox::Transform(const CMatrix& mat) const {
  // The box starts empty so that the first corner sets both bounds.
  CBox out(-1);
  for (int i = 0; i < 8; ++i) {
    // Bits 0, 1 and 2 of i pick min or max for x, y and z, so the loop visits all eight corners
    // once.
    CVector3 corner((i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z);
    out.Extend(mat.TransformPoint(corner));
  }
  return out;
}

bool CBox::Contains(const CVector3& p) const {
  return min.x <= p.x && p.x <= max.x && min.y <= p.y && p.y <= max.y && min.z <= p.z && p.z <= max.z;
}

bool CBox::IsInside(const CBox& other) const {
  return min.x >= other.min.x && min.y >= other.min.y && min.z >= other.min.z &&
         max.x <= other.max.x && max.y <= other.max.y && max.z <= other.max.z;
}

float CBox::Volume() const { return (max.x - min.x) * (max.y - min.y) * (max.z - min.z); }

int CBox::ClassifyPlanes(const CPlane* pPlanes, int nCount) const {
  bool bPartly = false;
  // The loop stops at the first plane that rejects the box. With nCount 0 the result is 1.
  for (int i = 0; i < nCount; ++i) {
    int nSide = pPlanes[i].Classify(*this);
    if (nSide < 0) return -1;
    if (nSide == 0) bPartly = true;
  }
  return bPartly ? 0 : 1;
}

// ---------------------------------------------------------------------------------------------
// CPlane

int CPlane::Classify(const CBox& box) const {
  // P is the corner furthest along the normal, N the one furthest against it.
  CVector3 p(normal.x > 0.0f ? box.max.x : box.min.x, normal.y > 0.0f ? box.max.y : box.min.y,
             normal.z > 0.0f ? box.max.z : box.min.z);
  CVector3 n(normal.x > 0.0f ? box.min.x : box.max.x, normal.y > 0.0f ? box.min.y : box.max.y,
             normal.z > 0.0f ? box.min.z : box.max.z);
  // If even the corner furthest against the normal lies on the positive side, the whole box does.
  // A normal component of 0 makes either choice of corner the same.
  if (Distance(n) > 0.0f) return 1;
  if (Distance(p) < 0.0f) return -1;
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Quaternions

void Slerp(CQuaternion& out, const CQuaternion& q1, const CQuaternion& q2, float t) {
  CQuaternion a = q1;
  float fDot = a.x * q2.x + a.y * q2.y + a.z * q2.z + a.w * q2.w;
  // q and -q are the same rotation; flipping a when the dot is negative blends along the shorter
  // arc.
  if (fDot < 0.0f) {
    a = CQuaternion(-a.x, -a.y, -a.z, -a.w);
    fDot = -fDot;
  }
  float s1, s2;
  // Near dot 1, sin(omega) approaches 0 and the divisions below would blow up. Blending linearly
  // there avoids that.
  if (1.0f - fDot < 0.05f) {
    s1 = 1.0f - t;
    s2 = t;
  } else {
    // Example: dot 0 and t 0.5 give omega pi/2 and sin 1, so s1 = s2 = sin(pi/4), about 0.707.
    float fOmega = std::acos(fDot);
    float fSin = std::sin(fOmega);
    s1 = std::sin((1.0f - t) * fOmega) / fSin;
    s2 = std::sin(t * fOmega) / fSin;
  }
  out = CQuaternion(s1 * a.x + s2 * q2.x, s1 * a.y + s2 * q2.y, s1 * a.z + s2 * q2.z,
                    s1 * a.w + s2 * q2.w);
}

void MatrixFromQuaternion(CMatrix& out, const CQuaternion& q) {
  float x = q.x, y = q.y, z = q.z, w = q.w;
  // The identity quaternion (0,0,0,1) gives the identity matrix. Any other length scales the
  // rotation part.
  out = CMatrix(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + z * w), 2.0f * (x * z - y * w), 0.0f,
                2.0f * (x * y - z * w), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + x * w), 0.0f,
                2.0f * (x * z + y * w), 2.0f * (y * z - x * w), 1.0f - 2.0f * (x * x + y * y), 0.0f,
                0.0f, 0.0f, 0.0f, 1.0f);
}

}  // namespace Quenlor
