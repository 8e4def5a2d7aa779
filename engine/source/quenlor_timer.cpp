/*
 * Turns counter or tick-count readings from an ITimerClock into per-frame milliseconds, capping
 * each step at 100 ms and adding it to the total time. A static object in this file builds the
 * singleton before the entry function runs.
 */
#include "quenlor_timer.h"

#include "platform/clock.h"

namespace Quenlor {

namespace {

class CPlatformClock : public ITimerClock {
 public:
  int64_t GetFrequency() override { return plat::CounterFrequency(); }
  int64_t GetCounter() override { return plat::QueryCounter(); }
  uint32_t GetTickCount() override { return plat::TickCount(); }
};

constexpr double MAX_ELAPSED = 100.0;

// Created before the entry function runs, so the frequency is read at program start.
struct CTimerCreator {
  CTimerCreator() { CTimer::Instance(); }
} g_TimerCreator;

}  // namespace

ITimerClock& GetPlatformClock() {
  static CPlatformClock clock;
  return clock;
}

CTimer& CTimer::Instance() {
  static CTimer timer;
  return timer;
}

CTimer::CTimer(ITimerClock* clock) : m_pClock(clock ? clock : &GetPlatformClock()) { Restart(); }

void CTimer::SetClock(ITimerClock* clock) {
  m_pClock = clock ? clock : &GetPlatformClock();
  Restart();
}

void CTimer::Restart() {
  m_nFrequency = m_pClock->GetFrequency();
  m_bStarted = false;
  m_nLastTick = 0;
  m_nLastCounter = 0;
  m_dNow = 0.0;
  m_dElapsed = 0.0;
  m_dTime = 0.0;
  m_bPaused = false;
}

void CTimer::Update() {
  if (m_bPaused) return;

  if (m_nFrequency != 0) {
    int64_t counter = m_pClock->GetCounter();
    // The first Update after Restart measures from itself, so its elapsed time is 0.
    if (!m_bStarted) {
      m_nLastCounter = counter;
      m_bStarted = true;
    }
    m_dNow = static_cast<double>(counter) * 1000.0 / static_cast<double>(m_nFrequency);
    // When the counter is below the last reading, its raw value is taken as the step, and the
    // clamp then bounds it.
    int64_t counts = counter >= m_nLastCounter ? counter - m_nLastCounter : counter;
    // For example, a step of 16,667 counts at 1,000,000 counts per second gives 16.667 ms.
    m_dElapsed = static_cast<double>(counts) * 1000.0 / static_cast<double>(m_nFrequency);
    m_nLastCounter = counter;
  } else {
    uint32_t tick = m_pClock->GetTickCount();
    if (!m_bStarted) {
      m_nLastTick = tick;
      m_bStarted = true;
    }
    m_dNow = static_cast<double>(tick);
    // Unsigned difference: a wrap of the 32-bit tick count still gives the true, small step.
    m_dElapsed = static_cast<double>(static_cast<uint32_t>(tick - m_nLastTick));
    m_nLastTick = tick;
  }

  // For example, a 250 ms stall adds only 100 ms to the total time.
  if (m_dElapsed > MAX_ELAPSED) m_dElapsed = MAX_ELAPSED;
  m_dTime += m_dElapsed;
}

void CTimer::SetPaused(bool paused) {
  m_bPaused = paused;
  // The last reading is not updated while paused, so the first Update after unpausing spans the
  // whole pause, clamped to 100 ms.
  if (paused) m_dElapsed = 0.0;
}

}  // namespace Quenlor
