// Clock services: high-resolution counter, millisecond tick count, sleep and local time.
#pragma once
#include <cstdint>
#include <ctime>

namespace plat {

// Monotonic counter and its frequency in counts per second.
int64_t QueryCounter();
int64_t CounterFrequency();

// Milliseconds since an arbitrary start; wraps at 2^32 like the 32-bit tick count it replaces.
uint32_t TickCount();

void SleepMs(uint32_t milliseconds);

// The current local time, broken down.
std::tm LocalTime();

}  // namespace plat
