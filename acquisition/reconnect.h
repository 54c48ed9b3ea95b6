#pragma once
// Waiting for a logger whose line went away during a recording: a loose plug
// in an engine bay, or a USB adapter reset by ignition noise. The same device
// (the same path, or the same ports/comN link to a stable by-id name) is tried
// again about once a second until it opens, the recording is stopped, or the
// patience runs out. Nothing spins meanwhile: one timer, one open a second.
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

class Clock;
class SerialPort;

class Reconnect : public QObject {
  Q_OBJECT
 public:
  static constexpr double kPatienceSeconds = 60;
  static constexpr int kRetryMilliseconds = 1000;

  Reconnect(SerialPort* port, Clock& clock, QObject* parent = nullptr);

  // Seconds on the monotonic clock after which the wait gives up; 0 waits not
  // at all (a lost line then ends the recording at once).
  void SetPatienceSeconds(double seconds) { patienceSeconds_ = seconds; }
  double PatienceSeconds() const { return patienceSeconds_; }

  // Starts waiting for port `portNumber` with `settingsText`, as long as
  // `stillWanted` says the recording that lost it goes on. False (and no
  // wait) when the patience is 0.
  bool Begin(int portNumber, const QString& settingsText, std::function<bool()> stillWanted);
  // Ends a wait quietly (Stop, a new Start).
  void Cancel();
  bool Waiting() const { return timer_.isActive(); }

  // "14:03:12": the time of day of a whole-seconds clock reading, as the status says it.
  static QString TimeOfDayText(qint64 wholeSeconds);

 signals:
  // The status for the logger's label: lost and waiting, or back.
  void StatusText(const QString& text);
  // The port is open again; reading goes on.
  void Back();
  // The patience ran out without the device; the port stays closed.
  void GaveUp();

 private:
  void Retry();

  SerialPort* port_;
  Clock& clock_;
  QTimer timer_;
  double patienceSeconds_ = kPatienceSeconds;
  double lostAt_ = 0;
  int portNumber_ = 0;
  QString settingsText_;
  std::function<bool()> stillWanted_;
};
