/*
 * Builds steering frames and vector helpers. RegenerateLocalSpace derives side and up from forward
 * and the world's y axis. The other functions blend, raise to a power, clamp to a cone and draw
 * random vectors for the steering code.
 */
#include "quenlor_localspace.h"

#include <algorithm>
#include <cmath>

#include "quenlor_random.h"

namespace Quenlor {

void CLocalSpace::RegenerateLocalSpace(const CVector3& forward) {
  m_Forward = forward;
  m_Side = m_Forward.Cross(CVector3(0.0f, 1.0f, 0.0f)).Normalized();
  m_Up = m_Side.Cross(m_Forward).Normalized();
}

void BlendIntoAccumulator(float rate, float value, float& accumulator) {
  accumulator = Interpolate(Clip(rate, 0.0f, 1.0f), accumulator, value);
}

void BlendIntoAccumulator(float rate, const CVector3& value, CVector3& accumulator) {
  accumulator = Interpolate(Clip(rate, 0.0f, 1.0f), accumulator, value);
}

float IntPower(float x, int n) {
  // 0u - unsigned(n) gives |n| without signed overflow, even for INT_MIN.
  unsigned e = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
  float result = 1.0f, base = x;
  while (e) {
    // For x=2 and n=5 (binary 101): result 2, base 4, then base 16, then result 32.
    if (e & 1u) result *= base;
    base *= base;
    e >>= 1;
  }
  return n < 0 ? 1.0f / result : result;
}

CVector3 LimitMaxDeviationAngle(const CVector3& source, float cosineOfConeAngle, const CVector3& basis) {
  const float length = source.Length();
  if (length == 0.0f) return source;
  const CVector3 direction = source / length;
  if (direction.Dot(basis) >= cosineOfConeAngle) return source;
  // The part of direction across basis, made unit, gives the side of the cone the result lands on.
  const CVector3 perpendicular = direction.PerpendicularComponent(basis).Normalized();
  // The max guards against a cosine above 1, which would leave a negative value under the root.
  const float sine = std::sqrt(std::max(0.0f, 1.0f - cosineOfConeAngle * cosineOfConeAngle));
  // Places the vector on the cone's surface at the original length. With cosine 0.85 the sine is
  // about 0.527.
  return (basis * cosineOfConeAngle + perpendicular * sine) * length;
}

CVector3 RandomVectorInCube() {
  const float x = static_cast<float>(2.0 * rand01() - 1.0);
  const float y = static_cast<float>(2.0 * rand01() - 1.0);
  const float z = static_cast<float>(2.0 * rand01() - 1.0);
  return CVector3(x, y, z);
}

}  // namespace Quenlor
