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

// A clock that moves on by exactly `stepMs` milliseconds each time the timer reads it, so every
// CTimer::Update after the first reports a frame of stepMs (the 100 ms clamp still applies).
class FixedStepClock : public Quenlor::ITimerClock {
 public:
  explicit FixedStepClock(double stepMs = 10.0) : stepMs(stepMs) {}
  int64_t GetFrequency() override { return 1000000; }
  int64_t GetCounter() override {
    int64_t now = counter;
    counter += static_cast<int64_t>(stepMs * 1000.0 + 0.5);
    return now;
  }
  uint32_t GetTickCount() override { return static_cast<uint32_t>(counter / 1000); }

  double stepMs;
  int64_t counter = 0;
};

// Gives the timer singleton a clock for the life of the scope, then the platform clock back.
class ScopedTimerClock {
 public:
  explicit ScopedTimerClock(Quenlor::ITimerClock* clock) { Quenlor::CTimer::Instance().SetClock(clock); }
  ~ScopedTimerClock() { Quenlor::CTimer::Instance().SetClock(nullptr); }
  ScopedTimerClock(const ScopedTimerClock&) = delete;
  ScopedTimerClock& operator=(const ScopedTimerClock&) = delete;
};

}  // namespace testsupport
