/*
 * Starts programs through QProcess without waiting for them to finish.
 */
#include "base/qt_launcher.h"

#include <QProcess>

bool QtLauncher::StartDetached(const QString& program, const QStringList& arguments) {
  return QProcess::startDetached(program, arguments);
}
