#pragma once
// Records what the program asked to start; answers "started" only for the
// programs named in `available`.
#include <QList>
#include <QSet>
#include <QStringList>

#include "base/launcher.h"

class FakeLauncher : public Launcher {
 public:
  struct Call {
    QString program;
    QStringList arguments;
    bool started;
  };
  bool StartDetached(const QString& program, const QStringList& arguments) override {
    const bool started = available.contains(program);
    calls.append(Call{program, arguments, started});
    return started;
  }
  QSet<QString> available;
  QList<Call> calls;
};
