#pragma once
// Time comes from one place so tests can set it.
#include <QtGlobal>

class Clock {
 public:
  virtual ~Clock() = default;
  // Time of day in seconds since midnight, single precision, as the original timer read it.
  virtual float SecondsSinceMidnight() = 0;
  // Date and time in whole seconds (seconds since the epoch).
  virtual qint64 WholeSecondsNow() = 0;
  // Seconds on a clock that never jumps or restarts at midnight; 0 at some
  // moment before the first call.
  virtual double MonotonicSeconds() = 0;
};
