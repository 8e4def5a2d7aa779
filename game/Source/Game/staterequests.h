// How a state of the game controller changes: a request starts the full-screen fade, and the
// change is applied behind the darkest frame. Deferred calls (game event 23) ride on the same
// fade: each is queued, and at the midpoint every queued call runs once in posting order before
// any requested change is applied, so a close posted before a show runs first, and neither a
// call nor a change is lost to the other.
#pragma once
#include <deque>

#include "Services/game_event.h"
#include "fade.h"

class CStateRequests {
 public:
  // A request: nothing when not forced and the state is already the pending one; else the state
  // becomes pending and the fade restarts at 1 / seconds.
  void request(int state, float seconds, bool force);
  // Game event 23: the call is queued and the fade restarts as a forced request does; the
  // pending state and a requested change stay as they are.
  void postDeferred(IDeferredCall* call);
  // Steps the fade; at its midpoint a requested change or a queued call makes the change due.
  void stepFade(float elapsedMs);

  // The applier's first half: runs the queued calls in posting order, each once. True when a
  // change was requested before they ran, so the new state is entered now (commit, then the
  // entry actions, then finish); else the change is no longer due and the applier stops.
  bool runDeferred();
  // state = pending state; change requested cleared. Answers the new state.
  int commit();
  // The end of an applied change: the fade's speed back to 1.0, change due cleared.
  void finish();

  int getState() const { return m_state; }
  int getPendingState() const { return m_pendingState; }
  bool isChangeRequested() const { return m_changeRequested; }
  bool isChangeDue() const { return m_changeDue; }
  size_t getDeferredCount() const { return m_deferred.size(); }
  CFadeValue& getFade() { return m_fade; }
  // The whole machine back to a state, with nothing requested (construction).
  void reset(int state);

 private:
  CFadeValue m_fade;
  int m_state = 0;
  int m_pendingState = 0;
  bool m_changeRequested = false;
  bool m_changeDue = false;
  std::deque<IDeferredCall*> m_deferred;
};
