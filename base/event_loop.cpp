#include "base/event_loop.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace {
constexpr int kWakeIntervalMs = kBriefWaitMilliseconds;

QTimer* WakeTimer() {
  static QTimer* wake = [] {
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    return timer;
  }();
  return wake;
}
}  // namespace

void LetEventsRun() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void WaitForEventsBriefly() {
  // A single-shot timer bounds the wait; when data or input arrives first,
  // processEvents returns early and the timer's later tick is harmless.
  QTimer* wake = WakeTimer();
  if (!wake->isActive()) wake->start(kWakeIntervalMs);
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void WaitForEvents() {
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}
