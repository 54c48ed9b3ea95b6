#pragma once
// SIGINT and SIGTERM turned into a Qt signal delivered by the event loop, so
// a recording without a screen can end the way a click on Stop ends one: the
// read under way finishes, and everything is saved.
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
