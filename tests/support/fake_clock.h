// A clock the test sets by hand, for Quenlor::CTimer.
#pragma once
#include <cstdint>

#include "quenlor_timer.h"

namespace testsupport {

class FakeClock : public Quenlor::ITimerClock {
 public:
  explicit FakeClock(int64_t frequency = 1000) : frequency(frequency) {}
  int64_t GetFrequency() override { return frequency; }
  int64_t GetCounter() override { return counter; }
  uint32_t GetTickCount() override { return tick; }

  int64_t frequency;
  int64_t counter = 0;
  uint32_t tick = 0;
};

// Every CTimer::Update after the first reports a frame of exactly stepMs.
using FixedStepClock = Quenlor::CFixedStepClock;

// Gives the timer singleton a clock for the life of the scope, then the platform clock back.
class ScopedTimerClock {
 public:
  explicit ScopedTimerClock(Quenlor::ITimerClock* clock) { Quenlor::CTimer::Instance().SetClock(clock); }
  ~ScopedTimerClock() { Quenlor::CTimer::Instance().SetClock(nullptr); }
  ScopedTimerClock(const ScopedTimerClock&) = delete;
  ScopedTimerClock& operator=(const ScopedTimerClock&) = delete;
};

}  // namespace testsupport
