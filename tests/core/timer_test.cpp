/*
 * Drives CTimer from fake clocks through a table of frame steps. The table runs once on a counter
 * of given frequency and once on a millisecond tick count (frequency 0). Each step expects elapsed
 * capped at 100 ms, zero while paused, and added to the running time. Further tests cover a
 * counter going back, tick wrap-around, pausing mid-frame, the singleton on a fake clock and a
 * fixed-step clock.
 */
#include <gtest/gtest.h>

#include "fake_clock.h"
#include "quenlor_timer.h"

using Quenlor::CTimer;
using testsupport::FakeClock;

namespace {

struct Step {
  const char* what;
  int64_t counter;  // counter path: counts; tick path: milliseconds
  bool paused;
  double elapsed;
  double time;
};

// At frequency 1000 each counter unit is one millisecond, so the same step table fits both paths.
void RunSteps(int64_t frequency, const std::vector<Step>& steps) {
  FakeClock clock(frequency);
  CTimer timer(&clock);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // A nonzero frequency selects the counter path; zero selects the tick path.
    if (frequency)
      clock.counter = step.counter;
    else
      clock.tick = static_cast<uint32_t>(step.counter);
    timer.SetPaused(step.paused);
    timer.Update();
    EXPECT_DOUBLE_EQ(timer.GetElapsed(), step.elapsed);
    EXPECT_DOUBLE_EQ(timer.GetTime(), step.time);
    // GetElapsedSeconds is the elapsed milliseconds divided by 1000.
    EXPECT_DOUBLE_EQ(timer.GetElapsedSeconds(), step.elapsed / 1000.0);
  }
}

// The same frame rules on both paths, in milliseconds of the fake clock.
const std::vector<Step> kFrames = {
    {"first update", 5000, false, 0.0, 0.0},
    {"a 250 ms frame is clamped", 5250, false, 100.0, 100.0},
    {"exactly 100 stays", 5350, false, 100.0, 200.0},
    {"a 16 ms frame", 5366, false, 16.0, 216.0},
    {"paused", 5400, true, 0.0, 216.0},
    {"still paused", 9000, true, 0.0, 216.0},
    {"resumed after a long pause", 9500, false, 100.0, 316.0},
    {"normal again", 9510, false, 10.0, 326.0},
};

}  // namespace

TEST(Timer, CounterPathFollowsTheFrameRules) { RunSteps(1000, kFrames); }

TEST(Timer, TickPathFollowsTheFrameRules) { RunSteps(0, kFrames); }

TEST(Timer, CounterGoingBackCountsItsOwnValue) {
  FakeClock clock(1000000);
  CTimer timer(&clock);
  clock.counter = 90000000;
  timer.Update();
  clock.counter = 50000;  // went back: elapsed = 50000 * 1000 / 1e6 = 50 ms
  timer.Update();
  EXPECT_DOUBLE_EQ(timer.GetElapsed(), 50.0);
  EXPECT_DOUBLE_EQ(timer.GetTime(), 50.0);
}

TEST(Timer, TickWrapGivesTheTrueStep) {
  FakeClock clock(0);
  CTimer timer(&clock);
  // Going from 0xFFFFFFF0 to 0x10 wraps: 16 ticks to reach zero plus 16 more gives 32 ms.
  clock.tick = 0xFFFFFFF0u;
  timer.Update();
  clock.tick = 0x10u;
  timer.Update();
  EXPECT_DOUBLE_EQ(timer.GetElapsed(), 32.0);
  EXPECT_DOUBLE_EQ(timer.GetTime(), 32.0);
}

TEST(Timer, PausingZeroesElapsedAtOnce) {
  FakeClock clock(1000);
  CTimer timer(&clock);
  timer.Update();
  clock.counter = 40;
  timer.Update();
  ASSERT_DOUBLE_EQ(timer.GetElapsed(), 40.0);
  // Pausing zeroes elapsed without another Update, and resuming does not bring the 40 ms back.
  timer.SetPaused(true);
  EXPECT_TRUE(timer.IsPaused());
  EXPECT_DOUBLE_EQ(timer.GetElapsed(), 0.0);
  timer.SetPaused(false);
  EXPECT_DOUBLE_EQ(timer.GetElapsed(), 0.0);
}

TEST(Timer, SingletonTakesAFakeClockAndRestarts) {
  FakeClock clock(1000);
  // The singleton runs on the fake clock, and its time counts from the first update at 100, so 130
  // gives 30.
  testsupport::ScopedTimerClock scoped(&clock);
  CTimer& timer = CTimer::Instance();
  clock.counter = 100;
  timer.Update();
  clock.counter = 130;
  timer.Update();
  EXPECT_DOUBLE_EQ(timer.GetElapsed(), 30.0);
  EXPECT_DOUBLE_EQ(timer.GetTime(), 30.0);
}

TEST(Timer, FixedStepClockGivesEqualFrames) {
  testsupport::FixedStepClock clock(16.667);
  CTimer timer(&clock);
  timer.Update();
  EXPECT_DOUBLE_EQ(timer.GetElapsed(), 0.0);
  for (int i = 0; i < 3; ++i) {
    timer.Update();
    EXPECT_DOUBLE_EQ(timer.GetElapsed(), 16.667);
  }
  // Three 16.667 ms frames after the first zero frame add up to 50.001.
  EXPECT_NEAR(timer.GetTime(), 50.001, 1e-9);
}
