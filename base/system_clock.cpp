/*
 * Answers Clock from the system: the time of day, whole seconds since the epoch, and a monotonic
 * count from construction.
 */
#include "base/system_clock.h"

#include <QDateTime>
#include <QTime>

SystemClock::SystemClock() { monotonic_.start(); }

float SystemClock::SecondsSinceMidnight() {
  return static_cast<float>(QTime::currentTime().msecsSinceStartOfDay() / 1000.0);
}

qint64 SystemClock::WholeSecondsNow() { return QDateTime::currentSecsSinceEpoch(); }

double SystemClock::MonotonicSeconds() { return monotonic_.nsecsElapsed() / 1e9; }
