/*
 * A Launcher that hands program starts to Qt's QProcess.
 */
#pragma once
#include "base/launcher.h"

class QtLauncher : public Launcher {
 public:
  bool StartDetached(const QString& program, const QStringList& arguments) override;
};
