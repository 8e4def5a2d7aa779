// A point-mass vehicle on a local frame: mass, radius, speed and limits, a steering step that
// turns a wanted force into smooth motion, and a braking step. What force to want belongs to
// the subclasses.
#pragma once
#include "quenlor_localspace.h"
#include "quenlor_root.h"

namespace Quenlor {

class CBaseVehicle : public CLocalSpace {
 public:
  virtual float& GetMass() { return m_fMass; }
  virtual void SetMass(float fMass) { m_fMass = fMass; }
  virtual float& GetRadius() { return m_fRadius; }
  virtual void SetRadius(float fRadius) { m_fRadius = fRadius; }
  // forward x speed.
  virtual CVector3 GetVelocity() { return GetForward() * m_fSpeed; }
  virtual float& GetSpeed() { return m_fSpeed; }
  virtual void SetSpeed(float fSpeed) { m_fSpeed = fSpeed; }
  virtual float& GetMaxForce() { return m_fMaxForce; }
  virtual void SetMaxForce(float fMaxForce) { m_fMaxForce = fMaxForce; }
  virtual float& GetMaxSpeed() { return m_fMaxSpeed; }
  virtual void SetMaxSpeed(float fMaxSpeed) { m_fMaxSpeed = fMaxSpeed; }

 private:
  float m_fMass = 1.0f;
  float m_fRadius = 1.0f;
  float m_fSpeed = 1.0f;
  float m_fMaxForce = 1.0f;
  float m_fMaxSpeed = 1.0f;
};

// The behaviours' layer over a vehicle type; it adds nothing of its own.
template <class Super>
class CSteerBehav : public Super {};

class CVehicleImpl : public CSteerBehav<CBaseVehicle> {
 public:
  ~CVehicleImpl() override = default;

  // Moves the vehicle for `dt` seconds under the force: limited to the cone a slow vehicle can
  // turn in, cut to the maximum force, smoothed, then speed and position. A vehicle that ends
  // at speed 0 keeps its frame.
  virtual void ApplySteeringForce(const CVector3& force, const float& dt);
  // Slows by speed x rate (at most the maximum force) per second, never below standstill.
  virtual void ApplyBrakingForce(float rate, const float& dt);
  // The per-frame hook the steering frame handler calls.
  virtual void Update(const CFrameEvent& /*event*/) {}

  // Below 80 % of the maximum speed a force is kept within a cone around the heading, from a
  // half turn at standstill to no limit at 80 %.
  CVector3 AdjustRawSteeringForce(const CVector3& force);
  const CVector3& GetSmoothedAcceleration() const { return m_SmoothedAcceleration; }

 private:
  CVector3 m_SmoothedAcceleration;
};

}  // namespace Quenlor
