/*
 * The Clock from the system, whose timer starts in the constructor for MonotonicSeconds.
 */
#pragma once
#include <QElapsedTimer>

#include "base/clock.h"

class SystemClock : public Clock {
 public:
  SystemClock();
  float SecondsSinceMidnight() override;
  qint64 WholeSecondsNow() override;
  double MonotonicSeconds() override;

 private:
  QElapsedTimer monotonic_;
};
