#include "quenlor_vehicle.h"

namespace Quenlor {

CVector3 CVehicleImpl::AdjustRawSteeringForce(const CVector3& force) {
  const float maxAdjustedSpeed = 0.8f * GetMaxSpeed();
  if (GetSpeed() > maxAdjustedSpeed || force == CVector3()) return force;
  const float range = GetSpeed() / maxAdjustedSpeed;
  const float cosine = Interpolate(IntPower(range, 20), 1.0f, -1.0f);
  return LimitMaxDeviationAngle(force, cosine, GetForward());
}

void CVehicleImpl::ApplySteeringForce(const CVector3& force, const float& dt) {
  const CVector3 adjusted = AdjustRawSteeringForce(force);
  const CVector3 clipped = adjusted.TruncateLength(GetMaxForce());
  const CVector3 acceleration = clipped / GetMass();
  CVector3 velocity = GetVelocity();
  if (dt > 0.0f) {
    const float rate = Clip(9.0f * dt, 0.15f, 0.6f);
    BlendIntoAccumulator(rate, acceleration, m_SmoothedAcceleration);
    velocity += m_SmoothedAcceleration * dt;
  }
  velocity = velocity.TruncateLength(GetMaxSpeed());
  SetSpeed(velocity.Length());
  SetPosition(GetPosition() + velocity * dt);
  // At standstill there is no heading to take: v / 0 would leave the frame NaN for good.
  if (GetSpeed() > 0.0f) RegenerateLocalSpace(velocity / GetSpeed());
}

void CVehicleImpl::ApplyBrakingForce(float rate, const float& dt) {
  const float rawBraking = GetSpeed() * rate;
  const float braking = rawBraking < GetMaxForce() ? rawBraking : GetMaxForce();
  const float speed = GetSpeed() - braking * dt;
  // A long frame would otherwise brake past zero and back the vehicle up.
  SetSpeed(speed > 0.0f ? speed : 0.0f);
}

}  // namespace Quenlor
