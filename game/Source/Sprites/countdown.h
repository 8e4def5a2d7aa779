// A count-down record for timed windows: seconds remaining out of a duration.
#pragma once

struct CCountdown {
  float remaining = 0.0f;
  float duration = 0.0f;

  void reset(float seconds) { remaining = duration = seconds; }
  void subtract(float seconds) { remaining -= seconds; }
  // False for NaN too.
  bool isRunning() const { return remaining > 0.0f; }
};
