#pragma once
// SIGINT, SIGTERM and SIGHUP turned into a Qt signal delivered by the event
// loop, so a recording without a screen can end the way a click on Stop ends
// one: the read under way finishes, and everything is saved. A hang-up (an SSH
// link dropped, a terminal closed) is a request to stop like any other, not a
// reason to lose the recording.
#include <QObject>

class QSocketNotifier;

class StopSignals : public QObject {
  Q_OBJECT
 public:
  explicit StopSignals(QObject* parent = nullptr);
  ~StopSignals() override;

 signals:
  void StopAsked();

 private:
  QSocketNotifier* notifier_ = nullptr;
};
