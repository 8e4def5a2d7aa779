/*
 * Samples keyframe tracks and runs the controller's clock. For each of a track's three key lists,
 * a linear search finds the interval around t. Position and scale are blended linearly and
 * rotation with Slerp, and Sample builds a matrix from the results. Tracks are shared through
 * counting handles that delete a track once Release returns 0. The controller keeps a current
 * handle into its name-ordered map, moves the time forward in Update and samples at that time in
 * GetMatrix.
 */
#include "quenlor_animation.h"

#include <cmath>
#include <iterator>

namespace Quenlor {

namespace {

template <class Key>
float LastKeyTime(const std::vector<Key>& keys) {
  // An empty list adds 0, so a track with no keys at all has length 0.
  return keys.empty() ? 0.0f : keys.back().time;
}

// The pair of keys around t: index i with keys[i].time <= t < keys[i + 1].time, or -1 when t
// lies before the first key or at or after the last one (or the keys are out of order there).
template <class Key>
int FindInterval(const std::vector<Key>& keys, float t) {
  // Linear in the key count. With keys at 0, 10 and 20: t = 15 gives 1, and t = 20 gives -1
  // because no interval has t below its upper time.
  for (size_t i = 0; i + 1 < keys.size(); ++i)
    if (keys[i].time <= t && t < keys[i + 1].time) return static_cast<int>(i);
  return -1;
}

// The key whose value holds outside every interval.
template <class Key>
const Key& OuterKey(const std::vector<Key>& keys, float t) {
  // Callers have already rejected an empty list. A single key always lands here, because
  // FindInterval's loop never runs for it.
  return t < keys.front().time ? keys.front() : keys.back();
}

bool SampleVector(const std::vector<CPositionKey>& keys, float t, CVector3& out) {
  if (keys.empty()) return false;
  int i = FindInterval(keys, t);
  if (i < 0) {
    out = OuterKey(keys, t).position;
  } else {
    const CPositionKey& a = keys[i];
    const CPositionKey& b = keys[i + 1];
    // Interval search guarantees a.time <= t < b.time, so the divisor is positive. With a at 10, b
    // at 20 and t = 15, the factor is 0.5.
    out = a.position + (b.position - a.position) * ((t - a.time) / (b.time - a.time));
  }
  return true;
}

bool SampleVector(const std::vector<CScaleKey>& keys, float t, CVector3& out) {
  if (keys.empty()) return false;
  int i = FindInterval(keys, t);
  if (i < 0) {
    out = OuterKey(keys, t).scale;
  } else {
    const CScaleKey& a = keys[i];
    const CScaleKey& b = keys[i + 1];
    out = a.scale + (b.scale - a.scale) * ((t - a.time) / (b.time - a.time));
  }
  return true;
}

bool SampleRotation(const std::vector<CRotationKey>& keys, float t, CQuaternion& out) {
  if (keys.empty()) return false;
  int i = FindInterval(keys, t);
  if (i < 0) {
    out = OuterKey(keys, t).rotation;
  } else {
    const CRotationKey& a = keys[i];
    const CRotationKey& b = keys[i + 1];
    // Same factor as the vectors, written another way: with a at 10, b at 20 and t = 15, it is 1 -
    // 5/10 = 0.5.
    float f = 1.0f - (b.time - t) / (b.time - a.time);
    Slerp(out, a.rotation, b.rotation, f);
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CAnimationTrack

float CAnimationTrack::GetLength() const {
  float fLength = 0.0f;
  fLength = std::fmax(fLength, LastKeyTime(m_PositionKeys));
  fLength = std::fmax(fLength, LastKeyTime(m_RotationKeys));
  fLength = std::fmax(fLength, LastKeyTime(m_ScaleKeys));
  return fLength;
}

CKeySample CAnimationTrack::SampleKeys(float t) const {
  CKeySample sample;
  // Each flag records whether that list had keys, so Sample can leave the identity in place for a
  // missing part.
  sample.bPosition = SampleVector(m_PositionKeys, t, sample.position);
  sample.bRotation = SampleRotation(m_RotationKeys, t, sample.rotation);
  sample.bScale = SampleVector(m_ScaleKeys, t, sample.scale);
  return sample;
}

CMatrix CAnimationTrack::Sample(float t) const {
  CKeySample sample = SampleKeys(t);
  CMatrix m = CMatrix::Identity();
  if (sample.bScale) {
    m.m[0][0] = sample.scale.x;
    m.m[1][1] = sample.scale.y;
    m.m[2][2] = sample.scale.z;
  }
  if (sample.bRotation) {
    CMatrix rotation;
    MatrixFromQuaternion(rotation, sample.rotation);
    m = rotation * m;
  }
  // Translation is written after the rotation product, so scale and rotation never touch it.
  if (sample.bPosition) {
    m.m[3][0] = sample.position.x;
    m.m[3][1] = sample.position.y;
    m.m[3][2] = sample.position.z;
  }
  return m;
}

// ---------------------------------------------------------------------------------------------
// CAnimationTrackPtr

CAnimationTrackPtr::CAnimationTrackPtr(CAnimationTrack* pTrack) : m_pTrack(pTrack) {
  // A fresh track starts at count 0, so the first handle brings it to 1.
  if (m_pTrack) m_pTrack->AddRef();
}

CAnimationTrackPtr::CAnimationTrackPtr(const CAnimationTrackPtr& other) : m_pTrack(other.m_pTrack) {
  if (m_pTrack) m_pTrack->AddRef();
}

CAnimationTrackPtr::~CAnimationTrackPtr() { Drop(m_pTrack); }

CAnimationTrackPtr& CAnimationTrackPtr::operator=(const CAnimationTrackPtr& other) {
  // Hold the new track before letting go of the old one: assigning a handle to the track it
  // already holds must not free that track on the way.
  CAnimationTrack* pOld = m_pTrack;
  m_pTrack = other.m_pTrack;
  if (m_pTrack) m_pTrack->AddRef();
  Drop(pOld);
  return *this;
}

void CAnimationTrackPtr::Drop(CAnimationTrack* pTrack) {
  // A count of 1 drops to 0 and the track is deleted here. A null pointer does nothing.
  if (pTrack && pTrack->Release() == 0) delete pTrack;
}

// ---------------------------------------------------------------------------------------------
// CAnimationController

CAnimationController::CAnimationController(const CAnimationController& other)
    : m_Animations(other.m_Animations), m_Current(other.m_Current), m_fSpeed(other.m_fSpeed) {}

CAnimationController& CAnimationController::operator=(const CAnimationController& other) {
  m_Animations = other.m_Animations;
  m_Current = other.m_Current;
  m_fTime = other.m_fTime;
  m_bPlaying = other.m_bPlaying;
  m_bLoop = other.m_bLoop;
  m_bEnabled = true;
  m_fSpeed = other.m_fSpeed;
  return *this;
}

void CAnimationController::ChooseFirstIfNone() {
  // The lowest name comes first in the map. A current handle that is already set is kept, even if
  // its name is missing from the new map, and that keeps its track alive.
  if (!m_Current && !m_Animations.empty()) m_Current = m_Animations.begin()->second;
}

void CAnimationController::SetAnimations(const CAnimationMap& animations) {
  m_Animations = animations;
  ChooseFirstIfNone();
}

void CAnimationController::AddAnimations(const CAnimationMap& animations) {
  // operator[] creates a null handle for a new name and then assigns over it.
  for (const auto& entry : animations) m_Animations[entry.first] = entry.second;
  ChooseFirstIfNone();
}

void CAnimationController::SetTime(float fTime) {
  if (!m_Current) return;
  // With length 100, a SetTime of 150 stores 100 and a SetTime of -5 stores 0.
  float fLength = m_Current->GetLength();
  if (fTime < 0.0f) fTime = 0.0f;
  if (fTime > fLength) fTime = fLength;
  m_fTime = fTime;
}

void CAnimationController::Update(float fElapsed) {
  float dt = fElapsed * m_fSpeed;
  if (!m_bPlaying || !m_Current) return;
  float fLength = m_Current->GetLength();
  if (fLength < 0.0f) return;

  m_fTime += dt;
  if (m_fTime < 0.0f) m_fTime = 0.0f;
  // Only a time past the length wraps. With length 100, a time of 95 plus 10 gives 105, which
  // wraps to 5; a time of exactly 100 stays at 100.
  if (m_fTime > fLength) {
    // A loop of length 0 has nowhere to wrap to: the remainder would be 0 / 0.
    if (m_bLoop)
      m_fTime = fLength > 0.0f ? std::fmod(m_fTime, fLength) : 0.0f;
    else
      m_fTime = fLength;
  }
}

CMatrix CAnimationController::GetMatrix() const {
  if (!m_Current) return CMatrix::Identity();
  return m_Current->Sample(m_fTime);
}

CAnimationTrackPtr CAnimationController::GetAnimation(int nIndex) const {
  // std::next walks the map step by step. The handle is returned by copy, so the track's count
  // goes up.
  if (nIndex < 0 || nIndex >= GetAnimationCount()) return CAnimationTrackPtr();
  return std::next(m_Animations.begin(), nIndex)->second;
}

}  // namespace Quenlor
