// The one frame clock of the program, in milliseconds. The root updates it once per frame;
// everything else reads the frame's elapsed time or the accumulated time.
#pragma once
#include <cstdint>

namespace Quenlor {

// Where the timer reads time from: the platform clock in the program, a fake in tests.
// A frequency of 0 selects the millisecond tick-count path for the timer's whole life.
class ITimerClock {
 public:
  virtual ~ITimerClock() = default;
  virtual int64_t GetFrequency() = 0;
  virtual int64_t GetCounter() = 0;
  virtual uint32_t GetTickCount() = 0;
};

// The platform's counter and tick count.
ITimerClock& GetPlatformClock();

// A clock that moves on by exactly `stepMs` milliseconds each time the timer reads it, so every
// CTimer::Update after the first reports a frame of stepMs (the 100 ms clamp still applies).
// Repeatable runs of the program and the tests use it.
class CFixedStepClock : public ITimerClock {
 public:
  explicit CFixedStepClock(double stepMs = 10.0) : stepMs(stepMs) {}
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

class CTimer {
 public:
  static CTimer& Instance();

  explicit CTimer(ITimerClock* clock = nullptr);

  // Gives the timer another clock (null: the platform clock) and starts it again from zero.
  void SetClock(ITimerClock* clock);

  void Update();

  double GetElapsed() const { return m_dElapsed; }
  double GetElapsedSeconds() const { return m_dElapsed / 1000.0; }
  double GetTime() const { return m_dTime; }

  void SetPaused(bool paused);
  bool IsPaused() const { return m_bPaused; }

 private:
  void Restart();

  ITimerClock* m_pClock;
  int64_t m_nFrequency = 0;
  bool m_bStarted = false;
  uint32_t m_nLastTick = 0;
  int64_t m_nLastCounter = 0;
  double m_dNow = 0.0;
  double m_dElapsed = 0.0;
  double m_dTime = 0.0;
  bool m_bPaused = false;
};

}  // namespace Quenlor
