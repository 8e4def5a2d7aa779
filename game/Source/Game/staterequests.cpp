/*
 * Holds the pending state and the deferred calls that share one fade, from request through commit
 * to finish.
 */
#include "staterequests.h"

void CStateRequests::request(int state, float seconds, bool force) {
  // Asking twice for the same pending state leaves the first fade running untouched.
  if (!force && state == m_pendingState) return;
  m_pendingState = state;
  m_changeRequested = true;
  m_fade.restart();
  // Two seconds give a speed of 0.5.
  m_fade.setSpeed(1.0f / seconds);
}

void CStateRequests::postDeferred(IDeferredCall* call) {
  // A null call is not queued but still restarts the fade.
  if (call) m_deferred.push_back(call);
  m_fade.restart();
  m_fade.setSpeed(1.0f);
}

void CStateRequests::stepFade(float elapsedMs) {
  // A true from the fade's update only marks the change due when something is waiting.
  if (m_fade.update(elapsedMs) && (m_changeRequested || !m_deferred.empty())) m_changeDue = true;
}

bool CStateRequests::runDeferred() {
  // A change requested by one of the calls waits for its own fade.
  const bool changeRequested = m_changeRequested;
  std::deque<IDeferredCall*> calls;
  // Swapping the queue out first means calls posted while these run wait for the next fade instead
  // of running now.
  calls.swap(m_deferred);
  for (IDeferredCall* call : calls) call->run();
  // With no request, nothing is left to do, so the due flag is cleared here; otherwise finish
  // clears it after the commit.
  if (!changeRequested) m_changeDue = false;
  return changeRequested;
}

int CStateRequests::commit() {
  m_state = m_pendingState;
  m_changeRequested = false;
  return m_state;
}

void CStateRequests::finish() {
  m_fade.setSpeed(1.0f);
  m_changeDue = false;
}

void CStateRequests::reset(int state) {
  m_state = m_pendingState = state;
  m_changeRequested = m_changeDue = false;
  m_deferred.clear();
}
