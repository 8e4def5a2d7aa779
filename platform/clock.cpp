/*
 * Timing on the POSIX monotonic clock, plus sleep and local time.
 */
#include "platform/clock.h"

#include <time.h>

namespace plat {

int64_t QueryCounter() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

int64_t CounterFrequency() { return 1000000000LL; }

uint32_t TickCount() {
  // Nanoseconds become milliseconds, then are truncated to 32 bits, so the count wraps about every
  // 49.7 days.
  return static_cast<uint32_t>(QueryCounter() / 1000000LL);
}

void SleepMs(uint32_t milliseconds) {
  timespec ts;
  ts.tv_sec = milliseconds / 1000;
  ts.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
  // When interrupted, nanosleep leaves the time still to sleep in ts, so the loop sleeps only the
  // remainder.
  while (nanosleep(&ts, &ts) != 0) {
  }
}

std::tm LocalTime() {
  std::time_t now = std::time(nullptr);
  std::tm out{};
  localtime_r(&now, &out);
  return out;
}

}  // namespace plat
