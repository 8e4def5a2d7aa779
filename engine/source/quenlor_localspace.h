// A local coordinate frame (side, up, forward, position) for things that steer, and the small
// helpers the steering code blends and limits its vectors with.
#pragma once
#include "quenlor_math.h"

namespace Quenlor {

class CLocalSpace {
 public:
  virtual ~CLocalSpace() = default;
  // forward = the given unit vector; side and up follow, up staying near the world's y axis.
  virtual void RegenerateLocalSpace(const CVector3& forward);

  CVector3& GetSide() { return m_Side; }
  CVector3& GetUp() { return m_Up; }
  CVector3& GetForward() { return m_Forward; }
  CVector3& GetPosition() { return m_Position; }
  const CVector3& GetSide() const { return m_Side; }
  const CVector3& GetUp() const { return m_Up; }
  const CVector3& GetForward() const { return m_Forward; }
  const CVector3& GetPosition() const { return m_Position; }
  void SetSide(const CVector3& v) { m_Side = v; }
  void SetUp(const CVector3& v) { m_Up = v; }
  void SetForward(const CVector3& v) { m_Forward = v; }
  void SetPosition(const CVector3& v) { m_Position = v; }

 private:
  CVector3 m_Side{0.0f, 0.0f, -1.0f};
  CVector3 m_Up{0.0f, 1.0f, 0.0f};
  CVector3 m_Forward{1.0f, 0.0f, 0.0f};
  CVector3 m_Position{0.0f, 0.0f, 0.0f};
};

inline float Clip(float x, float min, float max) { return x < min ? min : (x > max ? max : x); }
inline float Interpolate(float alpha, float a, float b) { return a + (b - a) * alpha; }
inline CVector3 Interpolate(float alpha, const CVector3& a, const CVector3& b) { return a + (b - a) * alpha; }
// accumulator = Interpolate(Clip(rate, 0, 1), accumulator, value).
void BlendIntoAccumulator(float rate, float value, float& accumulator);
void BlendIntoAccumulator(float rate, const CVector3& value, CVector3& accumulator);
// x to an integer power by repeated squaring; a negative n gives 1 / x^|n|.
float IntPower(float x, int n);
// Keeps `source` within the cone of that cosine around `basis`, at the same length; a zero
// source comes back unchanged.
CVector3 LimitMaxDeviationAngle(const CVector3& source, float cosineOfConeAngle, const CVector3& basis);
// Each component 2 rand01 - 1 from the program's random source; not normalised.
CVector3 RandomVectorInCube();

}  // namespace Quenlor
