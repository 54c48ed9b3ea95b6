#pragma once
// A clock the test sets by hand. Each reading of the monotonic clock can also
// move it on by `autoAdvance` seconds, so loops that wait for time to pass
// (the start-up calibration) end without real waiting on the clock.
#include "base/clock.h"

class ManualClock : public Clock {
 public:
  float SecondsSinceMidnight() override { return secondsSinceMidnight; }
  qint64 WholeSecondsNow() override { return wholeSeconds; }
  double MonotonicSeconds() override {
    const double now = monotonic;
    monotonic += autoAdvance;
    return now;
  }
  void Advance(double seconds) {
    monotonic += seconds;
    secondsSinceMidnight += static_cast<float>(seconds);
  }

  float secondsSinceMidnight = 36000.0f;
  qint64 wholeSeconds = 1'700'000'000;
  double monotonic = 1000.0;
  double autoAdvance = 0.0;
};
