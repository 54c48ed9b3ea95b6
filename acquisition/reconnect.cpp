#include "acquisition/reconnect.h"

#include <QDateTime>
#include <utility>

#include "acquisition/serial_port.h"
#include "base/clock.h"

Reconnect::Reconnect(SerialPort* port, Clock& clock, QObject* parent)
    : QObject(parent), port_(port), clock_(clock) {
  // A coarse timer: a second either way matters nothing here, and lets the
  // system bunch the wake-ups with others.
  timer_.setTimerType(Qt::CoarseTimer);
  timer_.setInterval(kRetryMilliseconds);
  connect(&timer_, &QTimer::timeout, this, &Reconnect::Retry);
}

QString Reconnect::TimeOfDayText(qint64 wholeSeconds) {
  return QDateTime::fromSecsSinceEpoch(wholeSeconds).toString(QStringLiteral("HH:mm:ss"));
}

bool Reconnect::Begin(int portNumber, const QString& settingsText,
                      std::function<bool()> stillWanted) {
  if (patienceSeconds_ <= 0) return false;
  portNumber_ = portNumber;
  settingsText_ = settingsText;
  stillWanted_ = std::move(stillWanted);
  lostAt_ = clock_.MonotonicSeconds();
  timer_.start();
  emit StatusText(QStringLiteral("Logger lost at %1, waiting for it")
                      .arg(TimeOfDayText(clock_.WholeSecondsNow())));
  return true;
}

void Reconnect::Cancel() {
  timer_.stop();
  stillWanted_ = nullptr;
}

void Reconnect::Retry() {
  if (!stillWanted_ || !stillWanted_()) {
    // Stopped or started afresh meanwhile: the wait is over and says so no more.
    Cancel();
    emit StatusText(QString());
    return;
  }
  if (port_->Open(portNumber_, settingsText_)) {
    Cancel();
    emit StatusText(
        QStringLiteral("Logger back at %1").arg(TimeOfDayText(clock_.WholeSecondsNow())));
    emit Back();
    return;
  }
  if (clock_.MonotonicSeconds() - lostAt_ < patienceSeconds_) return;
  Cancel();
  emit StatusText(QString());
  emit GaveUp();
}
