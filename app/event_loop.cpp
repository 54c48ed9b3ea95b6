#include "app/event_loop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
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

bool WaitForEventsAtMost(int milliseconds) {
  if (milliseconds <= 0) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return false;
  }
  const QDeadlineTimer deadline(milliseconds, Qt::PreciseTimer);
  QTimer* wake = WakeTimer();
  // Restarted, not kept: a tick left over from a shorter wait would end this
  // one early and make it look as if something had arrived.
  wake->start(milliseconds);
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  // A wake-up within the last millisecond is taken for the timer's own: the
  // next poll reads the port straight away in any case.
  return deadline.remainingTimeNSecs() > 1'000'000;
}
