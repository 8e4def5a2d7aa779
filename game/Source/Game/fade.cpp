/*
 * Turns the fade value into the alpha of the fade mesh. restart places the value. update advances
 * it at m_speed, snaps it to the midpoint once per crossing, reports that frame, and moves a pause
 * level between 0 and 1 towards the timer's paused state.
 */
#include "fade.h"

#include <cmath>

#include "quenlor_meshnode.h"
#include "quenlor_timer.h"

void CFadeValue::restart() {
  if (m_value < 1.0f) {
    // Mirroring keeps the darkness: 0.8 restarts at 0.2, which lies at the same distance from 0.5.
    m_value = m_value > MIDPOINT ? 1.0f - m_value : 0.0f;
  } else {
    m_value = 0.0f;
  }
  m_midReached = false;
}

bool CFadeValue::update(float elapsedMs) {
  if (elapsedMs == 0.0f) elapsedMs = 100.0f;
  const float seconds = elapsedMs / 1000.0f;
  const bool paused = Quenlor::CTimer::Instance().IsPaused();
  if (paused) {
    // The pause level falls by the frame time while paused and rises while running, staying within
    // 0 and 1.
    m_pauseLevel -= seconds;
    if (m_pauseLevel < 0.0f) m_pauseLevel = 0.0f;
  } else {
    m_pauseLevel += seconds;
    if (m_pauseLevel > 1.0f) m_pauseLevel = 1.0f;
  }

  bool midpointNow = false;
  if (m_value < 1.0f) {
    if (m_value < MIDPOINT) {
      m_midReached = false;
    } else if (!m_midReached) {
      m_value = MIDPOINT;
      midpointNow = true;
      m_midReached = true;
    }
    m_value += seconds * m_speed;
  }
  // The deferred loading waits for exactly 1.0.
  if (m_value > 1.0f) m_value = 1.0f;

  // Alpha is 255 at the midpoint and 0 at 0 and 1; for example, 0.25 gives (1 - 0.5) * 255,
  // truncated to 127.
  m_alpha = static_cast<int>((1.0f - 2.0f * std::fabs(MIDPOINT - m_value)) * 255.0f);
  if (m_fadeMesh) {
    // While paused, the mesh and m_alpha are held at an alpha of at least 0xAA.
    if (paused && m_alpha < 0xAA) m_alpha = 0xAA;
    m_fadeMesh->SetColour(static_cast<uint32_t>(m_alpha) << 24);
  }
  return midpointNow;
}
