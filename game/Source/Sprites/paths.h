// Motion paths: an item's offset from where it is drawn while it moves. A straight move for
// swaps and flights, a fall with a landing bounce for gravity, and an excursion that circles the
// board's origin point and comes back.
#pragma once
#include "functions.h"
#include "quenlor_math.h"

class CBasePath {
 public:
  virtual ~CBasePath() = default;
  // frameMs: the frame's milliseconds; speed: units per second; itemPosition: where the item is
  // drawn. True while the path still moves.
  virtual bool update(float frameMs, float speed, const Quenlor::CVector3& itemPosition) = 0;
  virtual bool isFinished() = 0;
  virtual void getPosition(Quenlor::CVector3& out) = 0;
};

class CMovePointToPointPath : public CBasePath {
 public:
  CMovePointToPointPath(const Quenlor::CVector3& from, const Quenlor::CVector3& to);
  bool update(float frameMs, float speed, const Quenlor::CVector3& itemPosition) override;
  bool isFinished() override { return m_current == m_to; }
  void getPosition(Quenlor::CVector3& out) override { out = m_current; }

 private:
  Quenlor::CVector3 m_from, m_to, m_current;
};

// Flies to the board's origin point, circles it for a little over 3 s, then heads for `to`.
class CShakingPath : public CBasePath {
 public:
  CShakingPath(const Quenlor::CVector3& from, const Quenlor::CVector3& to);
  bool update(float frameMs, float speed, const Quenlor::CVector3& itemPosition) override;
  bool isFinished() override { return m_current == m_to; }
  void getPosition(Quenlor::CVector3& out) override { out = m_current; }

 private:
  Quenlor::CVector3 m_from, m_to, m_current, m_returnStart;
  bool m_outward = true;
  float m_circlingTime = 0.0f;
  bool m_arrived = false;
  bool m_firstUpdate = true;
};

// A short start (a wait, or a small rise with the smooth falling style), a fall under constant
// acceleration and a landing sine that sinks a little below the target and settles. Without
// `pause` the fall begins at once.
class CFallingPath : public CBasePath {
 public:
  CFallingPath(const Quenlor::CVector3& from, const Quenlor::CVector3& to, bool pause = true);
  ~CFallingPath() override;
  CFallingPath(const CFallingPath&) = delete;
  CFallingPath& operator=(const CFallingPath&) = delete;

  bool update(float frameMs, float speed, const Quenlor::CVector3& itemPosition) override;
  bool isFinished() override { return !m_drop.isRunning(); }
  void getPosition(Quenlor::CVector3& out) override { out = m_current; }

 private:
  Quenlor::CVector3 m_from, m_to, m_current;
  CComplexFunction m_drop;
  CFallingFunction* m_fall;
};
