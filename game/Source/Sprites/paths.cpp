/*
 * Advances the three motion paths one frame at a time, turning each frame's milliseconds into
 * seconds. The straight path and the excursion step their current offset along a direction by
 * speed times seconds, and snap to the target once a step overshoots it. The fall takes its offset
 * from a chain of value functions built in the constructor, so speed and item position play no
 * part in it.
 */
#include "paths.h"

#include <cmath>

#include "Services/services.h"

using Quenlor::CVector3;

namespace {
// The angles the drop is built with, in single precision as the data expects.
constexpr float kMinusPi = -3.1416f;
constexpr float kPi = 3.1416f;
constexpr float kFallAcceleration = 1300.0f;
constexpr float kArrivalRadius = 30.0f;
constexpr float kCirclingSeconds = 3.0f;
constexpr float kCirclingSpeed = 10.0f;  // radians per second
}  // namespace

CMovePointToPointPath::CMovePointToPointPath(const CVector3& from, const CVector3& to)
    : m_from(from), m_to(to), m_current(from) {}

bool CMovePointToPointPath::update(float frameMs, float speed, const CVector3&) {
  const float step = frameMs / 1000.0f * speed;
  if (m_current != m_to) {
    CVector3 d = (m_to - m_from).Normalized();
    m_current += d * step;
    // A negative dot product means this step carried the point past the target, so it snaps there;
    // that snap is what lets the exact equality in isFinished become true.
    if (d.Dot((m_to - m_current).Normalized()) < 0.0f) m_current = m_to;
  }
  return !isFinished();
}

CShakingPath::CShakingPath(const CVector3& from, const CVector3& to)
    : m_from(from), m_to(to), m_current(from) {}

bool CShakingPath::update(float frameMs, float speed, const CVector3& itemPosition) {
  // Once the path is back at the target it only answers. The first update always runs, so a path
  // that starts at its target still sets out.
  if (m_current == m_to && !m_firstUpdate) return !isFinished();
  m_firstUpdate = false;
  const float step = frameMs / 1000.0f * speed;
  const float seconds = frameMs / 1000.0f;

  if (m_outward) {
    // The centre is the field origin taken relative to where the item is drawn, raised by 4 on z,
    // so it is worked out again every frame.
    const CVector3 centre = CGameServices::getSingleton().fieldOrigin - itemPosition + CVector3(0, 0, 4);
    CVector3 d = (centre - m_from).Normalized();
    if ((centre - m_current).Length() <= kArrivalRadius) m_arrived = true;
    if (m_arrived && m_circlingTime < kCirclingSeconds) {
      m_circlingTime += seconds;
      m_current = centre + CVector3::RotateAroundAxis(m_current - centre, CVector3(0, 0, 1), seconds * kCirclingSpeed);
      return true;
    }
    if (m_circlingTime > kCirclingSeconds) {
      m_outward = false;
      m_returnStart = m_current;
      return true;
    }
    m_current += d * step;
    return !isFinished();
  }

  // The return direction runs from where circling stopped, not from m_from.
  CVector3 d = (m_to - m_returnStart).Normalized();
  m_current += d * step;
  if (d.Dot((m_to - m_current).Normalized()) < 0.0f) m_current = m_to;
  return !isFinished();
}

CFallingPath::CFallingPath(const CVector3& from, const CVector3& to, bool pause)
    : m_from(from), m_to(to), m_current(from), m_fall(new CFallingFunction()) {
  const float drop = std::fabs(to.y - from.y);
  if (pause && CGameServices::getSingleton().smoothFalling) {
    CSin2Representator rise(0.0f);
    // The value is subtracted from y. Sine is negative between -pi and 0 and is near zero at both
    // ends, so the item lifts a little above its start and comes back before the fall.
    m_drop.addSinus(kMinusPi, 0.0f, 0.2f, &rise);
  } else if (pause) {
    m_drop.addWait(0.0f, 0.2f);
  }
  m_fall->init(drop, kFallAcceleration);
  // m_drop does not own this step; the destructor deletes it.
  m_drop.addStep(m_fall);
  CSin2Representator landing(drop);
  // The value is drop plus k times a sine from 0 to pi, so the item sinks up to k below the drop
  // and settles back onto it.
  m_drop.addSinus(0.0f, kPi, 0.15f, &landing);
}

CFallingPath::~CFallingPath() { delete m_fall; }

bool CFallingPath::update(float frameMs, float, const CVector3&) {
  m_drop.update(frameMs / 1000.0f);
  const float v = m_drop.getValue();
  // Only y moves: the chain's value is how far below the start the item is.
  m_current = CVector3(m_from.x, m_from.y - v, m_from.z);
  return m_drop.isRunning();
}
