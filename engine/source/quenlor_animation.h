// Keyframe animation of scene nodes: shared tracks of position, rotation and scale keys, and
// the controller a node owns that plays one of its named tracks on its own clock.
//
// Times are milliseconds, the unit of the engine timer that nodes advance their controllers by.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "quenlor_math.h"

namespace Quenlor {

struct CPositionKey {
  float time;
  CVector3 position;
};

struct CRotationKey {
  float time;
  CQuaternion rotation;
};

struct CScaleKey {
  float time;
  CVector3 scale;
};

// What each key list of a track gives at one time; a list without keys gives nothing.
struct CKeySample {
  bool bPosition = false;
  CVector3 position;
  bool bRotation = false;
  CQuaternion rotation;
  bool bScale = false;
  CVector3 scale;
};

// The keys of one node for one named animation. Key lists are sorted by ascending time.
// Held through CAnimationTrackPtr handles; the last handle to let go deletes it.
class CAnimationTrack {
 public:
  CAnimationTrack() = default;
  CAnimationTrack(const CAnimationTrack&) = delete;
  CAnimationTrack& operator=(const CAnimationTrack&) = delete;

  void SetName(const std::string& name) { m_Name = name; }
  const std::string& GetName() const { return m_Name; }

  void SetPositionKeys(const std::vector<CPositionKey>& keys) { m_PositionKeys = keys; }
  void SetRotationKeys(const std::vector<CRotationKey>& keys) { m_RotationKeys = keys; }
  void SetScaleKeys(const std::vector<CScaleKey>& keys) { m_ScaleKeys = keys; }

  unsigned AddRef() { return ++m_nRefCount; }
  // Lowers the count, never below 0, and returns it; deleting is the handle's business.
  unsigned Release() {
    if (m_nRefCount > 0) --m_nRefCount;
    return m_nRefCount;
  }
  unsigned GetRefCount() const { return m_nRefCount; }

  // The latest last key of the three lists, at least 0.
  float GetLength() const;

  // Interpolated values at time t. Before a list's first key it gives that key's value, at or
  // after its last key the last key's value.
  CKeySample SampleKeys(float t) const;

  // The local matrix at time t: rotation, then axis scale, translation in row 3; identity
  // parts where a list is empty.
  CMatrix Sample(float t) const;

 private:
  std::string m_Name;
  std::vector<CPositionKey> m_PositionKeys;
  std::vector<CRotationKey> m_RotationKeys;
  std::vector<CScaleKey> m_ScaleKeys;
  unsigned m_nRefCount = 0;
};

// Counting handle to a track; a null handle counts nothing.
class CAnimationTrackPtr {
 public:
  CAnimationTrackPtr() = default;
  explicit CAnimationTrackPtr(CAnimationTrack* pTrack);
  CAnimationTrackPtr(const CAnimationTrackPtr& other);
  ~CAnimationTrackPtr();
  // A track that drops to 0 here is deleted at once.
  CAnimationTrackPtr& operator=(const CAnimationTrackPtr& other);

  CAnimationTrack* Get() const { return m_pTrack; }
  CAnimationTrack* operator->() const { return m_pTrack; }
  CAnimationTrack& operator*() const { return *m_pTrack; }
  explicit operator bool() const { return m_pTrack != nullptr; }

 private:
  static void Drop(CAnimationTrack* pTrack);

  CAnimationTrack* m_pTrack = nullptr;
};

// Animations by name, ordered by the names' bytes.
typedef std::map<std::string, CAnimationTrackPtr> CAnimationMap;

class CAnimationController {
 public:
  CAnimationController() = default;
  // Same animations, current animation and speed; a fresh clock: time 0, stopped, no loop, enabled.
  CAnimationController(const CAnimationController& other);
  // Same animations, current animation, time, playing and loop flags and speed; enabled.
  CAnimationController& operator=(const CAnimationController& other);

  // Both make the first animation (lowest name) current when none is.
  void SetAnimations(const CAnimationMap& animations);
  void AddAnimations(const CAnimationMap& animations);  // overwrites equal names

  void Play(bool bLoop) {
    m_bPlaying = true;
    m_bLoop = bLoop;
  }
  void Stop() { m_bPlaying = false; }
  void Reset() {
    m_fTime = 0.0f;
    m_bPlaying = false;
  }

  void SetEnabled(bool bEnabled) { m_bEnabled = bEnabled; }
  bool IsEnabled() const { return m_bEnabled; }
  bool IsPlaying() const { return m_bPlaying; }
  bool IsLooping() const { return m_bLoop; }
  void SetSpeed(float fSpeed) { m_fSpeed = fSpeed; }
  float GetSpeed() const { return m_fSpeed; }
  float GetTime() const { return m_fTime; }

  // Clamps to 0 .. the current animation's length; without a current animation the time stays.
  void SetTime(float fTime);

  // Advances the clock by elapsed x speed while playing. Looping wraps at the length (an
  // animation of length 0 stays at time 0); otherwise the clock stops at the length and
  // the playing flag stays set.
  void Update(float fElapsed);

  // The current animation sampled at the current time; identity without a current animation.
  CMatrix GetMatrix() const;

  const CAnimationTrackPtr& GetCurrentAnimation() const { return m_Current; }
  const CAnimationMap& GetAnimations() const { return m_Animations; }
  int GetAnimationCount() const { return static_cast<int>(m_Animations.size()); }
  // The handle at that position in name order; null outside the map.
  CAnimationTrackPtr GetAnimation(int nIndex) const;

 private:
  void ChooseFirstIfNone();

  CAnimationMap m_Animations;
  CAnimationTrackPtr m_Current;
  float m_fTime = 0.0f;
  bool m_bPlaying = false;
  bool m_bLoop = false;
  bool m_bEnabled = true;
  float m_fSpeed = 1.0f;
};

}  // namespace Quenlor
